/*
 * Runs the open dialogs for pictures, designs and card documents and draws the selected file's
 * preview beside the list. Selecting a file only empties the cached bitmap and metafile and asks
 * for a repaint; the paint then has LoadPreview fill the cache that fits the file, and
 * PaintPreview scales the result into the pane. The static choosers share one path: build a
 * dialog, set its folder, run it through a replaceable hook, and remember the folder if a file was
 * chosen. The Photo CD settings button and the loaders' option callback meet in the same Config
 * profile entries.
 */
#include "CPreviewFileDialog.h"

#include "catalog/CPhotoCDDialog.h"

#include "CQuorvi3App.h"
#include "FileDialogFolder.h"

#include "graphics/CArchive.h"
#include "model/CTxImageItem.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/PackedDib.h"
#include "platform/PhotoCdLibrary.h"
#include "platform/Profile.h"
#include "platform/RegularFile.h"
#include "platform/WaitCursor.h"
#include "platform/WinGdi.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtEndian>

#include <cstring>
#include <string>

namespace {

// The head of a stored document by offset: banner in bytes 0 to 63, version at 64, thumbnail kind
// at 68, so 72 bytes in all. ReadDocumentPreview takes its offsets from these constants, so a
// change here changes which files it accepts.
constexpr int kBannerSize = 64;
// Banner, version and thumbnail kind.
constexpr int kHeadSize = kBannerSize + 4 + 4;
// Pane of 79 x 85 dialog units, about this many pixels.
constexpr int kPaneWidth = 160;
constexpr int kPaneHeight = 170;
// The picture shown for a document without a stored thumbnail.
constexpr int kPlaceholderSide = 128;

const QString kConfig = QStringLiteral("Config");

// Holds the function that replaces the modal run. It is handed out by reference, so SetRunner
// assigns through it and Run sees the change at once; while it is empty, dialogs run normally.
CPreviewFileDialog::Runner& RunnerHook()
{
    static CPreviewFileDialog::Runner runner;
    return runner;
}

// Starts out as CPhotoCDDialog::Ask, so asking is the default. SetPhotoCdOptionsDialog can put an
// empty function here, and callers therefore test it before calling.
PhotoCdOptionsDialog& OptionsDialog()
{
    static PhotoCdOptionsDialog dialog = &CPhotoCDDialog::Ask;
    return dialog;
}

// Needs at least kBannerSize readable bytes at head; the caller checks the length first. The names
// are converted to code page 932 because the comparison is made on the file's raw bytes.
bool IsKnownBanner(const char* head)
{
    static const std::string own = cp932::FromUtf8("カルセトニア for Windows");
    static const std::string sibling = cp932::FromUtf8("ミルダーナ for Windows");
    // strnlen stops at the field's end, so a banner that fills all 64 bytes without a terminating
    // zero is not read past. The whole text must match, not just its beginning.
    const std::string banner(head, strnlen(head, kBannerSize));
    return banner == own || banner == sibling;
}

// Expects the last four characters of the path in upper case, dot included, as LoadPreview cuts
// them.
bool IsDocumentExtension(const QString& ext)
{
    static const char* const kinds[] = {".ZKR", ".ZKC", ".2ZK", ".3ZK", ".DSF"};
    for (const char* k : kinds)
        if (ext == QLatin1String(k))
            return true;
    return false;
}

// The picture of a document whose thumbnail cannot be shown: a framed card with a cross and
// the words "表示できません".
const QImage& PlaceholderPicture()
{
    // Drawn on the first call and kept for the rest of the run. Drawing text needs the running GUI
    // application, so this must not become a namespace-level constant built at program start.
    static const QImage picture = [] {
        QImage image(kPlaceholderSide, kPlaceholderSide, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(128, 128, 128), 2));
        p.drawRect(QRectF(14, 30, 100, 62));
        p.setPen(QPen(QColor(200, 40, 40), 3));
        p.drawLine(QPointF(44, 41), QPointF(84, 81));
        p.drawLine(QPointF(84, 41), QPointF(44, 81));
        p.setPen(Qt::black);
        QFont font = p.font();
        font.setPixelSize(14);
        p.setFont(font);
        p.drawText(QRect(0, 96, kPlaceholderSide, 24), Qt::AlignCenter,
                   QStringLiteral("表示できません"));
        return image;
    }();
    return picture;
}

// Draws nothing itself: each paint goes to the dialog, which owns the cached picture. Calling
// update() on the pane is thus enough to make the dialog load and show a new selection.
class CPreviewPane : public QWidget {
public:
    explicit CPreviewPane(CPreviewFileDialog* dialog) : QWidget(dialog), m_pDialog(dialog)
    {
        setMinimumSize(kPaneWidth, kPaneHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_pDialog->PaintPreview(painter, rect());
    }

private:
    CPreviewFileDialog* m_pDialog;
};

// The file list with its sizes in the units a Japanese desktop shows (バイト, KB, MB, GB).
class CFileSizeProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Column 1 is the size column of QFileSystemModel. Folders, other columns and other roles
        // fall through to the base class and keep their usual answer.
        if (index.column() == 1 && role == Qt::DisplayRole) {
            // The file system model understands only its own indexes, so the proxy's index has to
            // be mapped before isDir and size are asked.
            const QModelIndex source = mapToSource(index);
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
                files && !files->isDir(source))
                return CPreviewFileDialog::SizeText(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

// ---- Photo CD options -----------------------------------------------------------------------

int PhotoCdResolutionCode(int sizeIndex)
{
    return CPhotoCDDialog::ResolutionCode(sizeIndex);
}

int PhotoCdColourCode(int colourIndex)
{
    return CPhotoCDDialog::FormatCode(colourIndex);
}

void SetPhotoCdOptionsDialog(PhotoCdOptionsDialog dialog)
{
    OptionsDialog() = std::move(dialog);
}

// Both pointers may be null when the caller wants only one code. On cancel neither is written.
// Choices made in the dialog apply to this image; this function does not store them in the
// profile.
int GetPhotoCDOptions(int* resolution, int* colour)
{
    int size = CProfile::GetProfileInt(kConfig, QStringLiteral("PcdImageSize"), 1);
    int tone = CProfile::GetProfileInt(kConfig, QStringLiteral("PcdColor"), 0);
    const int select = CProfile::GetProfileInt(kConfig, QStringLiteral("PcdSelect"), 0);
    // The dialog appears only while PcdSelect is 0 and a dialog is set; otherwise the stored
    // indexes are used as they are. Without stored values these are size 1 and colour 0.
    if (select == 0 && OptionsDialog()) {
        QWidget* parent = nullptr;
        if (CQuorvi3App* app = QuorviApp())
            parent = app->GetMainWindow();
        if (!OptionsDialog()(parent, size, tone))
            return 0;
    }
    if (resolution)
        *resolution = PhotoCdResolutionCode(size);
    if (colour)
        *colour = PhotoCdColourCode(tone);
    return 1;
}

// ---- The dialog ---------------------------------------------------------------------------------

QString CPreviewFileDialog::SizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 バイト").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double size = bytes / 1024.0;
    int unit = 0;
    // Divides until the number drops below 1024 or TB is reached, which keeps unit inside the
    // array. 1536 bytes start as 1.5 and stay "1.5 KB"; 2097152 bytes start as 2048.0 KB, are
    // divided once and give "2.0 MB".
    while (size >= 1024.0 && unit < 3) {
        size /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(size, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

QStringList CPreviewFileDialog::BuildPictureFilter(bool gif)
{
    QStringList entries;
    entries << QStringLiteral("全てのイメージ (*.BMP *.WMF *.EMF *.JPG *.PNG *.TIF *.GIF *.PCD)")
            << QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ (*.BMP)") << QStringLiteral("ﾒﾀﾌｧｲﾙ (*.WMF *.EMF)")
            << QStringLiteral("JPEG (*.JPG)") << QStringLiteral("PNG (*.PNG)")
            << QStringLiteral("TIFF (*.TIF)");
    if (gif)
        entries << QStringLiteral("GIF (*.GIF)");
    entries << QStringLiteral("Photo CD (*.PCD)");
    // The dialog matches the patterns without regard to case (names here come in either).
    return entries;
}

CPreviewFileDialog::CPreviewFileDialog(bool open, int mode, const QString& defaultExtension,
                                       const QString& fileName, const QString& filter, bool gif,
                                       QWidget* parent)
    : QFileDialog(parent), m_nMode(mode ? kDocuments : kPictures)
{
    // The desktop's dialog cannot carry the pane.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defaultExtension.isEmpty())
        setDefaultSuffix(defaultExtension);
    // Extensions are matched without regard to case, as the stored names come in any case.
    setOption(QFileDialog::DontConfirmOverwrite, open);
    // Picture mode ignores the caller's filter and builds its own. Document mode uses the
    // caller's, split at ";;"; an empty one leaves the toolkit's default filter in place.
    if (m_nMode == kPictures) {
        m_strFilter = BuildPictureFilter(gif).join(QStringLiteral(";;"));
        setNameFilters(BuildPictureFilter(gif));
    } else if (!filter.isEmpty()) {
        m_strFilter = filter;
        setNameFilters(filter.split(QStringLiteral(";;")));
    }
    setProxyModel(new CFileSizeProxy(this));
    if (!fileName.isEmpty())
        selectFile(fileName);

    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(4, 0, 0, 0);
    m_pCheck = new QCheckBox(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ(&V):"), side);
    m_pCheck->setObjectName(QStringLiteral("preview_check_%1").arg(IDC_PREVIEW_CHECK));
    // Matches the initial m_bPreview of 1. The toggled signal is connected further down, so this
    // call does not reach OnPreviewCheck.
    m_pCheck->setChecked(true);
    // Constructed with the dialog, because the pane keeps that pointer for painting, then moved
    // under the side widget so that the column layout can place it.
    m_pPane = new CPreviewPane(this);
    m_pPane->setParent(side);
    m_pPane->setObjectName(QStringLiteral("preview_pane_%1").arg(IDC_PREVIEW_PANE));
    column->addWidget(m_pCheck);
    column->addWidget(m_pPane, 1);
    if (m_nMode == kPictures) {
        m_pPhotoCd = new QPushButton(QStringLiteral("Photo CD の読み込み設定..."), side);
        // The button's state is fixed when the dialog is built; OnPhotoCdOptions tests the
        // function again in case it was replaced meanwhile.
        m_pPhotoCd->setEnabled(OptionsDialog() != nullptr);
        column->addWidget(m_pPhotoCd);
        connect(m_pPhotoCd, &QPushButton::clicked, this, [this] { OnPhotoCdOptions(); });
    }
    // The toolkit's own dialog lays itself out in a grid, which exists only because the native
    // dialog was turned off above. The side widget takes a new column to the right of the existing
    // ones and spans all their rows.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(m_pCheck, &QCheckBox::toggled, this, [this](bool on) { OnPreviewCheck(on); });
    connect(this, &QFileDialog::currentChanged, this,
            [this](const QString& path) { SetCurrentPath(path); });
}

CPreviewFileDialog::~CPreviewFileDialog() = default;

// The loaded picture is kept while the preview is off, so switching it on again shows the same
// file without another read.
void CPreviewFileDialog::SetPreviewFlag(int on)
{
    m_bPreview = on ? 1 : 0;
    // setChecked emits toggled, which comes back here through OnPreviewCheck. The comparison ends
    // that loop: on the second entry the box already agrees with the flag.
    if (m_pCheck && m_pCheck->isChecked() != (on != 0))
        m_pCheck->setChecked(on != 0);
    if (m_pPane)
        m_pPane->update();
}

void CPreviewFileDialog::OnPreviewCheck(bool on)
{
    SetPreviewFlag(on ? 1 : 0);
}

void CPreviewFileDialog::OnPhotoCdOptions()
{
    if (!OptionsDialog())
        return;
    // The dialog starts from the stored choices, and they are written back only when it is
    // accepted. GetPhotoCDOptions reads the same two entries.
    int size = CProfile::GetProfileInt(kConfig, QStringLiteral("PcdImageSize"), 1);
    int tone = CProfile::GetProfileInt(kConfig, QStringLiteral("PcdColor"), 0);
    if (!OptionsDialog()(this, size, tone))
        return;
    CProfile::WriteProfileInt(kConfig, QStringLiteral("PcdImageSize"), size);
    CProfile::WriteProfileInt(kConfig, QStringLiteral("PcdColor"), tone);
    // A Photo CD picture shown now is read again with the new choices.
    m_dib.Free();
    if (m_pPane)
        m_pPane->update();
}

// Runs on each change of selection and so reads no file; the next paint does. Both caches and the
// tried flag must be reset together, or the previous file's picture would appear under the new
// path.
void CPreviewFileDialog::SetCurrentPath(const QString& path)
{
    m_dib.Free();
    m_wmf.Free();
    m_bTriedDocument = 0;
    m_strCurrentPath = path;
    if (m_pPane)
        m_pPane->update();
}

int CPreviewFileDialog::LoadPreview(QSize& size)
{
    size = QSize();
    // A folder, a vanished file or a switched-off preview gives kNone and leaves the size invalid.
    if (!m_bPreview || m_strCurrentPath.isEmpty() || !QFileInfo(m_strCurrentPath).isFile())
        return kNone;
    CWaitCursor wait;
    const QString ext = m_strCurrentPath.right(4).toUpper();
    if (m_nMode == kDocuments) {
        if (!IsDocumentExtension(ext))
            return kNone;
        if (m_dib.IsEmpty() && !m_bTriedDocument) {
            // Set before reading, so a document without a usable thumbnail is opened once per
            // selection and not again at every repaint.
            m_bTriedDocument = 1;
            ReadDocumentPreview(m_strCurrentPath, m_dib);
        }
        if (m_dib.IsEmpty())
            return kDocumentWithoutPicture;
        size = QSize(m_dib.GetWidth(), m_dib.GetHeight());
        return kBitmap;
    }
    if (ext == QLatin1String(".WMF") || ext == QLatin1String(".EMF")) {
        if (m_wmf.IsEmpty() && m_wmf.Load(m_strCurrentPath) != 0) {
            m_wmf.Free();
            return kNone;
        }
        size = QSize(m_wmf.GetWidth(), m_wmf.GetHeight());
        // A metafile with no width or height cannot be scaled, so it counts as no preview.
        return size.isEmpty() ? kNone : kMetafile;
    }
    if (m_dib.IsEmpty()) {
        // The preview reads Photo CD images at 512 x 768 in 256 colours, without asking.
        const int resolution = PCD_RES_BASE, format = PCD_FMT_PALETTE8;
        // The item lives only in this block, so its bitmap is copied into m_dib, where later
        // paints find it.
        CTxImageItem item;
        if (!item.LoadFileEx(m_strCurrentPath, &resolution, &format) || !item.GetDIB() ||
            item.GetDIB()->IsEmpty() || !m_dib.Copy(*item.GetDIB()))
            return kNone;
    }
    size = QSize(m_dib.GetWidth(), m_dib.GetHeight());
    return kBitmap;
}

// Checks each part before relying on it: banner, version, kind, record head, lengths, then the
// body. Any failure returns 0, and dib is emptied first so that an earlier picture never survives
// a failed read.
int CPreviewFileDialog::ReadDocumentPreview(const QString& path, CDIB& dib)
{
    dib.Free();
    QFile file(path);
    if (OpenRegularFile(file) != 0)
        return 0;
    const QByteArray head = file.read(kHeadSize);
    if (head.size() < kHeadSize || !IsKnownBanner(head.constData()))
        return 0;
    // Documents before 0x400 store no thumbnail; a version no reader takes is no document.
    const int version = qFromLittleEndian<qint32>(head.constData() + kBannerSize);
    // Accepts 0x400, 0x500 and anything from 0x1000 up. For example 0x300 and 0x600 both end here.
    if (version < 0x400 || (version != 0x400 && version != 0x500 && version < 0x1000))
        return 0;
    const int kind = qFromLittleEndian<qint32>(head.constData() + kBannerSize + 4);
    if (kind != 1 && kind != 2)
        return 0;
    // The bitmap record: width, height, size (and the compressed length). Only as many bytes as
    // it declares are read, and never more than a thumbnail may take.
    const int recordHead = kind == 1 ? 12 : 16;
    // Kind 1 has a 12-byte record head with the bitmap size at offset 8; kind 2 adds the
    // compressed length at offset 12, making 16 bytes.
    const QByteArray record = file.read(recordHead);
    if (record.size() < recordHead)
        return 0;
    const qint32 size = qFromLittleEndian<qint32>(record.constData() + 8);
    qint64 body = size;
    if (kind == 2)
        body = qFromLittleEndian<qint32>(record.constData() + 12);
    // Both lengths come from the file, so they are checked before they are used to read. For kind
    // 2 the unpacked size is limited as well as the compressed one.
    if (size < 0 || size > kMaxThumbnailBytes || body < 0 || body > kMaxThumbnailBytes)
        return 0;
    // The record head is put back in front because the archive has to start at the record, not at
    // its body. A kind 2 record with a compressed length of 3000 needs 16 + 3000 = 3016 bytes;
    // fewer means the file was cut short.
    QByteArray data = record + file.read(body);
    if (data.size() < recordHead + body)
        return 0;
    try {
        CArchive ar(data.constData(), std::size_t(data.size()));
        if (kind == 1)
            dib.Serialize(ar);
        else
            dib.SerializeCompressed(ar);
    } catch (...) {
        dib.Free();
        return 0;
    }
    return dib.IsEmpty() ? 0 : 2;
}

// Tries the full height first and falls back to the full width if that is too wide. In a 151 x 161
// pane, 512 x 768 becomes 107 x 161, while 300 x 100 would need a width of 483 and so becomes 151
// x 50. An empty pane or picture gives a null rectangle.
QRect CPreviewFileDialog::FitPicture(const QRect& pane, int w, int h)
{
    const int W = pane.width(), H = pane.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return QRect();
    const int widthAtFullHeight = MulDiv(H, w, h);
    const int heightAtFullWidth = MulDiv(W, h, w);
    int dw = widthAtFullHeight, dh = H;
    if (widthAtFullHeight > W) {
        dw = W;
        dh = heightAtFullWidth;
    }
    return QRect(pane.left() + (W - dw) / 2, pane.top() + (H - dh) / 2, dw, dh);
}

void CPreviewFileDialog::PaintPreview(QPainter& painter, const QRect& rect)
{
    // The standard 160 x 170 pane leaves 155 x 165 here for the background, and 151 x 161 for the
    // picture after the second inset.
    QRect pane = rect.adjusted(2, 2, -3, -3);
    if (pane.width() <= 0 || pane.height() <= 0)
        return;
    const QColor face = palette().color(QPalette::Button);
    QSize size;
    const int kind = LoadPreview(size);
    if (kind != kMetafile && kind != kBitmap &&
        (kind != kDocumentWithoutPicture || m_nMode != kDocuments)) {
        painter.fillRect(pane, face);
        return;
    }
    painter.fillRect(pane, Qt::white);
    // A pattern brush paints only its lines, so the white fill before it is what shows between
    // them.
    painter.fillRect(pane, QBrush(Qt::black, Qt::DiagCrossPattern));
    pane.adjust(2, 2, -2, -2);
    if (kind == kDocumentWithoutPicture) {
        const QImage& picture = PlaceholderPicture();
        painter.drawImage(QPoint(pane.center().x() - picture.width() / 2 + 1,
                                 pane.center().y() - picture.height() / 2 + 1),
                          picture);
        return;
    }
    const QRect target = FitPicture(pane, size.width(), size.height());
    if (target.isEmpty())
        return;
    if (kind == kBitmap) {
        const QImage image =
            dib::PackedToImage(m_dib.GetHandle().Data(), std::size_t(m_dib.GetSize()));
        painter.drawImage(target, image);
        return;
    }
    // A metafile is played into a bitmap of the target's size.
    QImage image(target.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    if (dc.AttachImage(&image)) {
        // The metafile is placed in the bitmap's own coordinates, from 0,0; the offset within the
        // pane is applied only when the finished image is drawn. If attaching fails, a white
        // rectangle is shown.
        m_wmf.Play(dc, RECT{0, 0, target.width(), target.height()});
        dc.Detach();
    }
    painter.drawImage(target.topLeft(), image);
}

QImage CPreviewFileDialog::RenderPreview(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    // Magenta remains wherever PaintPreview draws nothing, such as the border of 2 pixels at the
    // left and top and 3 at the right and bottom.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    PaintPreview(painter, QRect(QPoint(0, 0), size));
    return image;
}

// ---- Choosing files ---------------------------------------------------------------------------

void CPreviewFileDialog::SetRunner(Runner runner)
{
    RunnerHook() = std::move(runner);
}

// The hook comes first, then the application's modal run; plain exec serves when there is no
// application object.
int CPreviewFileDialog::Run(CPreviewFileDialog& dialog)
{
    if (RunnerHook())
        return RunnerHook()(dialog);
    if (CQuorvi3App* app = QuorviApp())
        return app->ExecModal(dialog);
    return dialog.exec();
}

namespace {

// A cancelled run and an accepted one without a file both give an empty path, which the choosers
// take as a sign not to change the remembered folder.
QString Chosen(CPreviewFileDialog& dialog, int result)
{
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

QString CPreviewFileDialog::GetPictureFile(QWidget* parent)
{
    CPreviewFileDialog dialog(true, kPictures, QString(), QString(), QString(), true, parent);
    dialog.setWindowTitle(QStringLiteral("イメージファイルの選択"));
    dialog.setDirectory(PictureDialogStartFolder());
    const QString path = Chosen(dialog, Run(dialog));
    if (!path.isEmpty())
        RememberPictureDialogFolder(path);
    return path;
}

QString CPreviewFileDialog::GetDesignFile(QWidget* parent)
{
    CPreviewFileDialog dialog(true, kDocuments, QString(), QString(),
                              QStringLiteral("デザインファイル (*.DSF)"), false, parent);
    dialog.setWindowTitle(QStringLiteral("デザインファイルの選択"));
    dialog.setDirectory(DesignDialogStartFolder());
    const QString path = Chosen(dialog, Run(dialog));
    if (!path.isEmpty())
        RememberDesignDialogFolder(path);
    return path;
}

// Unlike the other two choosers, this one opens in the folder its caller passes, yet it still
// remembers the folder of the chosen file.
QString CPreviewFileDialog::GetDocumentFile(QWidget* parent, const QString& startFolder)
{
    CPreviewFileDialog dialog(true, kDocuments, QString(), QString(),
                              QStringLiteral("カルセトニア形式(*.3ZK,*.2ZK,*.ZKR, *.ZKC) "
                                             "(*.3ZK *.2ZK *.ZKR *.ZKC *.3zk *.2zk *.zkr *.zkc)"),
                              false, parent);
    dialog.setDirectory(startFolder);
    const QString path = Chosen(dialog, Run(dialog));
    if (!path.isEmpty())
        RememberFileDialogFolder(path);
    return path;
}
