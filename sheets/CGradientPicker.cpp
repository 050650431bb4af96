/*
 * Lets the user choose a gradient by style cell, colour sample or detail dialog, and reports each
 * choice as a mask of the parts it set. Grid, sample strip and preview all work on the address of
 * the one m_g, so they are refreshed through Redraw rather than handed new values. Init and Reload
 * mark what matches a loaded gradient and do not emit changed() themselves, while Reset and an
 * accepted OpenDetail alter m_g, refresh the children and then emit.
 */
#include "CGradientPicker.h"

#include "CColorSampleStrip.h"
#include "CGradientDetailDialog.h"
#include "CGradientStyleGrid.h"
#include "GradientStyles.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

// The preview: a white frame holding the gradient.
class GradientPreview : public QWidget {
public:
    GradientPreview(QWidget* parent, const PaintStyle* g) : QWidget(parent), m_g(g) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // The gradient starts three pixels in: one for the frame and two of white around it.
        const QRect inner = rect().adjusted(1, 1, -1, -1);
        p.fillRect(inner, Qt::white);
        gradstyles::DrawGradient(p, inner.adjusted(2, 2, -2, -2), *m_g, 42, true);
    }

private:
    const PaintStyle* m_g;
};

} // namespace

CGradientPicker::CGradientPicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gradientControls"));
    setMinimumSize(240, 242);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resize(290, 242);
    m_styleLabel = new QLabel(QStringLiteral("スタイル"), this);
    m_grid = new CGradientStyleGrid(this);
    m_grid->setObjectName(QStringLiteral("styleGrid"));
    m_grid->SetGradient(&m_g);
    m_sampleLabel = new QLabel(QStringLiteral("カラーサンプル"), this);
    m_samples = new CColorSampleStrip(this);
    m_samples->setObjectName(QStringLiteral("colorSamples"));
    m_samples->SetGradient(&m_g);
    m_detail = new QPushButton(QStringLiteral("詳細設定(&S)"), this);
    m_detail->setObjectName(QStringLiteral("gradientDetail"));
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"), this);
    m_reset->setObjectName(QStringLiteral("gradientReset"));
    m_preview = new GradientPreview(this, &m_g);
    m_preview->setObjectName(QStringLiteral("gradientPreview"));

    LayoutChildren();

    // The handler does not write m_g; it repaints and reports the whole style group, whether or
    // not each part differs from before.
    connect(m_grid, &CGradientStyleGrid::styleChosen, this, [this] {
        Redraw();
        emit changed(kStyle);
    });
    connect(m_samples, &CColorSampleStrip::sampleChosen, this, [this] {
        Redraw();
        emit changed(kStops);
    });
    connect(m_detail, &QPushButton::clicked, this, [this] { OpenDetail(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { Reset(); });
}

QSize CGradientPicker::sizeHint() const
{
    return QSize(290, 242);
}

void CGradientPicker::resizeEvent(QResizeEvent*)
{
    LayoutChildren();
}

// Grid, samples and preview share a right margin of 8: at width 290 they all end at 282.
void CGradientPicker::LayoutChildren()
{
    const int w = width();
    m_styleLabel->setGeometry(6, 0, 100, 18);
    // A grid area 11 units high, so that the last row can be scrolled to.
    m_grid->setGeometry(6, 18, w - 14, 90);
    m_sampleLabel->setGeometry(6, 116, 120, 18);
    m_samples->setGeometry(6, 134, w - 14, 52);
    m_detail->setGeometry(6, 194, 90, 24);
    m_reset->setGeometry(6, 222, 90, 20);
    m_preview->setGeometry(110, 192, w - 118, 50);
}

// Only remembered here; the gradient takes these colours at the next Reset.
void CGradientPicker::SetResetColors(COLORREF first, COLORREF last)
{
    m_reset0 = first;
    m_reset1 = last;
}

void CGradientPicker::UseTextLayout()
{
    m_grid->UseTextLayout();
}

void CGradientPicker::Init()
{
    m_grid->Layout();
    Reload(true, true);
}

// Both selections are cleared first, so a part that is not known shows no mark left from the
// previous gradient.
void CGradientPicker::Reload(bool styleKnown, bool stopsKnown)
{
    m_samples->ClearSelection();
    m_samples->Rebuild();
    if (stopsKnown)
        m_samples->FindCurrentSample();
    m_grid->ClearSelection();
    if (styleKnown)
        m_grid->FindCurrentCell();
    Redraw();
}

void CGradientPicker::Redraw()
{
    m_grid->update();
    m_samples->Rebuild();
    m_preview->update();
}

void CGradientPicker::SetupScroll()
{
    m_grid->SetupScroll();
}

// Returns a Part mask: a new rotation and one moved stop give 2 | 32 = 34. raster belongs to no
// part and is not compared.
int CGradientPicker::Differences(const PaintStyle& a, const PaintStyle& b)
{
    int parts = 0;
    if (a.gradKind != b.gradKind)
        parts |= kKind;
    if (a.rotation != b.rotation)
        parts |= kRotation;
    if (a.shiftX != b.shiftX)
        parts |= kShiftX;
    if (a.shiftY != b.shiftY)
        parts |= kShiftY;
    if (a.gradFlags != b.gradFlags || a.gradScale != b.gradScale || a.gradDetail != b.gradDetail ||
        a.reserved1 != b.reserved1 || a.reserved2 != b.reserved2)
        parts |= kParameters;
    // The clamp keeps a bad count from reading past the arrays. With unequal counts the loop is
    // skipped, and entries beyond the count are ignored.
    const int n = std::clamp(a.stopCount, 0, PaintStyle::kMaxStops);
    bool stops = a.stopCount != b.stopCount;
    for (int i = 0; i < n && !stops; ++i)
        stops = a.stopPos[i] != b.stopPos[i] || a.stopColor[i] != b.stopColor[i];
    if (stops)
        parts |= kStops;
    return parts;
}

// The dialog works on its own copy, so Cancel leaves m_g as it was.
bool CGradientPicker::OpenDetail()
{
    CGradientDetailDialog dlg(this);
    dlg.SetGradient(m_g);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const PaintStyle before = m_g;
    const PaintStyle& g = dlg.Gradient();
    // A negative kind, rotation, shift or stop count leaves the picker's own value in place.
    if (g.gradKind >= 0)
        m_g.gradKind = g.gradKind;
    // Whole numbers only: a rotation of 30.5 becomes 30 on OK even if untouched, and is then
    // reported as changed.
    if (g.rotation >= 0)
        m_g.rotation = std::trunc(g.rotation);
    if (g.shiftX >= 0)
        m_g.shiftX = std::trunc(g.shiftX);
    if (g.shiftY >= 0)
        m_g.shiftY = std::trunc(g.shiftY);
    m_g.gradFlags = g.gradFlags;
    m_g.gradScale = g.gradScale;
    m_g.gradDetail = g.gradDetail;
    m_g.reserved1 = g.reserved1;
    m_g.reserved2 = g.reserved2;
    if (g.stopCount >= 0) {
        m_g.stopCount = g.stopCount;
        std::copy(std::begin(g.stopPos), std::end(g.stopPos), std::begin(m_g.stopPos));
        std::copy(std::begin(g.stopColor), std::end(g.stopColor), std::begin(m_g.stopColor));
    }
    m_grid->ClearSelection();
    m_grid->FindCurrentCell();
    Redraw();
    // The mask is 0 when OK was pressed and nothing differs; the signal is still sent.
    emit changed(Differences(before, m_g));
    return true;
}

// Clears every stop entry before setting the two in use, at 0 and 100, so nothing of the old stops
// remains. Reports kAll without comparing.
void CGradientPicker::Reset()
{
    m_g.gradKind = 0;
    m_g.rotation = m_g.shiftX = m_g.shiftY = 0;
    m_g.stopCount = 2;
    for (int i = 0; i < PaintStyle::kMaxStops; ++i) {
        m_g.stopPos[i] = 0;
        m_g.stopColor[i] = 0;
    }
    m_g.stopPos[1] = 100;
    m_g.stopColor[0] = m_reset0;
    m_g.stopColor[1] = m_reset1;
    m_g.gradFlags = m_g.gradScale = m_g.gradDetail = m_g.reserved1 = m_g.reserved2 = 0;
    m_grid->ClearSelection();
    m_grid->FindCurrentCell();
    m_samples->ClearSelection();
    Redraw();
    emit changed(kAll);
}
