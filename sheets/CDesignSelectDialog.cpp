/*
 * Lists the design files of one folder as a grid of thumbnails and hands the path of a pressed one
 * to a callback. Category and orientation pick the folder, ReadDesignFile turns each accepted file
 * into an entry, and RenderGrid paints the entries that EntryAt hit-tests, both through CellRect
 * so that picture and mouse agree. Painting, hit testing and scrolling share the first visible
 * index, which stays a multiple of the column count. The constructor lists nothing: the folder has
 * to be set before LoadDesignList reads it, as Refresh and the setters do.
 */
#include "CDesignSelectDialog.h"

#include "graphics/CArchive.h"
#include "model/CTxBackGround.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "res/StringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBannerSize = 64;
// The banner, four bytes that are skipped, and the four-byte kind at offset 68.
constexpr int kHeadSize = kBannerSize + 4 + 4;
// The largest thumbnail read from a design (bytes of its bitmap).
constexpr qint64 kMaxThumbnailBytes = 4 * 1024 * 1024;

const char* const kCategoryNames[] = {"個人", "会社", "ユーザー"};
const char* const kOrientationNames[] = {"横長", "縦長"};

bool IsDesignBanner(const char* head)
{
    static const std::string own = cp932::FromUtf8("カルセトニア for Windows");
    static const std::string sibling = cp932::FromUtf8("ミルダーナ for Windows");
    // The banner field may fill all 64 bytes without a terminating zero, so the length is bounded
    // here.
    const std::string banner(head, strnlen(head, kBannerSize));
    return banner == own || banner == sibling;
}

// Folder of one orientation below base, each part matched without regard to case when it
// exists.
QString Below(const QString& base, const QString& name)
{
    const QString found = CProgramFolder::ResolveIn(base, name);
    // A path comes back even when nothing exists there; listing such a folder simply yields no
    // names.
    return found.isEmpty() ? QDir(base).filePath(name) : found;
}

} // namespace

CDesignSelectDialog::CDesignSelectDialog(QWidget* parent) : QWidget(parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("designSelect"));
    resize(280, 440);
    m_categories = new QButtonGroup(this);
    m_orientations = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kCategoryNames[i]), this);
        b->setObjectName(QStringLiteral("category%1").arg(i));
        b->setGeometry(8 + i * 86, 6, 84, 20);
        // The button ids equal the category numbers, so idClicked can be wired straight to
        // SetCategory.
        m_categories->addButton(b, i);
    }
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kOrientationNames[i]), this);
        b->setObjectName(QStringLiteral("orientation%1").arg(i));
        b->setGeometry(8 + i * 86, 30, 84, 20);
        m_orientations->addButton(b, i);
    }
    // These match the initial m_nCategory and m_nOrientation. idClicked answers clicks and not
    // setChecked, so nothing is listed here.
    m_categories->button(0)->setChecked(true);
    m_orientations->button(0)->setChecked(true);
    m_large = new QCheckBox(QStringLiteral("大きく表示"), this);
    m_large->setObjectName(QStringLiteral("largeView"));
    m_large->setGeometry(180, 30, 96, 20);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("designGrid"));
    m_area->setGeometry(6, 56, 252, 376);
    m_area->setFocusPolicy(Qt::StrongFocus);
    // The grid is a plain widget; its painting, presses and wheel are handled in eventFilter.
    m_area->installEventFilter(this);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("designScroll"));
    m_scroll->setGeometry(258, 56, 16, 376);
    m_scroll->hide();
    connect(m_categories, &QButtonGroup::idClicked, this, &CDesignSelectDialog::SetCategory);
    connect(m_orientations, &QButtonGroup::idClicked, this, &CDesignSelectDialog::SetOrientation);
    connect(m_large, &QCheckBox::toggled, this, [this](bool on) { SetLargeView(on ? 1 : 0); });
    connect(m_scroll, &QScrollBar::valueChanged, this, &CDesignSelectDialog::ScrollToRow);
}

CDesignSelectDialog::~CDesignSelectDialog() = default;

// Out-of-range arguments are clamped, not refused. For example (1, 0, 1) leads to 名刺/個人/縦長 below
// the template root.
QString CDesignSelectDialog::GetDesignFolder(int kind, int category, int orientation)
{
    category = std::clamp(category, 0, 2);
    orientation = std::clamp(orientation, 0, 1);
    const QString orient = QString::fromUtf8(kOrientationNames[orientation]);
    // User designs are not divided by kind, and returning here also avoids TemplateRoot, which may
    // stop to ask for the disc.
    if (category == kUser)
        return Below(Below(CProgramFolder::UserDir(), QStringLiteral("TempUser")), orient);
    static const char* const kinds[] = {"写真ｼｰﾙ",  "名刺",   "OAﾗﾍﾞﾙ", "名前ﾗﾍﾞﾙ", "ｶﾚﾝﾀﾞｰ",
                                        "宛名ﾗﾍﾞﾙ", "AVﾗﾍﾞﾙ", "CDﾗﾍﾞﾙ", "ｲﾝﾃﾞｯｸｽ",  "ｼｽﾃﾑ手帳"};
    QString folder = TemplateRoot();
    folder = Below(folder, QString::fromUtf8(kinds[std::clamp(kind, 0, 9)]));
    folder = Below(folder, QString::fromUtf8(kCategoryNames[category]));
    return Below(folder, orient);
}

QString CDesignSelectDialog::TemplateRoot()
{
    const QString own = Below(CProgramFolder::ProgramDir(), QStringLiteral("Template"));
    if (QFileInfo(own).isDir())
        return own;
    // The designs on the program's disc, wherever an optical disc is mounted.
    for (;;) {
        // The roots are asked for again on every pass, so a disc inserted while the message is
        // open can be found after Yes.
        for (const QString& root : CTxBackGround::CdRomRoots())
            if (const QString onDisc = CProgramFolder::ResolveIn(root, QStringLiteral("Template"));
                !onDisc.isEmpty() && QFileInfo(onDisc).isDir())
                return onDisc;
        if (AfxMessageBox(ResString(42209) + ResString(42154), MB_YESNO) != IDYES)
            return own;
    }
}

// The checks go from cheap to costly: banner and kind first, then the declared sizes, then the
// bitmap itself. Every failure answers null, which LoadDesignList takes as a file to skip.
std::unique_ptr<CDesignSelectDialog::Entry> CDesignSelectDialog::ReadDesignFile(const QString& path)
{
    QFile file(path);
    if (OpenRegularFile(file) != 0)
        return nullptr;
    const QByteArray head = file.read(kHeadSize);
    if (head.size() < kHeadSize || !IsDesignBanner(head.constData()))
        return nullptr;
    // The kind decides the record's layout: 1 has a 12-byte head and goes through Serialize, 2 has
    // a 16-byte head and goes through SerializeCompressed.
    const int kind = qFromLittleEndian<qint32>(head.constData() + kBannerSize + 4);
    if (kind != 1 && kind != 2)
        return nullptr;
    // The bitmap record declares its size: only that much is read, and a file that ends
    // before it is left out.
    const int recordHead = kind == 1 ? 12 : 16;
    const QByteArray record = file.read(recordHead);
    if (record.size() < recordHead)
        return nullptr;
    // In kind 2 the number of bytes that follow the head is the field at offset 12, not the one at
    // offset 8. With 20000 at offset 8 and 5000 at offset 12, 5000 bytes are read after the head.
    const qint64 size = qFromLittleEndian<qint32>(record.constData() + 8);
    const qint64 body =
        kind == 2 ? qint64(qFromLittleEndian<qint32>(record.constData() + 12)) : size;
    // Both fields are signed in the file, so negative values are refused along with oversized ones
    // before anything is allocated for them.
    if (size < 0 || size > kMaxThumbnailBytes || body < 0 || body > kMaxThumbnailBytes)
        return nullptr;
    // The head is put back in front of the body because the archive parses the record from its
    // beginning.
    const QByteArray data = record + file.read(body);
    if (data.size() < recordHead + body)
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    try {
        CArchive ar(data.constData(), std::size_t(data.size()));
        if (kind == 1)
            entry->thumbnail.Serialize(ar);
        else
            entry->thumbnail.SerializeCompressed(ar);
    } catch (...) {
        // A damaged bitmap counts as no design, so one bad file does not stop the listing of the
        // others.
        return nullptr;
    }
    // RenderGrid divides by a ratio made from these dimensions, so an entry without a positive
    // width and height must not reach the list.
    if (entry->thumbnail.IsEmpty() || entry->thumbnail.GetWidth() <= 0 ||
        entry->thumbnail.GetHeight() <= 0)
        return nullptr;
    return entry;
}

void CDesignSelectDialog::GetDesignFolder()
{
    // Kind 1 is fixed here, so this page offers the 名刺 designs only.
    m_strFolder = GetDesignFolder(1, m_nCategory, m_nOrientation);
}

// The selection is kept as an index, not as a path. Index 3 stays when five entries are found, but
// becomes -1 when only three are left.
void CDesignSelectDialog::LoadDesignList()
{
    m_entries.clear();
    QDir dir(m_strFolder);
    QStringList names = dir.entryList(QDir::Files);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    for (const QString& name : names) {
        // The suffix is compared without regard to case, since names may be written either way on
        // a file system that tells them apart.
        if (QFileInfo(name).suffix().compare(QLatin1String("DSF"), Qt::CaseInsensitive) != 0)
            continue;
        if (auto entry = ReadDesignFile(dir.filePath(name)))
            m_entries.push_back(std::move(entry));
    }
    if (m_nSelection >= int(m_entries.size()))
        m_nSelection = -1;
    // Set by hand because UpdateScrollBar blocks the bar's signal, so ScrollToRow does not run.
    m_nFirstVisible = 0;
    UpdateScrollBar(0);
    m_area->update();
}

// Takes a row, not an entry index. The bar's signals are blocked, so the caller must set
// m_nFirstVisible itself.
void CDesignSelectDialog::UpdateScrollBar(int position)
{
    const int visible = m_nRows * m_nColumns;
    const int count = int(m_entries.size());
    const QSignalBlocker block(m_scroll);
    if (visible < count) {
        // The maximum is the top row of the last full page: 23 entries in 4 columns make (23 + 3)
        // / 4 = 6 rows, and with 5 rows visible the range is 0 to 1.
        m_scroll->setRange(0, (count + m_nColumns - 1) / m_nColumns - m_nRows);
        m_scroll->setPageStep(m_nRows);
        m_scroll->setValue(position);
        m_scroll->show();
    } else {
        m_scroll->setRange(0, 0);
        m_scroll->hide();
    }
}

void CDesignSelectDialog::Refresh()
{
    GetDesignFolder();
    LoadDesignList();
    // Does nothing when the reload has dropped the selection.
    ApplySelection();
}

void CDesignSelectDialog::SetCategory(int category)
{
    if (category == m_nCategory)
        return;
    m_nCategory = std::clamp(category, 0, 2);
    // Keeps the button in step when the call comes from code; no click is reported, so this method
    // is not entered again.
    if (auto* b = m_categories->button(m_nCategory))
        b->setChecked(true);
    // The index belongs to the old folder, so it is cleared before the new one is listed;
    // otherwise another design would appear chosen.
    m_nSelection = -1;
    GetDesignFolder();
    LoadDesignList();
}

// Follows the same steps as SetCategory, with the same need to clear the selection before the
// reload.
void CDesignSelectDialog::SetOrientation(int orientation)
{
    if (orientation == m_nOrientation)
        return;
    m_nOrientation = std::clamp(orientation, 0, 1);
    if (auto* b = m_orientations->button(m_nOrientation))
        b->setChecked(true);
    m_nSelection = -1;
    GetDesignFolder();
    LoadDesignList();
}

void CDesignSelectDialog::SetLargeView(int large)
{
    m_bLarge = large ? 1 : 0;
    {
        // Without the blocker, toggled would call this method again.
        const QSignalBlocker block(m_large);
        m_large->setChecked(m_bLarge);
    }
    m_nRows = m_bLarge ? 3 : 5;
    m_nColumns = m_bLarge ? 2 : 4;
    const int count = int(m_entries.size());
    // Negative when the entries do not fill the page: 4 entries in 2 columns and 3 rows give 2 *
    // (2 - 3) = -2. The outer max below turns that into 0.
    const int maxFirst = m_nColumns * ((count + m_nColumns - 1) / m_nColumns - m_nRows);
    // Starts at the row holding the selection, so it stays in view. With 23 entries in the large
    // view, selection 13 gives 12; selection 22 gives 22, which is cut to the last page start, 18.
    int first = m_nSelection >= 0 ? m_nSelection - m_nSelection % m_nColumns : 0;
    first = std::max(0, std::min(first, maxFirst));
    m_nFirstVisible = first;
    UpdateScrollBar(first / m_nColumns);
    m_area->update();
}

void CDesignSelectDialog::ScrollToRow(int row)
{
    const int max = m_scroll->isVisible() || m_scroll->maximum() > 0 ? m_scroll->maximum() : 0;
    // A hidden bar has the range 0 to 0, so when all entries fit, every requested row becomes 0.
    row = std::clamp(row, 0, max);
    if (m_scroll->value() != row) {
        // The bar is moved silently, since its valueChanged leads back here.
        const QSignalBlocker block(m_scroll);
        m_scroll->setValue(row);
    }
    const int first = row * m_nColumns;
    if (first != m_nFirstVisible) {
        m_nFirstVisible = first;
        m_area->update();
    }
}

// Places an entry by its slot on the current page. A 252 x 376 area in 5 rows and 4 columns has
// cells of 62 x 74, so slot 6 is row 1, column 2, at (126, 76). Entries off the page get a null
// rectangle.
QRect CDesignSelectDialog::CellRect(int index) const
{
    const QRect area = m_area->rect().adjusted(2, 2, -2, -2);
    const int w = area.width() / m_nColumns, h = area.height() / m_nRows;
    const int slot = index - m_nFirstVisible;
    if (slot < 0 || slot >= m_nRows * m_nColumns)
        return QRect();
    const int r = slot / m_nColumns, c = slot % m_nColumns;
    return QRect(area.left() + c * w, area.top() + r * h, w, h);
}

// Tests the visible entries only; empty cells behind the last entry and the strip left over by the
// integer division answer -1.
int CDesignSelectDialog::EntryAt(const QPoint& pos) const
{
    const int count = int(m_entries.size());
    for (int i = m_nFirstVisible; i < std::min(count, m_nFirstVisible + m_nRows * m_nColumns); ++i)
        if (CellRect(i).contains(pos))
            return i;
    return -1;
}

void CDesignSelectDialog::PressAt(const QPoint& pos)
{
    // Only a press on a design applies it: a stray press on the blank part of the page must
    // not replace the label being edited.
    const int hit = EntryAt(pos);
    // The grid takes the focus even when the press misses every design.
    m_area->setFocus();
    if (hit < 0)
        return;
    m_nSelection = hit;
    m_area->update();
    ApplySelection();
}

void CDesignSelectDialog::ApplySelection()
{
    if (m_nSelection < 0 || m_nSelection >= int(m_entries.size()) || !m_apply)
        return;
    // The handler gets a reference into the entry, which is valid only until m_entries is rebuilt.
    m_apply(m_entries[std::size_t(m_nSelection)]->path);
}

QImage CDesignSelectDialog::RenderGrid() const
{
    QImage image(m_area->size(), QImage::Format_RGB32);
    image.fill(QColor(224, 224, 224));
    const int count = int(m_entries.size());
    for (int i = m_nFirstVisible; i < std::min(count, m_nFirstVisible + m_nRows * m_nColumns);
         ++i) {
        const QRect cell = CellRect(i).adjusted(1, 1, -1, -1);
        if (i == m_nSelection) {
            // This painter ends with the block, so it has released the image before a CDC is
            // attached to the same one below.
            QPainter p(&image);
            p.fillRect(cell, QColor(0, 0, 192));
        }
        const QRect box = cell.adjusted(2, 2, -2, -2);
        const CDIB& dib = m_entries[std::size_t(i)]->thumbnail;
        if (box.width() <= 0 || box.height() <= 0)
            continue;
        // The larger of the two ratios makes the whole thumbnail fit with its proportions kept. A
        // 112 x 68 thumbnail in a 56 x 68 box has ratio 2 and is drawn 56 x 34, centred with 17
        // pixels above. Small thumbnails are enlarged the same way.
        const double ratio =
            std::max(double(dib.GetWidth()) / box.width(), double(dib.GetHeight()) / box.height());
        const int w = int(dib.GetWidth() / ratio + 0.5), h = int(dib.GetHeight() / ratio + 0.5);
        const int x = box.left() + (box.width() - w) / 2, y = box.top() + (box.height() - h) / 2;
        CDC dc;
        dc.AttachImage(&image);
        const int old = dc.SetStretchBltMode(COLORONCOLOR);
        const_cast<CDIB&>(dib).Draw(&dc, RECT{x, y, x + w, y + h}, TRUE);
        dc.SetStretchBltMode(old);
    }
    return image;
}

bool CDesignSelectDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area) {
        switch (event->type()) {
        case QEvent::Paint: {
            // The grid is composed in an image first and put on the widget in one step.
            QPainter(m_area).drawImage(0, 0, RenderGrid());
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton)
                PressAt(me->position().toPoint());
            // Presses of other buttons are consumed as well, without any effect.
            return true;
        }
        case QEvent::Wheel: {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            // One wheel event moves one row, however large its delta; a purely horizontal one
            // moves nothing.
            if (delta != 0)
                ScrollToRow(m_scroll->value() + (delta < 0 ? 1 : -1));
            return true;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
