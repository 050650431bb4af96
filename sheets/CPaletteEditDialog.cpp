/*
 * Shows the current palette as a swatch grid and edits it in place. The swatch widget turns clicks
 * into entry numbers and passes them to the dialog, which holds the selection; painting reads the
 * selection and the palette afresh each time. Changing, loading and resetting therefore alter the
 * shared table, report it through NotePaletteEdited and ask the swatches to repaint. Closing the
 * dialog with either button restores nothing.
 */
#include "CPaletteEditDialog.h"

#include "Palette.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

// Twelve cells of 16 pixels make the 192 of GridRect, so the two must change together.
constexpr int kCell = 16;

const QString kFilter = QStringLiteral("ﾊﾟﾚｯﾄﾌｧｲﾙ (*.PAL *.pal)");

// The swatch area: the grid framed in black, each cell framed light grey, the selected one
// marked with a white and a black frame.
class PaletteSwatches : public QWidget {
public:
    // The black frame lies one pixel outside the grid, so the widget is 194 x 194 and the grid
    // starts at (1, 1).
    explicit PaletteSwatches(CPaletteEditDialog* owner) : QWidget(owner), m_owner(owner)
    {
        const QRect frame = CPaletteEditDialog::GridRect().adjusted(-1, -1, 1, 1);
        setFixedSize(frame.right() + 1, frame.bottom() + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect grid = CPaletteEditDialog::GridRect();
        p.fillRect(grid, Qt::white);
        FrameRect(p, grid.adjusted(-1, -1, 1, 1), Qt::black);
        int cols = 0, rows = 0;
        const PaletteEntry* table = GetPalette(cols, rows);
        for (int i = 0; i < cols * rows; ++i) {
            QRect cell(grid.left() + kCell * (i % cols), grid.top() + kCell * (i / cols), kCell,
                       kCell);
            FrameRect(p, cell, QColor(208, 208, 208));
            // Each frame takes one pixel off every side: a 16-pixel cell has 14 pixels of colour,
            // the selected one 10.
            cell.adjust(1, 1, -1, -1);
            if (i == m_owner->GetSelected()) {
                FrameRect(p, cell, Qt::white);
                cell.adjust(1, 1, -1, -1);
                FrameRect(p, cell, Qt::black);
                cell.adjust(1, 1, -1, -1);
            }
            p.fillRect(cell, QColor(table[i].red, table[i].green, table[i].blue));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const int entry = CPaletteEditDialog::EntryAt(event->position().toPoint());
        if (entry >= 0)
            m_owner->OnSelect(entry);
    }
    // Qt sends this in place of the second press, so the entry under the pointer is selected first
    // and then changed. The event stops here and does not reach the dialog's own double-click
    // handler, which would open the colour choice again.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        mousePressEvent(event);
        if (event->button() == Qt::LeftButton)
            m_owner->OnChange();
    }

private:
    // Four one-pixel fills keep the frame inside r; drawRect with a pen would reach one pixel past
    // the right and bottom edges.
    static void FrameRect(QPainter& p, const QRect& r, const QColor& c)
    {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
    }

    CPaletteEditDialog* m_owner;
};

// Creates the folder if needed, so that the file dialogs have a place to start in.
QString PaletteFolder()
{
    const QString dir = CProgramFolder::UserDir();
    QDir().mkpath(dir);
    return dir;
}

} // namespace

CPaletteEditDialog::CPaletteEditDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("パレットの編集"));
    m_swatches = new PaletteSwatches(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    auto* help = new QPushButton(QStringLiteral("ヘルプ"), this);
    auto* save = new QPushButton(QStringLiteral("保存(&S)"), this);
    auto* load = new QPushButton(QStringLiteral("読み込み(&L)"), this);
    auto* reset = new QPushButton(QStringLiteral("標準に戻す(&D)"), this);
    auto* change = new QPushButton(QStringLiteral("変更(&E)"), this);
    ok->setDefault(true);
    // Buttons in a QDialog are auto-default from the start, and the focused one would take the
    // Enter key. Just OK gets the property back.
    for (QPushButton* b : {ok, cancel, help, save, load, reset, change})
        b->setAutoDefault(false);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    AttachDialogHelp(this, help, IDD);
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(load, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(change, &QPushButton::clicked, this, [this] { OnChange(); });

    // The grid with 変更 under it on the left; OK and キャンセル at the top right, the file
    // buttons at the bottom right.
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_swatches, 0, 0, 6, 1);
    layout->addWidget(change, 6, 0);
    layout->addWidget(ok, 0, 1);
    layout->addWidget(cancel, 1, 1);
    // The empty row 2 takes the spare height and pushes the file buttons to the bottom.
    layout->setRowStretch(2, 1);
    layout->addWidget(load, 3, 1);
    layout->addWidget(save, 4, 1);
    layout->addWidget(reset, 5, 1);
    layout->addWidget(help, 6, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CPaletteEditDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Point (40, 20) gives column 39 / 16 = 2 and row 19 / 16 = 1, so entry 2 + 12 = 14. The contains
// test comes first because a slightly negative offset would divide to 0 and pass as the first
// cell.
int CPaletteEditDialog::EntryAt(QPoint p)
{
    const QRect grid = GridRect();
    if (!grid.contains(p))
        return -1;
    return (p.x() - grid.left()) / kCell + kPaletteColumns * ((p.y() - grid.top()) / kCell);
}

// Numbers out of range are ignored, and choosing the selected entry again causes no repaint.
void CPaletteEditDialog::OnSelect(int entry)
{
    if (entry < 0 || entry >= m_nCount || entry == m_nSelected)
        return;
    m_nSelected = entry;
    m_swatches->update();
}

// A selection out of range falls back to entry 0. The reference points into the palette itself and
// is held while the colour dialog is open, so the table must stay in place until the new colour is
// written.
void CPaletteEditDialog::OnChange()
{
    if (m_nSelected < 0 || m_nSelected >= m_nCount)
        m_nSelected = 0;
    int cols = 0, rows = 0;
    PaletteEntry& entry = GetPalette(cols, rows)[m_nSelected];
    // An empty cell starts the choice on black.
    const COLORREF initial = entry.flag ? RGB(0, 0, 0) : entry.Color();
    COLORREF chosen = initial;
    if (!ChooseColor(initial, chosen))
        return;
    // The flag of 0 marks the cell as filled, even when the colour chosen is the black offered for
    // an empty cell.
    entry = PaletteEntry{GetRValue(chosen), GetGValue(chosen), GetBValue(chosen), 0};
    NotePaletteEdited();
    m_swatches->update();
}

// A cancelled or refused file leaves before anything is touched. The edit is noted only after a
// successful load, while the repaint follows in both cases.
void CPaletteEditDialog::OnLoad()
{
    const QString path = ChooseFileToLoad();
    if (path.isEmpty() ||
        RefuseNotRegularFile(path, QStringLiteral("パレットファイルを読み込めませんでした。")))
        return;
    if (LoadPalette(path))
        NotePaletteEdited();
    m_swatches->update();
}

void CPaletteEditDialog::OnSave()
{
    const QString path = ChooseFileToSave();
    if (path.isEmpty())
        return;
    // An explicit save that did not reach the disk must not pass for one that did.
    if (!SavePalette(path))
        ShowMessageBox(QStringLiteral("パレットファイル %1 を保存できませんでした。")
                           .arg(QDir::toNativeSeparators(path)),
                       MB_OK | MB_ICONEXCLAMATION);
}

// Count and selection go back to their starting values along with the colours.
void CPaletteEditDialog::OnDefault()
{
    ResetPalette();
    NotePaletteEdited();
    m_nCount = kPaletteEntries;
    m_nSelected = 0;
    m_swatches->update();
}

// getColor returns an invalid colour on cancel; chosen then keeps the value the caller gave it.
bool CPaletteEditDialog::ChooseColor(COLORREF initial, COLORREF& chosen)
{
    const QColor c = QColorDialog::getColor(
        QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), this, QString());
    if (!c.isValid())
        return false;
    chosen = RGB(c.red(), c.green(), c.blue());
    return true;
}

QString CPaletteEditDialog::ChooseFileToLoad()
{
    QFileDialog dlg(this, QStringLiteral("ﾊﾟﾚｯﾄﾌｧｲﾙの読み込み"), PaletteFolder(), kFilter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("PAL"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString CPaletteEditDialog::ChooseFileToSave()
{
    QFileDialog dlg(this, QStringLiteral("ﾊﾟﾚｯﾄﾌｧｲﾙの保存"), PaletteFolder(), kFilter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Appended when the user types a name without an extension: "mine" becomes "mine.PAL".
    dlg.setDefaultSuffix(QStringLiteral("PAL"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

void CPaletteEditDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnChange();
}
