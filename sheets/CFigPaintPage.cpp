/*
 * Carries a fill style between a PaintStyle and the controls for four kinds of fill. Load sets the
 * controls, Gather copies back just the fields that belong to the chosen kind, and user changes
 * pass through Apply to the sheet's ApplyToSelection. The gradient being edited lives in the
 * picker's own PaintStyle, which Load overwrites and Gather reads. m_init is set at the end of the
 * first show; until then Gather leaves its argument untouched and Apply does nothing.
 */
#include "CFigPaintPage.h"

#include "CColorButton.h"
#include "CFigureSheet.h"
#include "CGradientPicker.h"
#include "CPaintStyleComboBox.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cmath>

CFigPaintPage::CFigPaintPage(CFigureSheet* sheet)
    : CTxPropertyPage(QStringLiteral("塗り色")), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    setMinimumSize(290, 270);
    static const char* const kKinds[4] = {"透明", "色指定", "ﾊﾟﾀｰﾝ", "グラデーション"};
    static const int kX[4] = {6, 62, 0, 130};
    static const int kWidth[4] = {54, 64, 0, 130}; // each up to the next
    auto* kinds = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_kind[i] = new QRadioButton(QString::fromUtf8(kKinds[i]), this);
        m_kind[i]->setObjectName(QStringLiteral("fillKind%1").arg(i));
        m_kind[i]->setGeometry(kX[i], 4, kWidth[i], 22);
        // The button id equals the fill kind, the same number that FillKind returns and Load uses
        // as an index.
        kinds->addButton(m_kind[i], i);
    }
    m_kind[2]->hide(); // a loaded pattern is shown, but not offered

    m_frontLabel = new QLabel(QStringLiteral("面色(&F)"), this);
    m_frontLabel->setGeometry(6, 36, 80, 20);
    m_front = new CColorButton(this);
    m_front->setObjectName(QStringLiteral("frontColor"));
    m_front->setGeometry(90, 34, 60, 22);
    m_hatchLabel = new QLabel(QStringLiteral("パターン(&P)"), this);
    m_hatchLabel->setGeometry(6, 64, 80, 20);
    m_hatch = new CPaintStyleComboBox(this);
    m_hatch->setObjectName(QStringLiteral("hatchCombo"));
    // Hatch i sits at combo index i, so Load and Gather can use the index itself as the hatch
    // number.
    for (int i = 0; i <= 5; ++i)
        m_hatch->AddItem(2 * 65536 + i);
    m_hatch->setGeometry(90, 62, 120, 22);
    m_backLabel = new QLabel(QStringLiteral("背景色(&B)"), this);
    m_backLabel->setGeometry(6, 92, 80, 20);
    m_back = new CColorButton(this);
    m_back->setObjectName(QStringLiteral("backColor"));
    m_back->setGeometry(90, 90, 60, 22);

    // The picker covers the same area as the colour and hatch controls; ShowKindControls keeps the
    // two sets from being visible together.
    m_gradient = new CGradientPicker(this);
    m_gradient->setGeometry(0, 28, 290, 242);

    // idClicked comes from user clicks and not from setChecked, so selecting a radio button in
    // Load does not apply anything.
    connect(kinds, &QButtonGroup::idClicked, this, [this] {
        ShowKindControls();
        if (FillKind() == 3)
            RedrawGradient();
        Apply();
    });
    connect(m_hatch, &QComboBox::activated, this, [this] {
        if (isVisible())
            Apply();
    });
    for (CColorButton* b : {m_front, m_back})
        connect(b, &CColorButton::colorChosen, this, [this] {
            if (isVisible())
                Apply();
        });
    // There is no visibility test here; a change signalled during the first Init is stopped by
    // m_init inside Apply.
    connect(m_gradient, &CGradientPicker::changed, this, [this] { Apply(); });
}

// Gives 0, the transparent kind, when no button is checked, as is the case before the first Load.
int CFigPaintPage::FillKind() const
{
    for (int i = 0; i < 4; ++i)
        if (m_kind[i]->isChecked())
            return i;
    return 0;
}

// The first show initialises the picker before ShowKindControls, which may call its SetupScroll.
// m_init is set last so that signals raised during the setup cannot reach the sheet. Values loaded
// earlier become visible here, since Load skips the display part until then.
void CFigPaintPage::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    if (m_init) {
        ShowKindControls();
        return;
    }
    m_gradient->Init();
    ShowKindControls();
    m_init = true;
}

void CFigPaintPage::ShowKindControls()
{
    const int kind = FillKind();
    // One button serves two roles: the face colour of a plain fill and the foreground colour of a
    // hatch, so its label follows the kind.
    m_frontLabel->setText(kind == 2 ? QStringLiteral("前景色(&F)") : QStringLiteral("面色(&F)"));
    m_frontLabel->setVisible(kind == 1 || kind == 2);
    m_front->setVisible(kind == 1 || kind == 2);
    for (QWidget* w : {static_cast<QWidget*>(m_hatchLabel), static_cast<QWidget*>(m_hatch),
                       static_cast<QWidget*>(m_backLabel), static_cast<QWidget*>(m_back)})
        w->setVisible(kind == 2);
    m_gradient->setVisible(kind == 3);
    if (kind == 3)
        m_gradient->SetupScroll();
}

void CFigPaintPage::RedrawGradient()
{
    if (FillKind() != 3)
        return;
    m_gradient->Redraw();
}

// Accepts out-of-range values: a fillKind of 7 is clamped to 3, and a hatch outside 0..5 leaves
// the combo without a selection.
void CFigPaintPage::Load(const PaintStyle& paint)
{
    const QSignalBlocker b(m_hatch);
    m_kind[std::clamp(paint.fillKind, 0, 3)]->setChecked(true);
    m_hatch->setCurrentIndex(paint.hatch >= 0 && paint.hatch <= 5 ? paint.hatch : -1);
    m_front->SetColor(paint.color);
    m_back->SetColor(paint.patternColor);
    // A reference into the picker, so these assignments change its gradient directly. The whole
    // style is copied first and then the fractions are dropped toward zero: a rotation of 44.7
    // becomes 44, a shift of -2.5 becomes -2. Gather later hands back these whole numbers for a
    // gradient fill.
    PaintStyle& g = m_gradient->Gradient();
    g = paint;
    g.rotation = std::trunc(paint.rotation);
    g.shiftX = std::trunc(paint.shiftX);
    g.shiftY = std::trunc(paint.shiftY);
    if (!m_init)
        return;
    m_front->update();
    m_back->update();
    ShowKindControls();
    RedrawGradient();
}

// Fields of the kinds not chosen keep the caller's values; kind 0 changes fillKind alone.
void CFigPaintPage::Gather(PaintStyle& paint)
{
    if (!m_init)
        return;
    const int kind = FillKind();
    paint.fillKind = kind;
    if (kind == 1) {
        paint.color = m_front->Color();
    } else if (kind == 2) {
        // Without a selection the caller's hatch number stays, so an unlisted hatch survives a
        // round trip.
        if (m_hatch->currentIndex() >= 0)
            paint.hatch = m_hatch->currentIndex();
        paint.color = m_front->Color();
        paint.patternColor = m_back->Color();
    } else if (kind == 3) {
        // Copied field by field because the picker's style also holds the colours and hatch from
        // the last Load; assigning the whole struct would write those over the caller's.
        const PaintStyle& g = m_gradient->Gradient();
        paint.gradKind = g.gradKind;
        paint.rotation = g.rotation;
        paint.shiftX = g.shiftX;
        paint.shiftY = g.shiftY;
        paint.stopCount = g.stopCount;
        std::copy(std::begin(g.stopPos), std::end(g.stopPos), std::begin(paint.stopPos));
        std::copy(std::begin(g.stopColor), std::end(g.stopColor), std::begin(paint.stopColor));
        paint.gradFlags = g.gradFlags;
        paint.gradScale = g.gradScale;
        paint.gradDetail = g.gradDetail;
        paint.reserved1 = g.reserved1;
        paint.reserved2 = g.reserved2;
    }
}

bool CFigPaintPage::OpenDetail()
{
    return m_gradient->OpenDetail();
}

void CFigPaintPage::ResetGradient()
{
    m_gradient->Reset();
}

const PaintStyle& CFigPaintPage::Gradient() const
{
    return m_gradient->Gradient();
}

CGradientStyleGrid* CFigPaintPage::Grid() const
{
    return m_gradient->Grid();
}

CColorSampleStrip* CFigPaintPage::Samples() const
{
    return m_gradient->Samples();
}

QWidget* CFigPaintPage::Preview() const
{
    return m_gradient->Preview();
}

QPushButton* CFigPaintPage::DetailButton() const
{
    return m_gradient->DetailButton();
}

void CFigPaintPage::Apply()
{
    // While the sheet is loading, control changes reflect the records and must not be applied back
    // to the selection.
    if (!m_init || m_sheet->IsLoading())
        return;
    m_sheet->ApplyToSelection(0);
}
