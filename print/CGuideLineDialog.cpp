/*
 * Edits a list of guides in place, one current guide at a time. A guide is stored as two corners;
 * LoadCurrent turns them into position and size fields, Transfer writes these to the text boxes,
 * and an accepted change returns through RebuildCurrent to m_guides, which the preview and the OK
 * test read. Adding, deleting, switching and clicking in the preview share one order: set
 * m_nCurrent, LoadCurrent, UpdateControls, Invalidate. The m_transferring flag tells text set by
 * the program from text typed by the user. Typing is checked loosely, so that a number can be
 * entered digit by digit; the full test waits for OK.
 */
#include "CGuideLineDialog.h"

#include "CPaperPreviewFrame.h"
#include "CSpinArrows.h"

#include "platform/CDC.h"
#include "platform/DecimalText.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Trims the text, admits only the characters of a decimal number, then requires the conversion to
// use up every byte. *value is written only on success, so a caller's earlier value survives a
// false.
bool ParseDecimalText(const QString& text, double* value)
{
    QString t = text;
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (!t.isEmpty() && blank(t.front()))
        t.remove(0, 1);
    while (!t.isEmpty() && blank(t.back()))
        t.chop(1);
    if (t.isEmpty())
        return false;
    // Plain decimal notation only (no hexadecimal, infinities or other words).
    for (QChar c : t) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('+') &&
            c != QLatin1Char('-') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return false;
    }
    // The filter above has left only ASCII, so there is one byte per character and the end pointer
    // can be compared with the byte count. "1.5e" and "1-2" pass the filter but stop the
    // conversion early and are refused here.
    const QByteArray bytes = t.toLatin1();
    const char* end = nullptr;
    const double v = StrtodC(bytes.constData(), &end);
    if (end != bytes.constData() + bytes.size() || !std::isfinite(v))
        return false;
    // "0" and "0.0" pass; "-0" and ".0" do not, nor does "1e-999", which underflows to 0.
    if (v == 0 && bytes.front() != '0')
        return false;
    *value = v;
    return true;
}

namespace {

QString Mm(double v)
{
    return QString::asprintf("%.1f", v);
}

} // namespace

CGuideLineDialog::CGuideLineDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("補助線の指定"));
    setObjectName(QString::number(IDD));
    m_info = new QLabel(this);
    auto* preview = new CPaperPreviewFrame(this);
    preview->setObjectName(QString::number(IDC_PREVIEW));
    preview->setMinimumSize(240, 160);
    preview->render = [this](QSize s) { return RenderPreview(s); };
    preview->pressed = [this](QPoint p) { OnPreviewClick(p); };
    m_preview = preview;
    m_switchText = new QLabel(this);
    auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
        // one of them instead of OK.
        b->setAutoDefault(false);
        return b;
    };
    m_first = button(IDC_FIRST, QStringLiteral("<<"));
    m_prev = button(IDC_PREV, QStringLiteral("<"));
    m_next = button(IDC_NEXT, QStringLiteral(">"));
    m_last = button(IDC_LAST, QStringLiteral(">>"));
    m_add = button(IDC_ADD, QStringLiteral("追加(&A)"));
    m_delete = button(IDC_DELETE, QStringLiteral("削除(&D)"));
    m_ok = button(IDOK, QStringLiteral("OK(&O)"));
    m_ok->setDefault(true);
    m_cancel = button(IDCANCEL, QStringLiteral("ｷｬﾝｾﾙ"));
    m_help = button(0, QStringLiteral("ヘルプ"));
    m_shape = new QComboBox(this);
    m_shape->setObjectName(QString::number(IDC_SHAPE));
    m_shape->addItems({QStringLiteral("四角"), QStringLiteral("直線")});

    // Must stay in the order of the Field enum, because the same index picks the edit box, its
    // arrows and the member in Value().
    static constexpr int kIds[kFieldCount] = {IDC_W, IDC_H, IDC_X, IDC_Y};
    for (int f = 0; f < kFieldCount; ++f) {
        m_edit[f] = new QLineEdit(this);
        m_edit[f]->setObjectName(QString::number(kIds[f]));
        m_edit[f]->setFixedWidth(64);
        m_spin[f] = new CSpinArrows(this);
        m_spin[f]->SetStepHandler([this, f](int delta) { OnSpin(f, delta); });
        // textChanged also fires for setText, so program updates have to raise m_transferring
        // first.
        connect(m_edit[f], &QLineEdit::textChanged, this, [this, f] { OnEditChanged(f); });
    }
    auto fieldRow = [&](QGridLayout* grid, int row, const QString& label, int f) {
        auto* l = new QLabel(label, this);
        l->setBuddy(m_edit[f]);
        grid->addWidget(l, row, 0);
        grid->addWidget(m_edit[f], row, 1);
        grid->addWidget(m_spin[f], row, 2);
        grid->addWidget(new QLabel(QStringLiteral("mm"), this), row, 3);
    };
    auto* sizeBox = new QGroupBox(QStringLiteral("ｻｲｽﾞ"), this);
    auto* sizeGrid = new QGridLayout(sizeBox);
    fieldRow(sizeGrid, 0, QStringLiteral("幅(&W)"), kW);
    fieldRow(sizeGrid, 1, QStringLiteral("高さ(&H)"), kH);
    auto* posBox = new QGroupBox(QStringLiteral("位置"), this);
    auto* posGrid = new QGridLayout(posBox);
    fieldRow(posGrid, 0, QStringLiteral("横(&X)"), kX);
    fieldRow(posGrid, 1, QStringLiteral("縦(&Y)"), kY);

    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(m_switchText, 1);
    for (QPushButton* b : {m_first, m_prev, m_next, m_last}) {
        b->setFixedWidth(32);
        switchRow->addWidget(b);
    }
    auto* shapeLabel = new QLabel(QStringLiteral("補助線形状(&S)"), this);
    shapeLabel->setBuddy(m_shape);
    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(shapeLabel);
    shapeRow->addWidget(m_shape, 1);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_add);
    addRow->addWidget(m_delete);
    auto* left = new QVBoxLayout;
    left->addWidget(m_info);
    left->addWidget(m_preview, 1);
    left->addLayout(switchRow);
    auto* right = new QVBoxLayout;
    right->addLayout(shapeRow);
    right->addWidget(sizeBox);
    right->addWidget(posBox);
    right->addLayout(addRow);
    right->addStretch();
    right->addWidget(m_ok);
    right->addWidget(m_cancel);
    right->addWidget(m_help);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);

    connect(m_first, &QPushButton::clicked, this, [this] { Switch(0); });
    connect(m_prev, &QPushButton::clicked, this, [this] { Switch(m_nCurrent - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { Switch(m_nCurrent + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { Switch(int(m_guides.size()) - 1); });
    connect(m_add, &QPushButton::clicked, this, &CGuideLineDialog::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CGuideLineDialog::OnDelete);
    connect(m_shape, &QComboBox::currentIndexChanged, this, &CGuideLineDialog::OnShapeChanged);
    connect(m_ok, &QPushButton::clicked, this, &CGuideLineDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CGuideLineDialog::reject);
    AttachDialogHelp(this, m_help, IDD);
}

CGuideLineDialog::~CGuideLineDialog() = default;

// Finds a button by the control number kept in its object name. The help button is not among those
// searched; an unknown number gives null.
QPushButton* CGuideLineDialog::Button(int id) const
{
    for (QPushButton* b : {m_first, m_prev, m_next, m_last, m_add, m_delete, m_ok, m_cancel})
        if (b->objectName().toInt() == id)
            return b;
    return nullptr;
}

QLineEdit* CGuideLineDialog::Edit(int id) const
{
    for (QLineEdit* e : m_edit)
        if (e->objectName().toInt() == id)
            return e;
    return nullptr;
}

CSpinArrows* CGuideLineDialog::Spin(int id) const
{
    for (int f = 0; f < kFieldCount; ++f)
        if (m_edit[f]->objectName().toInt() == id)
            return m_spin[f];
    return nullptr;
}

// Returns a reference, so handlers can both compare and store through it. An index other than kW,
// kH or kX lands on m_dY.
double& CGuideLineDialog::Value(int field)
{
    switch (field) {
    case kW: return m_dW;
    case kH: return m_dH;
    case kX: return m_dX;
    default: return m_dY;
    }
}

// Initialisation waits for the first show, when the caller has filled in the public members;
// showing the dialog again does not repeat it.
void CGuideLineDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}

void CGuideLineDialog::OnInitDialog()
{
    const char* format =
        m_nLabelMode ? "ﾗﾍﾞﾙの大きさ %.1f×%.1f (mm)" : "用紙の大きさ %.1f×%.1f (mm)";
    m_info->setText(QString::asprintf(format, m_dWidth, m_dHeight));
    if (!m_guides.empty()) {
        m_nCurrent = 0;
        LoadCurrent();
    }
    // The position ranges are set only here, in tenths of a millimetre, since they depend on the
    // label size alone: a 60 mm wide label gives 0 to 600. UpdateControls later moves just the
    // positions.
    m_spin[kX]->SetRangeAndPos(0, int(m_dWidth * 10), int(m_dX * 10));
    m_spin[kY]->SetRangeAndPos(0, int(m_dHeight * 10), int(m_dY * 10));
    UpdateControls();
    Transfer();
}

// Copies the current guide into the working fields, corners becoming position and size: x1 = 10
// and x2 = 40 give X 10 and W 30. With no valid current guide the fields become 0. A kind other
// than a line is shown as a rectangle.
void CGuideLineDialog::LoadCurrent()
{
    if (m_nCurrent < 0 || m_nCurrent >= int(m_guides.size())) {
        m_nShape = 0;
        m_dX = m_dY = m_dW = m_dH = 0;
        return;
    }
    const PaperDeco& g = m_guides[std::size_t(m_nCurrent)];
    m_nShape = g.kind == kPaperShapeLine ? 1 : 0;
    m_dX = g.x1;
    m_dY = g.y1;
    m_dW = g.x2 - g.x1;
    m_dH = g.y2 - g.y1;
}

void CGuideLineDialog::Transfer()
{
    // Without the flag, filling the boxes would edit the guide: an x of 12.34 is shown as 12.3,
    // which OnEditChanged would read as a new value and store, losing the finer one.
    m_transferring = true;
    {
        const QSignalBlocker block(m_shape);
        m_shape->setCurrentIndex(m_nShape);
    }
    for (int f = 0; f < kFieldCount; ++f)
        m_edit[f]->setText(Mm(Value(f)));
    m_transferring = false;
}

// Brings buttons, arrows and boxes into line with the list and the working fields. It does not
// load a guide itself, so LoadCurrent has to run before it, or the boxes show the values of the
// previous guide.
void CGuideLineDialog::UpdateControls()
{
    const int count = int(m_guides.size());
    const bool any = count > 0;
    m_delete->setEnabled(any);
    m_add->setEnabled(count < kAddLimit);
    if (any) {
        if (m_nCurrent < 0 || m_nCurrent >= count)
            m_nCurrent = 0;
        const bool back = count >= 2 && m_nCurrent > 0;
        const bool forward = count >= 2 && m_nCurrent < count - 1;
        m_first->setEnabled(back);
        m_prev->setEnabled(back);
        m_next->setEnabled(forward);
        m_last->setEnabled(forward);
        m_switchText->setText(
            QString::asprintf("補助線の切換え (%d / %d本目)", m_nCurrent + 1, count));
    } else {
        for (QPushButton* b : {m_first, m_prev, m_next, m_last})
            b->setEnabled(false);
        // An empty list means index -1, which the edit handlers test before they touch m_guides.
        m_nCurrent = -1;
        m_switchText->clear();
    }
    m_shape->setEnabled(any);
    for (int f = 0; f < kFieldCount; ++f) {
        m_edit[f]->setEnabled(any);
        m_spin[f]->setEnabled(any);
    }
    // Sizes start at the smallest allowed one, so with kSmallest 3.0 the arrows run from 30
    // upwards in tenths of a millimetre.
    m_spin[kW]->SetRangeAndPos(int(kSmallest * 10), int(m_dWidth * 10), int(m_dW * 10));
    m_spin[kH]->SetRangeAndPos(int(kSmallest * 10), int(m_dHeight * 10), int(m_dH * 10));
    m_spin[kX]->SetPos(int(m_dX * 10));
    m_spin[kY]->SetPos(int(m_dY * 10));
    Transfer();
}

void CGuideLineDialog::Invalidate()
{
    m_preview->update();
}

void CGuideLineDialog::OnAdd()
{
    // The list grows as needed: lists read from definition files may already be long.
    if (!isVisible() || m_guides.size() >= 32)
        return;
    PaperDeco g;
    g.kind = kPaperShapeRect;
    // The new guide's far corner lies at half the label size: on a 60×40 label, x2 is 30 and y2 is
    // 20.
    g.x2 = m_dWidth / 2;
    g.y2 = m_dHeight / 2;
    m_guides.push_back(g);
    m_nCurrent = int(m_guides.size()) - 1;
    LoadCurrent();
    UpdateControls();
    Invalidate();
}

void CGuideLineDialog::OnDelete()
{
    if (!isVisible() || m_nCurrent < 0)
        return;
    if (AfxMessageBox(42106, MB_YESNO) != IDYES)
        return;
    m_guides.erase(m_guides.begin() + m_nCurrent);
    // After a deletion the first guide becomes current, not a neighbour of the deleted one.
    m_nCurrent = m_guides.empty() ? -1 : 0;
    LoadCurrent();
    UpdateControls();
    Invalidate();
}

// The range test lets the buttons pass an index without checking it: "previous" on the first guide
// asks for -1, as does "last" on an empty list, and both are dropped.
void CGuideLineDialog::Switch(int to)
{
    if (!isVisible() || to < 0 || to >= int(m_guides.size()) || to == m_nCurrent)
        return;
    m_nCurrent = to;
    LoadCurrent();
    UpdateControls();
    Invalidate();
}

void CGuideLineDialog::OnShapeChanged()
{
    if (!isVisible() || m_nCurrent < 0 || m_transferring)
        return;
    const int shape = m_shape->currentIndex();
    // The list has lost its selection; the shape of the guide is put back with signals blocked, so
    // this handler is not entered again.
    if (shape < 0) {
        const QSignalBlocker block(m_shape);
        m_shape->setCurrentIndex(m_nShape);
        return;
    }
    if (shape == m_nShape)
        return;
    m_nShape = shape;
    // Only the kind changes and the corners stay. UpdateControls then rewrites the boxes, so typed
    // text that was never accepted gives way to the stored values.
    m_guides[std::size_t(m_nCurrent)].kind = shape == 1 ? kPaperShapeLine : kPaperShapeRect;
    UpdateControls();
    Invalidate();
}

// Writes the working fields back as corners. m_nCurrent must be valid, and a change to Value()
// reaches the preview and the OK test only after this call.
void CGuideLineDialog::RebuildCurrent()
{
    PaperDeco& g = m_guides[std::size_t(m_nCurrent)];
    g.x1 = m_dX;
    g.y1 = m_dY;
    g.x2 = m_dX + m_dW;
    g.y2 = m_dY + m_dH;
}

// Runs at each keystroke. Text that is no number, or a value that does not fit, is ignored without
// a message: the box keeps the text and the guide its last accepted value.
void CGuideLineDialog::OnEditChanged(int field)
{
    if (!isVisible() || m_nCurrent < 0 || m_transferring)
        return;
    double v = 0;
    if (!ParseDecimalText(m_edit[field]->text(), &v) || v == Value(field) || v < 0)
        return;
    double w = m_dW, h = m_dH, x = m_dX, y = m_dY;
    switch (field) {
    case kW: w = v; break;
    case kH: h = v; break;
    case kX: x = v; break;
    default: y = v; break;
    }
    // Both axes are tested, whichever field changed. On a 60 mm wide label with X at 10, typing
    // "55" as width takes the 5 and then refuses 55, because only 50 mm are left. A size below
    // kSmallest passes here, since "2" may be the start of "25".
    if (w > m_dWidth - x || h > m_dHeight - y || x > m_dWidth - w || y > m_dHeight - h)
        return;
    Value(field) = v;
    RebuildCurrent();
    Invalidate();
}

// Steps from the text in the box, so a typed number not yet accepted still counts; unreadable text
// falls back to the stored value. One step is 0.1 mm.
void CGuideLineDialog::OnSpin(int field, int delta)
{
    if (!isVisible() || m_nCurrent < 0)
        return;
    double v = 0;
    if (!ParseDecimalText(m_edit[field]->text(), &v))
        v = Value(field);
    v += 0.1 * delta;
    switch (field) {
    // std::clamp needs its upper bound no lower than its lower one. With X at 58 on a 60 mm label
    // only 2 mm remain, so the inner max raises the bound to 3.
    case kW: v = std::clamp(v, kSmallest, std::max(kSmallest, m_dWidth - m_dX)); break;
    case kH: v = std::clamp(v, kSmallest, std::max(kSmallest, m_dHeight - m_dY)); break;
    case kX: v = std::clamp(v, 0.0, std::max(0.0, m_dWidth - m_dW)); break;
    default: v = std::clamp(v, 0.0, std::max(0.0, m_dHeight - m_dH)); break;
    }
    // Removes binary residue from the addition: 0.1 + 0.2 becomes 0.3 again, and the box and the
    // field agree.
    v = std::round(v * 10) / 10;
    // If OnEditChanged ran here it could store v first; the comparison below would then find no
    // difference and skip SetPos.
    m_transferring = true;
    m_edit[field]->setText(Mm(v));
    m_transferring = false;
    if (v != Value(field)) {
        Value(field) = v;
        m_spin[field]->SetPos(int(std::lround(v * 10)));
        RebuildCurrent();
        Invalidate();
    }
}

// Reports the first bad guide by its 1-based number and stops. It reads m_guides, not the text
// boxes.
bool CGuideLineDialog::CheckGuides()
{
    int number = 0;
    for (const PaperDeco& g : m_guides) {
        ++number;
        const double w = g.x2 - g.x1, h = g.y2 - g.y1;
        // A rectangle needs kSmallest in both directions, and reversed corners count as too small.
        // A line fails only when it has no length at all, so a horizontal one with height 0
        // passes.
        const bool badSize = (g.kind == kPaperShapeRect && (w < kSmallest || h < kSmallest)) ||
            (g.kind == kPaperShapeLine && w == 0 && h == 0);
        if (badSize) {
            AfxMessageBox(QString::asprintf("サイズが不正な補助線があります。(%2d本目)", number),
                          MB_OK);
            return false;
        }
        if (g.x1 < 0 || g.x2 > m_dWidth || g.y1 < 0 || g.y2 > m_dHeight) {
            const char* format = m_nLabelMode ? "ラベルからはみ出した補助線があります。(%2d本目)"
                                              : "用紙からはみ出した補助線があります。(%2d本目)";
            AfxMessageBox(QString::asprintf(format, number), MB_OK);
            return false;
        }
    }
    return true;
}

// A failed test keeps the dialog open. Cancelling does not undo edits, as they are made directly
// in m_guides, so the caller must take the list only after OK.
void CGuideLineDialog::accept()
{
    if (CheckGuides())
        QDialog::accept();
}

namespace {

// The preview's mapping: the label's whole-unit size fitted into the frame less 5 pixels, with
// logical (0, 0) at the label's top-left corner.
void SetupGuideMapping(CDC& dc, QSize size, double width, double height)
{
    const RECT rc{5, 5, size.width() - 5, size.height() - 5};
    // With MM_ISOTROPIC the window extent has to be set before the viewport extent, which is then
    // shrunk to keep the proportions. A 240×160 frame and a 60×40 label give 3.75 pixels per unit,
    // so the label covers 225×150.
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(std::max(1, int(width)), std::max(1, int(height)));
    dc.SetViewportExt(rc.right - rc.left, rc.bottom - rc.top);
    // This places logical (0, 0) in the middle of the frame. Both callers then shift the window
    // origin by half the label size, which moves (0, 0) to the label's top-left corner.
    dc.SetViewportOrg((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

} // namespace

QImage CGuideLineDialog::RenderPreview(QSize size) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    CDC dc;
    if (!dc.AttachImage(&image))
        return image;
    RECT rc{2, 2, size.width() - 2, size.height() - 2};
    dc.IntersectClipRect(&rc);
    dc.FillSolidRect(&rc, RGB(255, 255, 255));
    SetupGuideMapping(dc, size, m_dWidth, m_dHeight);
    // Rectangles are drawn hollow, so guides and the outline beneath them stay visible.
    dc.SelectStockObject(NULL_BRUSH);
    CPen black(PS_DOT, 0, RGB(0, 0, 0));
    SIZE three{3, 3}; // the current guide's pen is 3 device pixels wide
    dc.DPtoLP(&three);
    // At least 1, because a width of 0 would select the thin one-pixel pen when 3 pixels come to
    // less than one unit.
    CPen red(PS_DOT, std::max(1, int(std::abs(three.cx))), RGB(255, 0, 0));
    CPen outline(PS_SOLID, 0, RGB(0, 0, 0));
    CGdiObject* old = dc.SelectObject(&outline);
    const int w = int(m_dWidth), h = int(m_dHeight);
    // The outline is given around the origin, so it must be drawn before OffsetWindowOrg moves the
    // origin to the corner.
    CPaperInfo::DrawLabelShape(&dc, DRect{-w / 2.0, -h / 2.0, w - w / 2.0, h - h / 2.0},
                               m_nOutlineKind, nullptr);
    dc.OffsetWindowOrg(w / 2, h / 2);
    for (std::size_t i = 0; i < m_guides.size(); ++i) {
        const PaperDeco& g = m_guides[i];
        dc.SelectObject(int(i) == m_nCurrent ? &red : &black);
        const int x1 = int(g.x1), y1 = int(g.y1), x2 = int(g.x2), y2 = int(g.y2);
        if (g.kind == kPaperShapeRect)
            dc.Rectangle(x1, y1, x2, y2);
        else if (g.kind == kPaperShapeLine) {
            dc.MoveTo(x1, y1);
            dc.LineTo(x2, y2);
        }
    }
    // The pens are destroyed before dc, being declared after it, so none may still be selected
    // then.
    dc.SelectObject(old);
    dc.DeleteDC();
    return image;
}

// Makes the first guide under the click current, using the same mapping and the same truncation to
// whole units as RenderPreview; a change there must be repeated here. Where guides overlap, the
// lowest index wins. A click beside them all changes nothing.
void CGuideLineDialog::OnPreviewClick(QPoint point)
{
    // Nothing is drawn in this image; it only gives the DC a surface of the frame's size. An empty
    // size would make a null image, hence the minimum of 1×1.
    QImage scratch(m_preview->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    CDC dc;
    if (!dc.AttachImage(&scratch))
        return;
    SetupGuideMapping(dc, scratch.size(), m_dWidth, m_dHeight);
    dc.OffsetWindowOrg(int(m_dWidth) / 2, int(m_dHeight) / 2);
    for (std::size_t i = 0; i < m_guides.size(); ++i) {
        const PaperDeco& g = m_guides[i];
        RECT r{int(g.x1), int(g.y1), int(g.x2), int(g.y2)};
        // A vertical line has no width to hit, so it gets one unit on each side: 20 to 20 becomes
        // 19 to 21. The next test does the same for horizontal lines.
        if (r.right - r.left <= 0) {
            r.left -= 1;
            r.right += 1;
        }
        if (r.bottom - r.top <= 0) {
            r.top -= 1;
            r.bottom += 1;
        }
        const RECT d = dc.LPtoDPNormalized(r);
        if (point.x() >= d.left && point.x() < d.right && point.y() >= d.top &&
            point.y() < d.bottom) {
            m_nCurrent = int(i);
            LoadCurrent();
            UpdateControls();
            Invalidate();
            break;
        }
    }
    dc.DeleteDC();
}
