/*
 * Offers buttons that copy the current card's design to other labels, delete cards and choose
 * which labels are printed. The work itself is done by the site: a click is passed on to it, after
 * a dialog where labels have to be picked, and without a site the handlers that would use it do
 * nothing. The constructor only builds the controls; OnInitDialog then fits captions, pictures and
 * enabled states to the site's mode, so it has to run again when the site or its mode changes.
 */
#include "CSheetCopyPanel.h"

#include "CBitmapButtonEx.h"
#include "CCopyTargetDialog.h"
#include "ISheetCopySite.h"

#include "platform/DialogHelp.h"
#include "res/StringTable.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPictureWidth = 40;
constexpr int kPictureHeight = 30;

// These ids tell ButtonPicture what to draw. One that isn't listed gives the plain sheet with only
// the current card marked.
enum : int {
    kPicAll = 256,
    kPicRow = 255,
    kPicColumn = 168,
    kPicChosen = 340,
    kPicDeleteOne = 341,
    kPicDeleteAll = 668,
};

// The button is 8 pixels larger each way than its picture, 48 x 38, which leaves room for the
// frame. The same image serves for the first two states, and the third gets none.
CBitmapButtonEx* MakeButton(QWidget* parent, int picture, const char* name)
{
    auto* b = new CBitmapButtonEx(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(kPictureWidth + 8, kPictureHeight + 8);
    const QImage image = CSheetCopyPanel::ButtonPicture(picture);
    b->LoadBitmaps(image, image, QImage());
    return b;
}

} // namespace

QImage CSheetCopyPanel::ButtonPicture(int id)
{
    // A sheet of 3 x 3 cards; the current card (the middle one) magenta, the cards a button
    // copies to in cyan, cleared cards crossed out in red.
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&image);
    const QRect sheet(6, 1, 28, 28);
    p.fillRect(sheet, Qt::white);
    p.setPen(QColor(64, 64, 64));
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so the rectangle is made smaller by one to keep the outline on the filled area. The cells
    // below do the same.
    p.drawRect(sheet.adjusted(0, 0, -1, -1));
    // Cells are 7 pixels wide at a pitch of 8, which leaves a gap of one pixel. The last one (row
    // 2, column 2) starts at 24, 19 and ends at 30, 25, still inside the sheet.
    auto cell = [&](int row, int col) { return QRect(8 + col * 8, 3 + row * 8, 7, 7); };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            QColor fill = Qt::white;
            const bool current = r == 1 && c == 1;
            switch (id) {
            case kPicAll: fill = QColor(0, 200, 255); break;
            case kPicRow:
                if (r == 1)
                    fill = QColor(0, 200, 255);
                break;
            case kPicColumn:
                if (c == 1)
                    fill = QColor(0, 200, 255);
                break;
            case kPicChosen:
                // Two opposite corners stand for freely picked positions, which form neither a row
                // nor a column.
                if ((r == 0 && c == 2) || (r == 2 && c == 0))
                    fill = QColor(0, 200, 255);
                break;
            default: break;
            }
            // Drawn over the cyan, as the current card is the source and not a target. When all
            // cards are deleted it is no exception, so it stays white and is crossed out like the
            // others.
            if (current && id != kPicDeleteAll)
                fill = QColor(255, 0, 255);
            p.fillRect(cell(r, c), fill);
            p.setPen(QColor(96, 96, 96));
            p.drawRect(cell(r, c).adjusted(0, 0, -1, -1));
            const bool crossed = id == kPicDeleteAll || (id == kPicDeleteOne && current);
            if (crossed) {
                p.setPen(QPen(QColor(220, 0, 0), 1.5));
                const QRect x = cell(r, c).adjusted(1, 1, -2, -2);
                p.drawLine(x.topLeft(), x.bottomRight());
                p.drawLine(x.topRight(), x.bottomLeft());
            }
        }
    }
    return image;
}

CSheetCopyPanel::CSheetCopyPanel(QWidget* parent) : QWidget(parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("sheetCopyPanel"));
    // A first title only; OnInitDialog replaces it with the short one and moves the rest into the
    // hint.
    m_copyGroup = new QGroupBox(ResString(42214), this);
    m_copyGroup->setObjectName(QStringLiteral("copyGroup"));
    m_copyAll = MakeButton(m_copyGroup, kPicAll, "copyAll");
    m_copyRow = MakeButton(m_copyGroup, kPicRow, "copyRow");
    m_copyColumn = MakeButton(m_copyGroup, kPicColumn, "copyColumn");
    m_copyChosen = MakeButton(m_copyGroup, kPicChosen, "copyChosen");
    auto* copyGrid = new QGridLayout(m_copyGroup);
    const struct {
        CBitmapButtonEx* button;
        const char* label;
    } copies[] = {{m_copyAll, "全体"},
                  {m_copyRow, "横一列"},
                  {m_copyColumn, "縦一列"},
                  {m_copyChosen, "指定位置"}};
    // The hint of the long title is shown below the title, wrapped to the panel's width: a
    // frame's title does not wrap, and the whole text in it made the panel wider than its pane.
    m_copyHint = new QLabel(m_copyGroup);
    m_copyHint->setObjectName(QStringLiteral("copyHint"));
    m_copyHint->setWordWrap(true);
    copyGrid->addWidget(m_copyHint, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        // Two button and label pairs to a row, below the hint in row 0: entry 3 goes to row 2,
        // with its button in column 2 and its label in column 3. The label columns take the spare
        // width.
        copyGrid->addWidget(copies[i].button, 1 + i / 2, (i % 2) * 2);
        copyGrid->addWidget(new QLabel(QString::fromUtf8(copies[i].label), m_copyGroup), 1 + i / 2,
                            (i % 2) * 2 + 1);
    }
    copyGrid->setColumnStretch(1, 1);
    copyGrid->setColumnStretch(3, 1);

    auto* deleteGroup = new QGroupBox(QStringLiteral("削除(&D)"), this);
    deleteGroup->setObjectName(QStringLiteral("deleteGroup"));
    m_deleteCard = MakeButton(deleteGroup, kPicDeleteOne, "deleteCard");
    m_deleteAll = MakeButton(deleteGroup, kPicDeleteAll, "deleteAll");
    m_deleteCardLabel = new QLabel(ResString(42167), deleteGroup);
    m_deleteCardLabel->setObjectName(QStringLiteral("deleteCardLabel"));
    m_deleteAllLabel = new QLabel(ResString(42168), deleteGroup);
    m_deleteAllLabel->setObjectName(QStringLiteral("deleteAllLabel"));
    auto* deleteGrid = new QGridLayout(deleteGroup);
    deleteGrid->addWidget(m_deleteCard, 0, 0);
    deleteGrid->addWidget(m_deleteCardLabel, 0, 1);
    deleteGrid->addWidget(m_deleteAll, 0, 2);
    deleteGrid->addWidget(m_deleteAllLabel, 0, 3);
    deleteGrid->setColumnStretch(1, 1);
    deleteGrid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    layout->addWidget(m_copyGroup);
    layout->addWidget(deleteGroup);

    auto* printGroup = new QGroupBox(QStringLiteral("印刷"), this);
    printGroup->setObjectName(QStringLiteral("printGroup"));
    m_printLabels = new QPushButton(QStringLiteral("印刷するラベル(&E)..."), printGroup);
    m_printLabels->setObjectName(QStringLiteral("printLabels"));
    m_printLabelCount = new QLabel(printGroup);
    m_printLabelCount->setObjectName(QStringLiteral("printLabelCount"));
    auto* printRow = new QHBoxLayout(printGroup);
    printRow->addWidget(m_printLabels);
    printRow->addWidget(m_printLabelCount, 1);
    layout->addWidget(printGroup);

    connect(m_copyAll, &QAbstractButton::clicked, this, &CSheetCopyPanel::OnCopyAll);
    connect(m_copyRow, &QAbstractButton::clicked, this, &CSheetCopyPanel::OnCopyRow);
    connect(m_copyColumn, &QAbstractButton::clicked, this, &CSheetCopyPanel::OnCopyColumn);
    connect(m_copyChosen, &QAbstractButton::clicked, this, &CSheetCopyPanel::OnCopyChosen);
    connect(m_deleteCard, &QAbstractButton::clicked, this, &CSheetCopyPanel::OnDeleteCard);
    connect(m_deleteAll, &QAbstractButton::clicked, this, &CSheetCopyPanel::OnDeleteAll);
    connect(m_printLabels, &QPushButton::clicked, this, &CSheetCopyPanel::OnChoosePrintLabels);
    adjustSize();
}

void CSheetCopyPanel::OnInitDialog()
{
    // In the page-per-block mode single cards can't be deleted: the first delete button takes over
    // the picture and caption of deleting all, and the second one is hidden. OnDeleteCard checks
    // the same mode, so the two must be changed together.
    const bool a = m_site && m_site->IsPagePerBlock();
    const bool b = m_site && m_site->IsPersonPerLabel();
    const QImage deleteOne = ButtonPicture(a ? kPicDeleteAll : kPicDeleteOne);
    m_deleteCard->LoadBitmaps(deleteOne, deleteOne, QImage());
    m_deleteCardLabel->setText(ResString(a ? 42168 : 42167));
    // Both modes rule out copying, while the person-per-label mode leaves the two delete buttons
    // as they are.
    const bool copies = m_site && !a && !b;
    for (CBitmapButtonEx* button : {m_copyAll, m_copyRow, m_copyColumn, m_copyChosen})
        button->setEnabled(copies);
    // The long title is the short one and its hint.
    const QString title = ResString(42213);
    QString hint = ResString(42214);
    hint.remove(QStringLiteral("(&C)"));
    // Cuts as many characters as the short title has without its shortcut mark; for "コピー(&C)" that
    // would be 3. This works only while the long text begins with the short one. The removal is
    // done on a copy, since the title itself must keep its shortcut.
    hint.remove(0, QString(title).remove(QStringLiteral("(&C)")).size());
    m_copyGroup->setTitle(title);
    m_copyHint->setText(copies ? hint : QString());
    m_copyHint->setVisible(copies);
    // Deleting stays possible in each mode as long as there is a site.
    m_deleteCard->setEnabled(m_site != nullptr);
    m_deleteAll->setEnabled(m_site && !a);
    m_deleteAll->setVisible(!a);
    m_deleteAllLabel->setVisible(!a);
    UpdatePrintLabels();
}

void CSheetCopyPanel::UpdatePrintLabels()
{
    const std::vector<int> marks = m_site ? m_site->GetPrintLabels() : std::vector<int>();
    // With fewer than two labels there is nothing to choose between. The text beside the button
    // still appears for a single label.
    m_printLabels->setEnabled(marks.size() > 1);
    m_printLabelCount->setText(marks.empty() ? QString()
                                             : CCopyTargetDialog::PrintLabelsText(marks));
}

void CSheetCopyPanel::OnChoosePrintLabels()
{
    if (!m_site)
        return;
    // The dialog works on this copy, and the site gets it back only when the choice was accepted,
    // so cancelling changes nothing.
    std::vector<int> marks = m_site->GetPrintLabels();
    ISheetCopySite* site = m_site;
    if (CCopyTargetDialog::PickPrintLabels(
            site->GetPaper(), site->GetCurrentSide(), marks,
            [site](QDialog& d) { return site->RunDialog(d); }, window()))
        site->SetPrintLabels(marks);
    // Runs after a cancelled dialog too, where it shows the site's unchanged marks again.
    UpdatePrintLabels();
}

void CSheetCopyPanel::OnCopyAll()
{
    if (m_site)
        m_site->CopyDesignToAllLabels();
}

void CSheetCopyPanel::OnCopyRow()
{
    if (m_site)
        m_site->CopyDesignToRow();
}

void CSheetCopyPanel::OnCopyColumn()
{
    if (m_site)
        m_site->CopyDesignToColumn();
}

void CSheetCopyPanel::OnCopyChosen()
{
    if (!m_site)
        return;
    CCopyTargetDialog dlg(m_site, window());
    const int n = m_site->GetLabelCount();
    const int current = m_site->GetCurrentLabelIndex();
    // One mark for each label, with the current one marked apart as the source: with 10 labels and
    // current index 3, marks[3] is kCurrent and the other nine are kNotChosen. A negative count is
    // taken as 0, because converted to size_t it would ask for a huge vector.
    std::vector<int> marks(std::size_t(std::max(n, 0)), CCopyTargetDialog::kNotChosen);
    // An index outside the labels marks none as current instead of writing past the vector.
    if (current >= 0 && current < n)
        marks[std::size_t(current)] = CCopyTargetDialog::kCurrent;
    dlg.SetMarks(std::move(marks));
    dlg.SetSide(m_site->GetCurrentSide());
    dlg.SetDeskColor(m_site->GetDeskColor());
    // Comes after the marks, side and colour are set, so that the dialog is initialised with them.
    dlg.OnInitDialog();
    // The site runs the dialog, and anything but acceptance leaves the labels untouched.
    if (m_site->RunDialog(dlg) != QDialog::Accepted)
        return;
    m_site->CopyDesignToLabels(dlg.Marks());
}

void CSheetCopyPanel::OnDeleteCard()
{
    if (!m_site)
        return;
    // Follows the caption set in OnInitDialog: in the page-per-block mode this button makes the
    // same call as OnDeleteAll.
    if (m_site->IsPagePerBlock())
        m_site->DeleteCards(nullptr);
    else
        m_site->DeleteCurrentCard();
}

void CSheetCopyPanel::OnDeleteAll()
{
    if (m_site)
        m_site->DeleteCards(nullptr);
}
