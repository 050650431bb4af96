/*
 * Edits one sheet definition, m_paper, through text fields, arrows and a preview in which free
 * labels can be dragged. Three layers are kept in step: the texts, the numbers behind them
 * (m_dLeft, m_nColumns and so on) and the record. Typing and arrow steps go through
 * OnFieldChanged, which takes a valid number and calls StoreFields; going back, LoadCurrentLabel,
 * ResetFields and Transfer fill the texts with m_transferring set, so that no handler answers. OK
 * reads the texts again, stores them, checks the layout and then closes.
 */
#include "CUserSheetEditDialog.h"

#include "CGuideLineDialog.h"
#include "CPaperPreviewFrame.h"

#include "CSpinArrows.h"
#include "model/PaperLimits.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/DecimalText.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "platform/UnencodableNotice.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

// The position in this table is the index in the size box, while the second value is the code kept
// in the record, and the two differ: A4 is index 3 with code 2. Index 0 must stay the free size
// with code 0, since UpdateControls tests the index and OnFieldChanged the code.
const CUserSheetEditDialog::PaperSize CUserSheetEditDialog::kPaperSizes[11] = {
    {"ﾌﾘｰ", 0, 210.0, 297.0}, {"A2", 8, 420.0, 594.0},     {"A3", 1, 297.0, 420.0},
    {"A4", 2, 210.0, 297.0},  {"A5", 3, 148.0, 210.0},     {"B4", 4, 257.0, 364.0},
    {"B5", 5, 182.0, 257.0},  {"葉書", 6, 100.0, 148.0},   {"往復葉書", 7, 200.0, 148.0},
    {"ﾚﾀｰ", 9, 215.9, 279.4}, {"ﾘｰｶﾞﾙ", 10, 215.9, 355.6},
};

namespace {

// Indexed by the field constants, so the order here must follow kColumns, kRows, kLabelW and the
// rest; otherwise a box would get the object name of another field.
constexpr int kFieldIds[CUserSheetEditDialog::kFieldCount] = {
    CUserSheetEditDialog::IDC_COLUMNS, CUserSheetEditDialog::IDC_ROWS,
    CUserSheetEditDialog::IDC_LABEL_W, CUserSheetEditDialog::IDC_LABEL_H,
    CUserSheetEditDialog::IDC_LEFT,    CUserSheetEditDialog::IDC_TOP,
    CUserSheetEditDialog::IDC_GAP_H,   CUserSheetEditDialog::IDC_GAP_V,
    CUserSheetEditDialog::IDC_SHEET_W, CUserSheetEditDialog::IDC_SHEET_H,
};

// The leading number of a text, 0 when it does not start with one.
double DecimalOf(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    return AtofC(bytes.constData());
}

// The leading whole number of a text: "12x" gives 12, and an empty text gives 0, which lies below
// the lowest count of 1 and so is turned down by the range tests of the callers.
int IntegerOf(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::atoi(bytes.constData());
}

// One decimal, the step of the arrows: 12.34 is shown as 12.3.
QString Mm(double v)
{
    return QString::asprintf("%.1f", v);
}

// Must be asked before Number is called: the two counts are integers with members of their own,
// and Number would answer them with the sheet height.
bool IsCount(int field)
{
    return field == CUserSheetEditDialog::kColumns || field == CUserSheetEditDialog::kRows;
}

// Logical preview units per unit of the record (see CPaperInfo's previews).
double PreviewUnit(const CPaperInfo& p)
{
    return p.m_nUnit == 1 ? 254.0 : 1.0;
}

// Both ends belong to the range, so 55 and 420 are valid sheet widths. When high is below low, as
// for a margin beside a label wider than the sheet, no value is inside and the input is left
// untaken.
bool Inside(double v, double low, double high)
{
    return v >= low && v <= high;
}

} // namespace

CUserSheetEditDialog::CUserSheetEditDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    // A new user sheet: an A4 grid in millimetres.
    m_paper.m_wVersion = 0x500;
    // The names in the record are CP932 bytes, so each text passes through cp932 on its way in and
    // out.
    m_paper.m_strGroupName = cp932::FromUtf8("ﾕｰｻﾞｰｼｰﾄ");
    m_paper.m_strCompanyName = cp932::FromUtf8("ユーザーシート");
    m_paper.m_strProductName.clear();
    m_paper.m_strSheetUse.clear();
    m_paper.m_strSheetSurfaces.clear();
    m_paper.m_nUnit = 0;
    m_paper.m_nLayoutKind = kPaperLayoutFixed;
    // Code 2 is the A4 row of kPaperSizes. The width and height below have to agree with that row,
    // because Validate writes the row's size back into the record for any code other than 0.
    m_paper.m_nSizeCode = 2;
    m_paper.m_nLandscape = 0;
    m_paper.m_dWidth = 210.0;
    m_paper.m_dHeight = 297.0;
    // Nested dialogs run through this function, so it can be replaced by one that answers without
    // showing a window; RunNested falls back to exec when it is empty.
    m_runDialog = [](QDialog& d) { return d.exec(); };

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Without this a button in a dialog becomes the default one when it has the focus, and
        // Enter would press it. Only OK is made the default below.
        b->setAutoDefault(false);
        return b;
    };
    m_product = new QLineEdit(this);
    m_product->setObjectName(QString::number(IDC_PRODUCT));
    m_maker = new QLineEdit(this);
    m_maker->setObjectName(QString::number(IDC_MAKER));
    m_use = new QLineEdit(this);
    m_use->setObjectName(QString::number(IDC_USE));
    QLabel* makerLabel = label(QStringLiteral("機種名(&K)"), m_maker);
    QLabel* useLabel = label(QStringLiteral("用途(&B)"), m_use);
    auto* kindBox = new QGroupBox(QStringLiteral("用紙の種類"), this);
    auto* kindRow = new QHBoxLayout(kindBox);
    // The position of a radio button is used directly as the layout kind: OnLayoutChanged stores
    // it in the record and Transfer checks m_radio[m_nLayout]. Texts, ids and the kPaperLayout
    // constants must therefore keep one order.
    static const char* const kRadioText[3] = {"定形(&G)", "固定(&J)", "ﾌﾘｰ(&P)"};
    static constexpr int kRadioIds[3] = {IDC_LAYOUT_NONE, IDC_LAYOUT_FIXED, IDC_LAYOUT_FREE};
    for (int k = 0; k < 3; ++k) {
        m_radio[k] = new QRadioButton(QString::fromUtf8(kRadioText[k]), kindBox);
        m_radio[k]->setObjectName(QString::number(kRadioIds[k]));
        kindRow->addWidget(m_radio[k]);
        // A change of choice toggles two buttons, one off and one on; only the one going on
        // counts. The test of m_transferring matters most here, since OnLayoutChanged empties the
        // lists of the record.
        connect(m_radio[k], &QRadioButton::toggled, this, [this, k](bool on) {
            if (on && !m_transferring)
                OnLayoutChanged(k);
        });
    }
    m_switchText = new QLabel(QStringLiteral("名刺の切換え"), this);
    m_switchText->setObjectName(QString::number(IDC_SWITCH_TEXT));
    static const char* const kSwitchText[4] = {"<<", "<", ">", ">>"};
    static constexpr int kSwitchIds[4] = {IDC_FIRST, IDC_PREV, IDC_NEXT, IDC_LAST};
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(m_switchText, 1);
    for (int i = 0; i < 4; ++i) {
        m_switch[i] = button(kSwitchIds[i], QString::fromUtf8(kSwitchText[i]));
        m_switch[i]->setFixedWidth(32);
        switchRow->addWidget(m_switch[i]);
    }
    connect(m_switch[0], &QPushButton::clicked, this, [this] { SwitchLabel(0); });
    // At the first or last label this asks for an index outside the list, which SwitchLabel
    // ignores.
    connect(m_switch[1], &QPushButton::clicked, this, [this] { SwitchLabel(m_nCurrent - 1); });
    connect(m_switch[2], &QPushButton::clicked, this, [this] { SwitchLabel(m_nCurrent + 1); });
    connect(m_switch[3], &QPushButton::clicked, this,
            [this] { SwitchLabel(int(m_paper.m_Front.m_Labels.size()) - 1); });

    auto* preview = new CPaperPreviewFrame(this);
    preview->setObjectName(QString::number(IDC_PREVIEW));
    preview->setMinimumSize(200, 260);
    // The frame holds no sheet data of its own: it asks for an image and reports mouse points,
    // both in its own pixels. It is a child of the dialog, so the captured pointer stays valid for
    // as long as the frame exists.
    preview->render = [this](QSize s) { return RenderPreview(s); };
    preview->pressed = [this](QPoint p) { OnPreviewPress(p); };
    preview->moved = [this](QPoint p) { OnPreviewMove(p); };
    preview->released = [this](QPoint p) { OnPreviewRelease(p); };
    preview->cursorAt = [this](QPoint p) {
        return m_paper.m_nLayoutKind == kPaperLayoutFree && m_nCurrent >= 0 && HitTestHandle(p) >= 0
            ? Qt::CrossCursor
            : Qt::ArrowCursor;
    };
    m_preview = preview;

    m_size = new QComboBox(this);
    m_size->setObjectName(QString::number(IDC_PAPER_SIZE));
    for (const PaperSize& s : kPaperSizes)
        m_size->addItem(QString::fromUtf8(s.text));
    // Connected after the items are added, because the first item put into an empty box already
    // changes its current index.
    connect(m_size, &QComboBox::currentIndexChanged, this,
            &CUserSheetEditDialog::OnPaperSizeChanged);
    m_labelKind = new QComboBox(this);
    m_labelKind->setObjectName(QString::number(IDC_LABEL_KIND));
    m_labelKind->addItem(QStringLiteral("四角"));
    QLabel* labelKindLabel = label(QStringLiteral("名刺の種類(&L)"), m_labelKind);

    for (int f = 0; f < kFieldCount; ++f) {
        m_edit[f] = new QLineEdit(this);
        m_edit[f]->setObjectName(QString::number(kFieldIds[f]));
        m_edit[f]->setFixedWidth(60);
        m_spin[f] = new CSpinArrows(this);
        // The index f is captured by value, so each handler keeps the field it was made for after
        // the loop has ended.
        m_spin[f]->SetStepHandler([this, f](int delta) { OnSpin(f, delta); });
        connect(m_edit[f], &QLineEdit::textChanged, this, [this, f] {
            if (!m_transferring)
                OnFieldChanged(f);
        });
    }
    auto* grid = new QGridLayout;
    int row = 0;
    // One field takes four grid columns: label, box, arrows and unit. With column 1 the label goes
    // to grid column 4 and the unit to column 7, so two fields fit side by side. The row is
    // captured by reference and advanced between the calls.
    auto fieldRow = [&](const QString& text, int f, const char* unit, int column) {
        grid->addWidget(label(text, m_edit[f]), row, column * 4);
        grid->addWidget(m_edit[f], row, column * 4 + 1);
        grid->addWidget(m_spin[f], row, column * 4 + 2);
        grid->addWidget(new QLabel(QString::fromUtf8(unit), this), row, column * 4 + 3);
    };
    grid->addWidget(label(QStringLiteral("用紙サイズ(&Z)"), m_size), row, 0);
    grid->addWidget(m_size, row, 1, 1, 3);
    ++row;
    fieldRow(QStringLiteral("幅(&Y)"), kSheetW, "mm", 0);
    fieldRow(QStringLiteral("高さ(&T)"), kSheetH, "mm", 1);
    ++row;
    grid->addWidget(labelKindLabel, row, 0);
    grid->addWidget(m_labelKind, row, 1, 1, 3);
    ++row;
    fieldRow(QStringLiteral("横(&U)"), kColumns, "面", 0);
    fieldRow(QStringLiteral("縦(&M)"), kRows, "面", 1);
    ++row;
    fieldRow(QStringLiteral("名刺の幅(&W)"), kLabelW, "mm", 0);
    fieldRow(QStringLiteral("名刺の高さ(&E)"), kLabelH, "mm", 1);
    ++row;
    fieldRow(QStringLiteral("左余白(&F)"), kLeft, "mm", 0);
    fieldRow(QStringLiteral("上余白(&V)"), kTop, "mm", 1);
    ++row;
    fieldRow(QStringLiteral("左右間隔(&R)"), kGapH, "mm", 0);
    fieldRow(QStringLiteral("上下間隔(&I)"), kGapV, "mm", 1);

    m_addLabel = button(IDC_ADD_LABEL, QStringLiteral("名刺追加(&A)"));
    m_deleteLabel = button(IDC_DELETE_LABEL, QStringLiteral("名刺削除(&D)"));
    m_guides = button(IDC_GUIDES, QStringLiteral("補助線(&S)"));
    connect(m_addLabel, &QPushButton::clicked, this, &CUserSheetEditDialog::OnAddLabel);
    connect(m_deleteLabel, &QPushButton::clicked, this, &CUserSheetEditDialog::OnDeleteLabel);
    connect(m_guides, &QPushButton::clicked, this, &CUserSheetEditDialog::OnGuideLines);
    m_ok = button(IDOK, QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = button(IDCANCEL, QStringLiteral("キャンセル"));
    m_help = button(0, QStringLiteral("ヘルプ"));
    connect(m_ok, &QPushButton::clicked, this, &CUserSheetEditDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CUserSheetEditDialog::reject);
    AttachDialogHelp(this, m_help, IDD);
    // The three name boxes write straight to the record while the dialog is visible; a text set
    // before it is shown leaves the record alone.
    connect(m_product, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (isVisible())
            m_paper.m_strProductName = cp932::FromQString(t);
    });
    connect(m_maker, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (isVisible())
            m_paper.m_strCompanyName = cp932::FromQString(t);
    });
    connect(m_use, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (isVisible())
            m_paper.m_strSheetUse = cp932::FromQString(t);
    });

    auto* names = new QGridLayout;
    names->addWidget(label(QStringLiteral("用紙名(型番)(&N)"), m_product), 0, 0);
    names->addWidget(m_product, 0, 1);
    names->addWidget(makerLabel, 1, 0);
    names->addWidget(m_maker, 1, 1);
    names->addWidget(useLabel, 2, 0);
    names->addWidget(m_use, 2, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(m_preview, 1);
    left->addLayout(switchRow);
    auto* right = new QVBoxLayout;
    right->addLayout(names);
    right->addWidget(kindBox);
    right->addLayout(grid);
    auto* labelButtons = new QHBoxLayout;
    labelButtons->addWidget(m_addLabel);
    labelButtons->addWidget(m_deleteLabel);
    labelButtons->addWidget(m_guides);
    right->addLayout(labelButtons);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    right->addLayout(buttons);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);

    // Hidden every time the dialog opens: a user edits the name, the sheet size and the grid.
    m_hidden = {makerLabel,  m_maker,     useLabel,       m_use,       kindBox,       m_radio[0],
                m_radio[1],  m_radio[2],  labelKindLabel, m_labelKind, m_switchText,  m_switch[0],
                m_switch[1], m_switch[2], m_switch[3],    m_addLabel,  m_deleteLabel, m_guides};
}

CUserSheetEditDialog::~CUserSheetEditDialog() = default;

// Finds a button by the number in its object name, or gives null. The help button is not among
// those searched; its name is 0.
QPushButton* CUserSheetEditDialog::Button(int id) const
{
    for (QPushButton* b : {m_switch[0], m_switch[1], m_switch[2], m_switch[3], m_addLabel,
                           m_deleteLabel, m_guides, m_ok, m_cancel})
        if (b->objectName().toInt() == id)
            return b;
    return nullptr;
}

// Gives a reference, so that OnFieldChanged can compare and assign any measurement through the
// same call. Everything not listed ends at the sheet height, the counts included, so callers sort
// those out first.
double& CUserSheetEditDialog::Number(int field)
{
    switch (field) {
    case kLabelW: return m_dLabelW;
    case kLabelH: return m_dLabelH;
    case kLeft: return m_dLeft;
    case kTop: return m_dTop;
    case kGapH: return m_dGapH;
    case kGapV: return m_dGapV;
    case kSheetW: return m_dSheetW;
    default: return m_dSheetH;
    }
}

// The grid fields can describe one block only. With none or several this gives null, and the
// callers then leave the blocks as they are. The pointer leads into the list itself and must not
// be kept across a change of that list.
CPaperFixedBlock* CUserSheetEditDialog::SingleBlock()
{
    auto& blocks = m_paper.m_Front.m_Blocks;
    return blocks.size() == 1 ? &blocks.front() : nullptr;
}

int CUserSheetEditDialog::RunNested(QDialog& dlg)
{
    return m_runDialog ? m_runDialog(dlg) : dlg.exec();
}

void CUserSheetEditDialog::Invalidate()
{
    m_preview->update();
}

// The fields are loaded at the first show rather than in the constructor, so that they reflect
// m_paper and m_nNewMode as they stand by then. The flag keeps a later show, after the dialog was
// hidden, from throwing away the edits.
void CUserSheetEditDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}

void CUserSheetEditDialog::OnInitDialog()
{
    setWindowTitle(m_nNewMode ? QStringLiteral("ユーザーシートの作成")
                              : QStringLiteral("ユーザーシートの編集"));
    m_transferring = true;
    m_maker->setText(cp932::ToQString(m_paper.m_strCompanyName));
    m_product->setText(cp932::ToQString(m_paper.m_strProductName));
    m_use->setText(cp932::ToQString(m_paper.m_strSheetUse));
    m_transferring = false;
    m_nLayout = m_paper.m_nLayoutKind;
    // Stays -1 when the code of the record is not in the table. The size box then shows no choice
    // and the sheet fields are disabled, but the width and height of the record are still
    // displayed.
    m_nSizeIndex = -1;
    for (int i = 0; i < 11; ++i)
        if (kPaperSizes[i].code == m_paper.m_nSizeCode)
            m_nSizeIndex = i;
    m_dSheetW = m_paper.m_dWidth;
    m_dSheetH = m_paper.m_dHeight;
    m_nLabelKind = 0;
    // A new grid sheet starts with exactly one empty block, which SingleBlock needs; StoreFields
    // below then fills it with a single label of 50 by 50 in the top left corner.
    if (m_nNewMode && m_paper.m_nLayoutKind == kPaperLayoutFixed) {
        m_paper.m_Front.m_Blocks.clear();
        m_paper.m_Front.m_Blocks.emplace_back();
    }
    ResetFields(1, 1, 1, 1);
    if (m_nNewMode) {
        StoreFields(1);
    } else if (m_paper.m_nLayoutKind == kPaperLayoutFixed) {
        // An existing grid is turned back into field values. When the sheet has several blocks the
        // fields keep the defaults just set, and StoreFields will not write them over the blocks.
        if (const CPaperFixedBlock* b = SingleBlock()) {
            m_nLabelKind = b->m_nShape;
            m_dLabelW = b->m_dWidth;
            m_dLabelH = b->m_dHeight;
            m_nColumns = int(b->m_HorzPos.size());
            m_nRows = int(b->m_VertPos.size());
            if (!b->m_HorzPos.empty())
                m_dLeft = b->m_HorzPos.front();
            if (!b->m_VertPos.empty())
                m_dTop = b->m_VertPos.front();
            // The record holds positions, not gaps, so the gap is the mean distance between
            // neighbours less the label size. Positions 10, 62 and 114 with labels 50 wide give
            // (114 - 10) / 2 - 50 = 2. One position has no gap, and overlapping labels count as 0.
            auto gap = [](const CDoubleList& pos, double size) {
                if (pos.size() < 2)
                    return 0.0;
                const double g = (pos.back() - pos.front()) / double(pos.size() - 1) - size;
                return g < 0 ? 0.0 : g;
            };
            m_dGapH = gap(b->m_HorzPos, m_dLabelW);
            m_dGapV = gap(b->m_VertPos, m_dLabelH);
            // With all flags 0 nothing is reset; the call just writes the numbers read above into
            // the boxes.
            ResetFields(0, 0, 0, 0);
        }
    } else if (m_paper.m_nLayoutKind == kPaperLayoutFree) {
        // A sheet without labels has no current one, marked by -1; LoadCurrentLabel then returns
        // at once and the defaults stay in the boxes.
        m_nCurrent = m_paper.m_Front.m_Labels.empty() ? -1 : 0;
        LoadCurrentLabel();
    }
    UpdateControls();
    for (QWidget* w : m_hidden)
        w->hide();
    Transfer();
}

// Shows the layout, sheet size and label kind; the other numbers are written by ResetFields.
// Checking a radio button here would otherwise reach OnLayoutChanged, which clears the labels and
// guide lines of the sheet. Because it rewrites the sheet boxes, it is not called while the user
// types in them.
void CUserSheetEditDialog::Transfer()
{
    m_transferring = true;
    if (m_nLayout >= 0 && m_nLayout < 3)
        m_radio[m_nLayout]->setChecked(true);
    m_size->setCurrentIndex(m_nSizeIndex);
    m_labelKind->setCurrentIndex(
        m_nLabelKind >= 0 && m_nLabelKind < m_labelKind->count() ? m_nLabelKind : -1);
    m_edit[kSheetW]->setText(Mm(m_dSheetW));
    m_edit[kSheetH]->setText(Mm(m_dSheetH));
    m_transferring = false;
}

// Each flag that is not 0 puts its group back to the default: counts 1, size 50, margins 0, gaps
// 0. Whatever the flags, all eight boxes are then rewritten from the numbers.
void CUserSheetEditDialog::ResetFields(int counts, int size, int margins, int gaps)
{
    if (counts)
        m_nColumns = m_nRows = 1;
    if (size)
        m_dLabelW = m_dLabelH = 50.0;
    if (margins)
        m_dLeft = m_dTop = 0;
    if (gaps)
        m_dGapH = m_dGapV = 0;
    // A plain flag, not a counter: it is false after this method, so the method must not be called
    // from within another stretch that relies on it being set.
    m_transferring = true;
    m_edit[kColumns]->setText(QString::number(m_nColumns));
    m_edit[kRows]->setText(QString::number(m_nRows));
    for (int f : {kLabelW, kLabelH, kLeft, kTop, kGapH, kGapV})
        m_edit[f]->setText(Mm(Number(f)));
    m_transferring = false;
}

// Writes the numbers into the record: into the single block of a grid or into the current free
// label. Without such a target, and for the layout without labels, nothing happens. Guide lines
// survive unless clearGuides is set, which is used where a block or label starts anew.
void CUserSheetEditDialog::StoreFields(int clearGuides)
{
    if (m_paper.m_nLayoutKind == kPaperLayoutFixed) {
        CPaperFixedBlock* b = SingleBlock();
        if (!b)
            return;
        b->m_nShape = m_nLabelKind;
        b->m_dWidth = m_dLabelW;
        b->m_dHeight = m_dLabelH;
        b->m_nReserved = 999;
        b->m_HorzPos.clear();
        b->m_VertPos.clear();
        // Each position follows from the one before, plus label and gap: with left 10, width 50,
        // gap 2 and three columns the list becomes 10, 62, 114. A count below 1 still gives one
        // position, so the lists are never left empty.
        for (int i = 0; i < std::max(1, m_nColumns); ++i)
            b->m_HorzPos.push_back(i == 0 ? m_dLeft : b->m_HorzPos.back() + m_dLabelW + m_dGapH);
        for (int i = 0; i < std::max(1, m_nRows); ++i)
            b->m_VertPos.push_back(i == 0 ? m_dTop : b->m_VertPos.back() + m_dLabelH + m_dGapV);
        if (clearGuides)
            b->m_Decos.clear();
        b->m_dCDCaliber = 0;
    } else if (m_paper.m_nLayoutKind == kPaperLayoutFree) {
        auto& labels = m_paper.m_Front.m_Labels;
        // The current label can be -1 when the sheet has none, and the index is checked before it
        // is converted to an unsigned one.
        if (m_nCurrent < 0 || m_nCurrent >= int(labels.size()))
            return;
        CPaperFreeLabel& l = labels[std::size_t(m_nCurrent)];
        l.m_nShape = m_nLabelKind;
        l.m_dWidth = m_dLabelW;
        l.m_dHeight = m_dLabelH;
        l.m_dX = m_dLeft;
        l.m_dY = m_dTop;
        if (clearGuides)
            l.m_Decos.clear();
        l.m_dCDCaliber = 0;
    }
}

// Takes the current label into the numbers and boxes. Counts and gaps go back to their defaults,
// as a free label has neither. Without a current label nothing is touched.
void CUserSheetEditDialog::LoadCurrentLabel()
{
    const auto& labels = m_paper.m_Front.m_Labels;
    if (m_nCurrent < 0 || m_nCurrent >= int(labels.size()))
        return;
    const CPaperFreeLabel& l = labels[std::size_t(m_nCurrent)];
    m_nLabelKind = l.m_nShape;
    m_dLabelW = l.m_dWidth;
    m_dLabelH = l.m_dHeight;
    m_dLeft = l.m_dX;
    m_dTop = l.m_dY;
    ResetFields(1, 0, 0, 1);
    UpdateControls();
    Transfer();
}

// Sets which controls can be used and what the arrows may reach, from the record and the numbers.
// It must run after both are up to date, and again after a change of sheet, label size or margin,
// as their limits depend on each other.
void CUserSheetEditDialog::UpdateControls()
{
    for (QRadioButton* r : m_radio)
        r->setEnabled(m_nNewMode != 0);
    // Index 0 is the free size. For every other entry the measurements come from the table and are
    // not open to editing.
    const bool freeSize = m_nSizeIndex == 0;
    for (int f : {kSheetW, kSheetH}) {
        m_edit[f]->setEnabled(freeSize);
        m_spin[f]->setEnabled(freeSize);
    }
    auto enable = [this](int f, bool on) {
        m_edit[f]->setEnabled(on);
        m_spin[f]->setEnabled(on);
    };
    const int kind = m_paper.m_nLayoutKind;
    const int labelCount = int(m_paper.m_Front.m_Labels.size());
    if (kind == kPaperLayoutFree) {
        m_labelKind->setEnabled(true);
        for (int f : {kColumns, kRows, kGapH, kGapV})
            enable(f, false);
        for (int f : {kLabelW, kLabelH, kLeft, kTop})
            enable(f, true);
        m_guides->setEnabled(labelCount > 0);
        m_addLabel->setEnabled(true);
        m_deleteLabel->setEnabled(true);
        if (labelCount == 0 || m_nCurrent < 0) {
            m_switchText->setText(QStringLiteral("ラベルはありません"));
            for (QPushButton* b : m_switch)
                b->setEnabled(false);
        } else {
            // With three labels and the first one current, back is off and forward is on, and the
            // text counts from 1: 1 / 3.
            const bool back = labelCount >= 2 && m_nCurrent > 0;
            const bool forward = labelCount >= 2 && m_nCurrent < labelCount - 1;
            m_switch[0]->setEnabled(back);
            m_switch[1]->setEnabled(back);
            m_switch[2]->setEnabled(forward);
            m_switch[3]->setEnabled(forward);
            m_switchText->setText(
                QString::asprintf("ラベルの切換え (%d / %d枚目)", m_nCurrent + 1, labelCount));
        }
    } else {
        const bool grid = kind == kPaperLayoutFixed;
        m_labelKind->setEnabled(grid);
        for (int f : {kColumns, kRows, kLabelW, kLabelH, kLeft, kTop})
            enable(f, grid);
        // A gap enters the positions from the second label on, so with one column or one row it
        // has no effect and its field is closed.
        enable(kGapH, grid && m_nColumns > 1);
        enable(kGapV, grid && m_nRows > 1);
        m_guides->setEnabled(true);
        m_addLabel->setEnabled(false);
        m_deleteLabel->setEnabled(false);
        for (QPushButton* b : m_switch)
            b->setEnabled(false);
        m_switchText->clear();
    }
    const double w = m_paper.m_dWidth, h = m_paper.m_dHeight;
    // The arrows count in tenths while the fields show whole units with one decimal: 12.5 is
    // position 125.
    auto tenth = [](double v) { return int(std::lround(v * 10)); };
    m_spin[kColumns]->SetRangeAndPos(1, 16, m_nColumns);
    m_spin[kRows]->SetRangeAndPos(1, 32, m_nRows);
    m_spin[kSheetW]->SetRangeAndPos(550, 4200, tenth(w));
    m_spin[kSheetH]->SetRangeAndPos(900, 5940, tenth(h));
    m_spin[kGapH]->SetRangeAndPos(0, 8340, tenth(m_dGapH));
    m_spin[kGapV]->SetRangeAndPos(0, 11820, tenth(m_dGapV));
    // What is left of the sheet beside the margin limits the label. On a sheet 210 wide with a
    // left margin of 10 the arrows stop at 2000, that is 200.0. If the high end falls below 30,
    // SetRangeAndPos raises it to 30.
    m_spin[kLabelW]->SetRangeAndPos(30, tenth(w - m_dLeft), tenth(m_dLabelW));
    m_spin[kLabelH]->SetRangeAndPos(30, tenth(h - m_dTop), tenth(m_dLabelH));
    m_spin[kLeft]->SetRangeAndPos(0, tenth(w - m_dLabelW), tenth(m_dLeft));
    m_spin[kTop]->SetRangeAndPos(0, tenth(h - m_dLabelH), tenth(m_dTop));
}

// Takes the text of a box when it is a usable value and otherwise leaves number and record as they
// were, without a message. Typing 300 as a sheet width passes through 3 and 30, both below 55, and
// takes effect at 300. The box is not rewritten here, so typing is not disturbed.
void CUserSheetEditDialog::OnFieldChanged(int field)
{
    if (!isVisible())
        return;
    const double w = m_paper.m_dWidth, h = m_paper.m_dHeight;
    if (IsCount(field)) {
        const int v = IntegerOf(m_edit[field]->text());
        const int high = field == kColumns ? 16 : 32;
        // A reference to the count itself, so the assignment below reaches m_nColumns or m_nRows.
        int& n = field == kColumns ? m_nColumns : m_nRows;
        if (m_paper.m_nLayoutKind != kPaperLayoutFixed || v < 1 || v > high || v == n)
            return;
        n = v;
        // The positions are rebuilt from the new count while the guide lines of the block are
        // kept.
        StoreFields(0);
        UpdateControls();
        Invalidate();
        return;
    }
    const double v = DecimalOf(m_edit[field]->text());
    double low = 0, high = 0;
    switch (field) {
    case kSheetW: low = 55, high = 420; break;
    case kSheetH: low = 90, high = 594; break;
    case kLabelW: low = kSmallestLabel, high = w - m_dLeft; break;
    case kLabelH: low = kSmallestLabel, high = h - m_dTop; break;
    case kLeft: high = w - m_dLabelW; break;
    case kTop: high = h - m_dLabelH; break;
    case kGapH: high = 834; break;
    default: high = 1182; break;
    }
    if (!Inside(v, low, high) || v == Number(field))
        return;
    if (field == kSheetW || field == kSheetH) {
        // A standard size keeps the measurements of its table row; just the free size, code 0,
        // takes typed ones.
        if (m_paper.m_nSizeCode != 0)
            return;
        Number(field) = v;
        (field == kSheetW ? m_paper.m_dWidth : m_paper.m_dHeight) = v;
        UpdateControls();
        Invalidate();
        return;
    }
    Number(field) = v;
    StoreFields(0);
    // No other field's limit depends on a gap, so the controls need no refresh after one changes.
    if (field != kGapH && field != kGapV)
        UpdateControls();
    Invalidate();
}

// Applies arrow steps to the text in the box, not to the arrows' own position, so a typed value is
// the starting point: 12.3 with two steps up becomes 12.5. The limits match those of
// OnFieldChanged, which does the storing.
void CUserSheetEditDialog::OnSpin(int field, int delta)
{
    if (!isVisible())
        return;
    const double w = m_paper.m_dWidth, h = m_paper.m_dHeight;
    QString text;
    if (IsCount(field)) {
        const int high = field == kColumns ? 16 : 32;
        const int v = std::clamp(IntegerOf(m_edit[field]->text()) + delta, 1, high);
        text = QString::number(v);
    } else {
        double low = 0, high = 0;
        switch (field) {
        case kSheetW: low = 55, high = 420; break;
        case kSheetH: low = 90, high = 594; break;
        case kLabelW: low = kSmallestLabel, high = w - m_dLeft; break;
        case kLabelH: low = kSmallestLabel, high = h - m_dTop; break;
        case kLeft: high = w - m_dLabelW; break;
        case kTop: high = h - m_dLabelH; break;
        case kGapH: high = 834; break;
        default: high = 1182; break;
        }
        // The high end is raised to the low one where the sheet leaves no room, because std::clamp
        // requires low not above high.
        const double v =
            std::clamp(DecimalOf(m_edit[field]->text()) + 0.1 * delta, low, std::max(low, high));
        // Rounded to tenths so that repeated additions of 0.1 leave no residue in the text.
        text = Mm(std::round(v * 10) / 10);
    }
    // The change signal is held back and the handler called directly below, so that one step is
    // processed once.
    m_transferring = true;
    m_edit[field]->setText(text);
    m_transferring = false;
    OnFieldChanged(field);
    // Brings the arrows to the value now in the box. This is needed when the value was clamped,
    // when OnFieldChanged turned it down, and after a gap change, which does not refresh the arrow
    // ranges.
    m_spin[field]->SetPos(IsCount(field) ? IntegerOf(text)
                                         : int(std::lround(DecimalOf(text) * 10)));
}

void CUserSheetEditDialog::OnPaperSizeChanged()
{
    if (!isVisible() || m_transferring)
        return;
    const int index = m_size->currentIndex();
    if (index < 0 || index == m_nSizeIndex)
        return;
    // The index is set before UpdateControls, which opens or closes the sheet fields by it.
    // Choosing the free size starts from the 210 by 297 of its table row. Labels are not moved to
    // fit the new sheet; CheckLayout looks at them on OK.
    m_nSizeIndex = index;
    const PaperSize& s = kPaperSizes[index];
    m_paper.m_nSizeCode = s.code;
    m_paper.m_dWidth = m_dSheetW = s.width;
    m_paper.m_dHeight = m_dSheetH = s.height;
    UpdateControls();
    Transfer();
    Invalidate();
}

// Changing the layout starts the sheet over: the lists are emptied and one fresh block or label is
// added before StoreFields, which needs it as its target. The layout without labels gets neither,
// and StoreFields then does nothing.
void CUserSheetEditDialog::OnLayoutChanged(int kind)
{
    m_paper.ClearLists();
    m_nLayout = kind;
    m_paper.m_nLayoutKind = kind;
    if (kind == kPaperLayoutFixed)
        m_paper.m_Front.m_Blocks.emplace_back();
    else if (kind == kPaperLayoutFree)
        m_paper.m_Front.m_Labels.emplace_back();
    else
        m_nLabelKind = 0;
    m_nCurrent = kind == kPaperLayoutFree ? 0 : -1;
    ResetFields(1, 1, 1, 1);
    StoreFields(1);
    UpdateControls();
    Transfer();
    Invalidate();
}

// The new label is made current before StoreFields, so the default size and margins land in it and
// not in the label edited before. It takes over the label kind last shown. At kMaxPaperLabels the
// call beeps and adds nothing.
void CUserSheetEditDialog::OnAddLabel()
{
    if (m_paper.m_nLayoutKind != kPaperLayoutFree)
        return;
    if (m_paper.m_Front.m_Labels.size() >= std::size_t(kMaxPaperLabels)) {
        QApplication::beep();
        return;
    }
    m_paper.m_Front.m_Labels.emplace_back();
    m_nCurrent = int(m_paper.m_Front.m_Labels.size()) - 1;
    ResetFields(0, 1, 1, 0);
    StoreFields(1);
    LoadCurrentLabel();
    Transfer();
    Invalidate();
}

// Removes the current label. If others remain the first becomes current, whichever was deleted;
// after the last one the index is -1 and the boxes show the defaults without storing them.
void CUserSheetEditDialog::OnDeleteLabel()
{
    auto& labels = m_paper.m_Front.m_Labels;
    if (m_paper.m_nLayoutKind != kPaperLayoutFree || m_nCurrent < 0 ||
        m_nCurrent >= int(labels.size()))
        return;
    labels.erase(labels.begin() + m_nCurrent);
    if (!labels.empty()) {
        m_nCurrent = 0;
        LoadCurrentLabel();
    } else {
        m_nCurrent = -1;
        m_nLabelKind = 0;
        ResetFields(1, 1, 1, 1);
        UpdateControls();
    }
    Transfer();
    Invalidate();
}

// Nothing has to be saved before leaving a label: typed values and finished drags are already in
// the record. Text that was not accepted is lost, as the boxes are filled from the label now
// chosen.
void CUserSheetEditDialog::SwitchLabel(int to)
{
    if (!isVisible() || m_nLayout != kPaperLayoutFree)
        return;
    if (to < 0 || to >= int(m_paper.m_Front.m_Labels.size()) || to == m_nCurrent)
        return;
    m_nCurrent = to;
    LoadCurrentLabel();
    Transfer();
    Invalidate();
}

// Reads the boxes again, since OnFieldChanged passes over bad input silently and a box can show
// something other than its number. Gives 1 when all is usable, or 0 after a message about the
// first problem. Except for the name, which comes first, the record's label data is written by
// StoreFields afterwards.
int CUserSheetEditDialog::Validate()
{
    auto refuse = [](const char* text) {
        AfxMessageBox(QString::fromUtf8(text), MB_OK);
        return 0;
    };
    const QString product = m_product->text();
    if (product.isEmpty())
        return refuse("用紙名（型番）を入力してください。");
    // Compared after decoding, because the record holds CP932. A character that encoding lacks
    // comes back changed, so the texts differ and the name is simply encoded again.
    if (cp932::ToQString(m_paper.m_strProductName) != product)
        m_paper.m_strProductName = cp932::FromQString(product);
    m_paper.m_nLayoutKind = m_nLayout;

    auto text = [this](int f) { return m_edit[f]->text().trimmed(); };
    if (m_paper.m_nSizeCode != 0) {
        for (const PaperSize& s : kPaperSizes) {
            if (s.code == m_paper.m_nSizeCode) {
                m_paper.m_dWidth = s.width;
                m_paper.m_dHeight = s.height;
            }
        }
    } else {
        if (text(kSheetW).isEmpty())
            return refuse("用紙の幅を入力してください。");
        const double w = DecimalOf(text(kSheetW));
        if (!Inside(w, 55, 420))
            return refuse("用紙の幅が不正です。");
        if (text(kSheetH).isEmpty())
            return refuse("用紙の高さを入力してください。");
        const double h = DecimalOf(text(kSheetH));
        if (!Inside(h, 90, 594))
            return refuse("用紙の高さが不正です。");
        m_paper.m_dWidth = m_dSheetW = w;
        m_paper.m_dHeight = m_dSheetH = h;
    }
    if (m_nLayout == kPaperLayoutFixed) {
        if (text(kColumns).isEmpty())
            return refuse("ラベルの横方向の面数を入力してください。");
        const int columns = IntegerOf(text(kColumns));
        if (columns < 1 || columns > 16)
            return refuse("ラベルの横方向の面数が不正です。");
        if (text(kRows).isEmpty())
            return refuse("ラベルの縦方向の面数を入力してください。");
        const int rows = IntegerOf(text(kRows));
        if (rows < 1 || rows > 32)
            return refuse("ラベルの縦方向の面数が不正です。");
        if (text(kGapH).isEmpty())
            return refuse("ラベルの左右間隔を入力してください。");
        const double gapH = DecimalOf(text(kGapH));
        if (!Inside(gapH, 0, 834))
            return refuse("ラベルの左右間隔が不正です。");
        if (text(kGapV).isEmpty())
            return refuse("ラベルの上下間隔を入力してください。");
        const double gapV = DecimalOf(text(kGapV));
        if (!Inside(gapV, 0, 1182))
            return refuse("ラベルの上下間隔が不正です。");
        m_nColumns = columns;
        m_nRows = rows;
        m_dGapH = gapH;
        m_dGapV = gapV;
    } else if (m_nLayout == kPaperLayoutNone) {
        return 1;
    }
    struct Check {
        int field;
        double low, high;
        const char* empty;
        const char* bad;
    };
    // Fixed outer limits, independent of the chosen sheet: the margins end at 417 and 591, which
    // is the largest sheet, 420 by 594, less the smallest size accepted here, 3. Whether a label
    // fits this sheet is decided in CheckLayout.
    static const Check kChecks[] = {
        {kLabelW, 3, 420, "ラベルの幅を入力してください。", "ラベルの幅が不正です。"},
        {kLabelH, 3, 594, "ラベルの高さを入力してください。", "ラベルの高さが不正です。"},
        {kLeft, 0, 417, "ラベルの左余白を入力してください。", "ラベルの左余白が不正です。"},
        {kTop, 0, 591, "ラベルの上余白を入力してください。", "ラベルの上余白が不正です。"},
    };
    // Collected first and assigned together, so a bad margin does not leave a new label width
    // behind. Sheet size, counts and gaps have been taken over by this point.
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const Check& c = kChecks[i];
        if (text(c.field).isEmpty())
            return refuse(c.empty);
        values[i] = DecimalOf(text(c.field));
        if (!Inside(values[i], c.low, c.high))
            return refuse(c.bad);
    }
    m_dLabelW = values[0];
    m_dLabelH = values[1];
    m_dLeft = values[2];
    m_dTop = values[3];
    return 1;
}

// Judges the positions in the record, so StoreFields must have run. Gives 0 to keep the dialog
// open, 1 to go on. Labels completely outside are refused, while overlaps and labels crossing the
// right or bottom edge are put to the user as a question.
int CUserSheetEditDialog::CheckLayout()
{
    const double W = m_paper.m_dWidth, H = m_paper.m_dHeight;
    // A label that lies wholly off the sheet can never be printed: refused outright.
    const int count = m_paper.m_nLayoutKind == kPaperLayoutNone ? 0 : m_paper.GetLabelCount();
    for (int i = 0; i < count; ++i) {
        DRect r;
        if (m_paper.GetLabelRect(i, r) &&
            (r.left >= W || r.top >= H || r.right <= 0 || r.bottom <= 0)) {
            AfxMessageBox(
                QString::asprintf("用紙の外に出ている名刺があります（%d枚目）。名刺の大きさ、"
                                  "余白または間隔を直してください。",
                                  i + 1),
                MB_OK);
            return 0;
        }
    }
    if (m_paper.m_nLayoutKind == kPaperLayoutFixed) {
        const CPaperFixedBlock* b = SingleBlock();
        if (!b)
            return 1;
        const auto& xs = b->m_HorzPos;
        const auto& ys = b->m_VertPos;
        // The grid is evenly spaced, so the first two positions speak for the whole row; the same
        // holds for the rows below.
        if (xs.size() >= 2 && xs[0] + b->m_dWidth > xs[1] &&
            AfxMessageBox(42101, MB_YESNO) != IDYES)
            return 0;
        if (ys.size() >= 2 && ys[0] + b->m_dHeight > ys[1] &&
            AfxMessageBox(42101, MB_YESNO) != IDYES)
            return 0;
        // The last label is the one that can cross the edge. Width 50 and gap 2 from a margin of
        // 10 on a 210 sheet: the fourth column starts at 166 and ends at 216, which leads to the
        // question. A fifth would start at 218 and is already refused above.
        if (!xs.empty() && xs.back() + b->m_dWidth > W && AfxMessageBox(42100, MB_YESNO) != IDYES)
            return 0;
        if (!ys.empty() && ys.back() + b->m_dHeight > H)
            return AfxMessageBox(42100, MB_YESNO) == IDYES ? 1 : 0;
        return 1;
    }
    if (m_paper.m_nLayoutKind == kPaperLayoutFree) {
        const auto& labels = m_paper.m_Front.m_Labels;
        if (labels.empty()) {
            AfxMessageBox(42099, MB_OK);
            return 0;
        }
        // Edges are compared in whole units, so a tiny overlap raises no question: a right edge at
        // 60.4 and a left edge at 60.2 both become 60, and touching edges do not count as
        // overlapping.
        auto rounded = [](const CPaperFreeLabel& l) {
            return std::array<double, 4>{std::round(l.m_dX), std::round(l.m_dY),
                                         std::round(l.m_dX + l.m_dWidth),
                                         std::round(l.m_dY + l.m_dHeight)};
        };
        // One question covers the sheet: after a yes, the outer loop ends and further overlapping
        // pairs are not reported.
        bool asked = false;
        for (std::size_t i = 0; i < labels.size() && !asked; ++i) {
            const auto a = rounded(labels[i]);
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                const auto b = rounded(labels[j]);
                const bool overlap = std::max(a[0], b[0]) < std::min(a[2], b[2]) &&
                    std::max(a[1], b[1]) < std::min(a[3], b[3]);
                if (overlap) {
                    if (AfxMessageBox(42101, MB_YESNO) != IDYES)
                        return 0;
                    asked = true;
                    break;
                }
            }
        }
        // The answer for the first label found over the edge is the final result, so this question
        // too is asked once.
        for (const CPaperFreeLabel& l : labels) {
            if (l.m_dX + l.m_dWidth > W || l.m_dY + l.m_dHeight > H)
                return AfxMessageBox(42100, MB_YESNO) == IDYES ? 1 : 0;
        }
    }
    return 1;
}

// The order matters: Validate fills the numbers, StoreFields turns them into positions, and
// CheckLayout reads those. Each return leaves the dialog open with the values already stored in
// the record, so the user can correct them and press OK again.
void CUserSheetEditDialog::accept()
{
    if (!Validate())
        return;
    StoreFields(0);
    if (!CheckLayout())
        return;
    // The names are kept in CP932: a character it lacks becomes '?', which the user is told.
    const QStringList lost =
        cp932::Unencodable(m_product->text() + m_maker->text() + m_use->text());
    if (!lost.isEmpty() &&
        AfxMessageBox(QStringLiteral("用紙名・機種名・用途に、保存できない文字%1があります。\n"
                                     "これらの文字は「?」に置き換えて保存されます。"
                                     "よろしいですか？")
                          .arg(UnencodableList(lost)),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        m_product->setFocus();
        return;
    }
    // Just a new sheet is compared with the user sheets, since the list may hold the very sheet
    // being edited. Empty entries are passed over, and without a list there is no comparison.
    if (m_nNewMode && m_pUserSheets) {
        for (const auto& p : *m_pUserSheets) {
            if (p && p->IsSameProduct(m_paper)) {
                AfxMessageBox(42107, MB_OK);
                return;
            }
        }
    }
    QDialog::accept();
}

// The dialog works on its own copy of the guide lines, of the whole sheet, the grid block or the
// current free label, depending on the layout. The copy is written back only when it is accepted.
void CUserSheetEditDialog::OnGuideLines()
{
    CGuideLineDialog dlg(this);
    CPaperDecoList* target = nullptr;
    switch (m_paper.m_nLayoutKind) {
    case kPaperLayoutNone:
        dlg.m_guides.assign(m_paper.m_Front.m_Decos.begin(), m_paper.m_Front.m_Decos.end());
        dlg.m_dWidth = m_paper.m_dWidth;
        dlg.m_dHeight = m_paper.m_dHeight;
        dlg.m_nOutlineKind = 0;
        dlg.m_nLabelMode = 0;
        break;
    case kPaperLayoutFixed: {
        CPaperFixedBlock* b = SingleBlock();
        DRect r;
        if (!b || !m_paper.GetLabelRect(0, r))
            return;
        // The first label supplies the size. The guide lines belong to the block, so the same set
        // serves every label of the grid.
        dlg.m_dWidth = r.right - r.left;
        dlg.m_dHeight = r.bottom - r.top;
        dlg.m_guides.assign(b->m_Decos.begin(), b->m_Decos.end());
        dlg.m_nOutlineKind = int(b->m_dCDCaliber);
        target = &b->m_Decos;
        break;
    }
    case kPaperLayoutFree: {
        auto& labels = m_paper.m_Front.m_Labels;
        DRect r;
        if (m_nCurrent < 0 || m_nCurrent >= int(labels.size()) ||
            !m_paper.GetLabelRect(m_nCurrent, r))
            return;
        CPaperFreeLabel& l = labels[std::size_t(m_nCurrent)];
        dlg.m_dWidth = r.right - r.left;
        dlg.m_dHeight = r.bottom - r.top;
        dlg.m_guides.assign(l.m_Decos.begin(), l.m_Decos.end());
        dlg.m_nOutlineKind = int(l.m_dCDCaliber);
        target = &l.m_Decos;
        break;
    }
    default: return;
    }
    if (RunNested(dlg) != QDialog::Accepted)
        return;
    if (m_paper.m_nLayoutKind == kPaperLayoutNone) {
        // Clearing the lists does not touch the result, which is still held by the dialog's copy
        // and is put in afterwards.
        m_paper.ClearLists();
        m_paper.m_Front.m_Decos.assign(dlg.m_guides.begin(), dlg.m_guides.end());
    } else if (target) {
        target->assign(dlg.m_guides.begin(), dlg.m_guides.end());
    }
    Invalidate();
}

// ---- Free labels in the preview --------------------------------------------------------------

DRect CUserSheetEditDialog::DragRect(DRect r, int handle, double dx, double dy, double sheetW,
                                     double sheetH)
{
    // Works purely on the given values, in units of the sheet. A handle below 0 moves the
    // rectangle; 0 to 7 pull the edges that belong to that handle.
    const double s = kSmallestLabel;
    if (handle < 0) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        // The size is taken before the corrections so that a move never changes it. A label 50
        // wide dragged from 150 by 20 on a 210 sheet would span 170 to 220 and is set back to 160
        // to 210.
        const double w = r.right - r.left, h = r.bottom - r.top;
        if (r.left < 0)
            r.left = 0, r.right = w;
        if (r.top < 0)
            r.top = 0, r.bottom = h;
        if (r.right > sheetW)
            r.right = sheetW, r.left = sheetW - w;
        if (r.bottom > sheetH)
            r.bottom = sheetH, r.top = sheetH - h;
        return r;
    }
    // One axis: the low edge stops at 0, the high edge at the sheet; neither passes the other
    // closer than the smallest label.
    auto resize = [s](double& low, double& high, double d, double limit, bool lowEdge,
                      bool highEdge) {
        if (lowEdge) {
            low = std::max(0.0, low + d);
            if (high - low < s)
                low = high - s;
        }
        if (highEdge) {
            high += d;
            if (high - low < s)
                high = low + s;
            if (high > limit)
                high = limit;
        }
    };
    // Handles run clockwise from the top left corner: 0, 6 and 7 hold the left edge, 2, 3 and 4
    // the right one. A corner appears in both calls and changes both axes, while the middle
    // handles 1 and 5 leave the horizontal edges of the range alone.
    resize(r.left, r.right, dx, sheetW, handle == 0 || handle == 6 || handle == 7,
           handle == 2 || handle == 3 || handle == 4);
    resize(r.top, r.bottom, dy, sheetH, handle == 0 || handle == 1 || handle == 2,
           handle == 4 || handle == 5 || handle == 6);
    return r;
}

// Sets up the mapping of the preview without drawing, so that mouse points can be converted. The
// image belongs to the caller because the context goes on using it after the return. It is at
// least 12 by 12, which leaves a rectangle 2 pixels wide inside the margins.
bool CUserSheetEditDialog::PreviewMapping(CDC& dc, QImage& scratch) const
{
    scratch = QImage(m_preview->size().expandedTo(QSize(12, 12)), QImage::Format_RGB32);
    if (!dc.AttachImage(&scratch))
        return false;
    // Must equal the rectangle RenderPreview draws in, whose margins of 2 and 3 make the same 5;
    // otherwise clicks would miss the labels and handles on screen.
    const RECT rc{5, 5, scratch.width() - 5, scratch.height() - 5};
    m_paper.SetupPreviewDC(&dc, rc, nullptr, 1);
    m_paper.OffsetOriginToCorner(&dc);
    return true;
}

namespace {

// The eight handle points of a rectangle (logical units), clockwise from the top-left corner.
std::array<POINT, 8> HandlePoints(const DRect& r, double unit)
{
    // Cut to whole logical units after scaling: an edge at 2.5 with 254 units becomes 635.
    const int l = int(r.left * unit), t = int(r.top * unit), ri = int(r.right * unit),
              b = int(r.bottom * unit);
    const int mx = (l + ri) / 2, my = (t + b) / 2;
    return {POINT{l, t},  POINT{mx, t}, POINT{ri, t}, POINT{ri, my},
            POINT{ri, b}, POINT{mx, b}, POINT{l, b},  POINT{l, my}};
}

// The device square reaching 3 pixels around a logical point.
RECT HandleSquare(const CDC& dc, POINT p)
{
    POINT d = p;
    dc.LPtoDP(&d);
    // The right and bottom ends are exclusive, hence 4: around pixel 100 the square covers 97 to
    // 103, seven pixels.
    return RECT{d.x - 3, d.y - 3, d.x + 4, d.y + 4};
}

} // namespace

// The handle of the current label under a point of the preview, or -1. Where the squares of a
// small label cover each other, the lowest number wins. The layout kind is not tested here; the
// callers do that.
int CUserSheetEditDialog::HitTestHandle(QPoint point) const
{
    DRect r;
    if (m_nCurrent < 0 || !m_paper.GetLabelRect(m_nCurrent, r))
        return -1;
    CDC dc;
    QImage scratch;
    if (!PreviewMapping(dc, scratch))
        return -1;
    const auto points = HandlePoints(r, PreviewUnit(m_paper));
    int hit = -1;
    for (int i = 0; i < 8 && hit < 0; ++i) {
        const RECT sq = HandleSquare(dc, points[std::size_t(i)]);
        if (point.x() >= sq.left && point.x() < sq.right && point.y() >= sq.top &&
            point.y() < sq.bottom)
            hit = i;
    }
    dc.DeleteDC();
    return hit;
}

// Where the label would be if the drag ended at this point. It is worked out from the stored label
// and the whole way since the press, not from the previous step, so rounding does not add up. This
// relies on the record staying unchanged until the release.
DRect CUserSheetEditDialog::FeedbackRect(QPoint point) const
{
    DRect r;
    if (!m_paper.GetLabelRect(m_nCurrent, r))
        return r;
    // A press inside a label without movement is just a selection and gives the label as it is.
    if (m_nDragHandle < 0 && !m_bMoved)
        return r;
    CDC dc;
    QImage scratch;
    if (!PreviewMapping(dc, scratch))
        return r;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    dc.DPtoLPF(m_dragStart.x(), m_dragStart.y(), &x0, &y0);
    dc.DPtoLPF(point.x(), point.y(), &x1, &y1);
    dc.DeleteDC();
    const double unit = PreviewUnit(m_paper);
    // Both points went through the same mapping, so their difference is free of its origin;
    // dividing by the unit gives the distance in the measure of the record.
    return DragRect(r, m_nDragHandle, (x1 - x0) / unit, (y1 - y0) / unit, m_paper.m_dWidth,
                    m_paper.m_dHeight);
}

// Shows the dragged rectangle in the boxes while leaving the record alone; OnPreviewRelease stores
// it.
void CUserSheetEditDialog::TakeFeedbackNumbers(const DRect& r)
{
    m_dLeft = r.left;
    m_dTop = r.top;
    m_dLabelW = r.right - r.left;
    m_dLabelH = r.bottom - r.top;
    ResetFields(1, 0, 0, 1);
}

void CUserSheetEditDialog::OnPreviewPress(QPoint point)
{
    if (m_paper.m_nLayoutKind != kPaperLayoutFree || m_nCurrent < 0)
        return;
    if (!m_preview->rect().contains(point))
        return;
    // Handles are tried before labels, because their squares reach beyond the label and can lie
    // over a neighbour.
    const int handle = HitTestHandle(point);
    if (handle < 0) {
        CDC dc;
        QImage scratch;
        if (!PreviewMapping(dc, scratch))
            return;
        const double unit = PreviewUnit(m_paper);
        int found = -1;
        // Searched from the end, so of several labels under the point the last in the list is
        // taken.
        for (int i = int(m_paper.m_Front.m_Labels.size()) - 1; i >= 0 && found < 0; --i) {
            DRect r;
            if (!m_paper.GetLabelRect(i, r))
                continue;
            const RECT d = dc.LPtoDPNormalized(RECT{int(r.left * unit), int(r.top * unit),
                                                    int(r.right * unit), int(r.bottom * unit)});
            if (point.x() >= d.left && point.x() < d.right && point.y() >= d.top &&
                point.y() < d.bottom)
                found = i;
        }
        dc.DeleteDC();
        // A press beside all labels keeps the current one and starts no drag.
        if (found < 0)
            return;
        if (found != m_nCurrent) {
            m_nCurrent = found;
            LoadCurrentLabel();
            Transfer();
            Invalidate();
        }
    }
    // A value of -1 stands for the label's body and makes DragRect move instead of resize. If the
    // press chose another label, the drag applies to that one, as m_nCurrent has already changed.
    m_nDragHandle = handle;
    m_bDragging = true;
    m_bMoved = 0;
    m_dragStart = point;
    m_paper.GetLabelRect(m_nCurrent, m_feedback);
}

void CUserSheetEditDialog::OnPreviewMove(QPoint point)
{
    if (!m_bDragging || m_paper.m_nLayoutKind != kPaperLayoutFree || m_nCurrent < 0)
        return;
    m_bMoved = 1;
    m_feedback = FeedbackRect(point);
    TakeFeedbackNumbers(m_feedback);
    Transfer();
    Invalidate();
}

void CUserSheetEditDialog::OnPreviewRelease(QPoint point)
{
    if (m_bDragging && m_paper.m_nLayoutKind == kPaperLayoutFree && m_nCurrent >= 0) {
        // Computed from the release point itself rather than taken from the last move, so the
        // final position counts even when no move was reported there.
        const DRect r = FeedbackRect(point);
        TakeFeedbackNumbers(r);
        StoreFields(0);
        Transfer();
        Invalidate();
    }
    // Cleared whether or not a drag was under way, so that the next press starts from a known
    // state and RenderPreview stops drawing the dotted outline.
    m_bDragging = false;
    m_dragStart = QPoint(-1000, -1000);
    m_bMoved = 0;
    m_nDragHandle = -1;
    m_feedback = DRect();
}

// Draws the sheet as stored, then the handles of the current free label, then the outline of a
// running drag. The record is not changed, so it can be called for any repaint.
QImage CUserSheetEditDialog::RenderPreview(QSize size) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    CDC dc;
    if (!dc.AttachImage(&image))
        return image;
    RECT rc{2, 2, size.width() - 2, size.height() - 2};
    dc.IntersectClipRect(&rc);
    dc.FillSolidRect(&rc, RGB(255, 255, 255));
    rc = RECT{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
    const bool freeCurrent = m_nLayout == kPaperLayoutFree && m_nCurrent >= 0 &&
        m_paper.m_nLayoutKind == kPaperLayoutFree;
    m_paper.SetupPreviewDC(&dc, rc, nullptr, 1);
    m_paper.DrawSheetPreview(&dc, rc, 1, 0, freeCurrent ? &m_nCurrent : nullptr, 1, nullptr, 0);
    DRect r;
    if (freeCurrent && m_paper.GetLabelRect(m_nCurrent, r)) {
        // Moving the origin is needed for the handle points alone. It is undone before the drag
        // outline, which DrawLabel places by itself from the same rectangle.
        const int saved = dc.SaveDC();
        m_paper.OffsetOriginToCorner(&dc);
        const auto points = HandlePoints(r, PreviewUnit(m_paper));
        for (const POINT& p : points) {
            RECT sq = HandleSquare(dc, p);
            // The square is already in pixels, so the mapping is switched off to fill it and
            // handles keep their size at any scale. It has to be restored inside the loop, because
            // HandleSquare needs the logical mapping for the next point.
            dc.SaveDC();
            dc.SetMapMode(MM_TEXT);
            dc.SetWindowOrg(0, 0);
            dc.SetViewportOrg(0, 0);
            dc.FillSolidRect(&sq, RGB(0, 0, 0));
            dc.RestoreDC(-1);
        }
        dc.RestoreDC(saved);
        if (m_bDragging && (m_bMoved || m_nDragHandle >= 0)) {
            // The rectangle the drag would give, dotted over the sheet.
            CPaperInfo copy(m_paper);
            // The drag position is put into a copy, so the drawing code can be used as it is while
            // the record keeps the old place until the release.
            CPaperFreeLabel& l = copy.m_Front.m_Labels[std::size_t(m_nCurrent)];
            l.m_dX = m_feedback.left;
            l.m_dY = m_feedback.top;
            l.m_dWidth = m_feedback.right - m_feedback.left;
            l.m_dHeight = m_feedback.bottom - m_feedback.top;
            CPen dotted(PS_DOT, 0, RGB(0, 0, 0));
            CGdiObject* old = dc.SelectObject(&dotted);
            copy.DrawLabel(&dc, rc, 1, 0, m_nCurrent);
            // The pen ends with this block while the context is used further, so the former one is
            // selected again first.
            dc.SelectObject(old);
        }
    }
    dc.DeleteDC();
    return image;
}
