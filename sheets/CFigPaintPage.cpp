#include "CFigPaintPage.h"

#include "CColorButton.h"
#include "CColorSampleStrip.h"
#include "CFigureSheet.h"
#include "CGradientDetailDialog.h"
#include "CGradientStyleGrid.h"
#include "CPaintStyleComboBox.h"
#include "GradientStyles.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cmath>
#include <functional>

namespace {

// The preview: a white frame holding the page's gradient.
class GradientPreview : public QWidget {
public:
    GradientPreview(QWidget* parent, const PaintStyle* g) : QWidget(parent), m_g(g) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const QRect inner = rect().adjusted(1, 1, -1, -1);
        p.fillRect(inner, Qt::white);
        gradstyles::DrawGradient(p, inner.adjusted(2, 2, -2, -2), *m_g, 42, true);
    }

private:
    const PaintStyle* m_g;
};

} // namespace

CFigPaintPage::CFigPaintPage(CFigureSheet* sheet)
    : CTxPropertyPage(QStringLiteral("塗り色")), m_sheet(sheet)
{
    setMinimumSize(290, 270);
    static const char* const kKinds[4] = {"透明", "色指定", "ﾊﾟﾀｰﾝ", "グラデーション"};
    static const int kX[4] = {6, 62, 0, 130};
    auto* kinds = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_kind[i] = new QRadioButton(QString::fromUtf8(kKinds[i]), this);
        m_kind[i]->setObjectName(QStringLiteral("fillKind%1").arg(i));
        m_kind[i]->setGeometry(kX[i], 4, i == 3 ? 130 : 64, 22);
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
    for (int i = 0; i <= 5; ++i)
        m_hatch->AddItem(2 * 65536 + i);
    m_hatch->setGeometry(90, 62, 120, 22);
    m_backLabel = new QLabel(QStringLiteral("背景色(&B)"), this);
    m_backLabel->setGeometry(6, 92, 80, 20);
    m_back = new CColorButton(this);
    m_back->setObjectName(QStringLiteral("backColor"));
    m_back->setGeometry(90, 90, 60, 22);

    m_gradientBox = new QWidget(this);
    m_gradientBox->setObjectName(QStringLiteral("gradientControls"));
    m_gradientBox->setGeometry(0, 28, 290, 242);
    auto* styleLabel = new QLabel(QStringLiteral("スタイル"), m_gradientBox);
    styleLabel->setGeometry(6, 0, 100, 18);
    m_grid = new CGradientStyleGrid(m_gradientBox);
    m_grid->setObjectName(QStringLiteral("styleGrid"));
    // A grid area 11 units high, so that the last row can be scrolled to.
    m_grid->setGeometry(6, 18, 276, 90);
    m_grid->SetGradient(&m_g);
    auto* sampleLabel = new QLabel(QStringLiteral("カラーサンプル"), m_gradientBox);
    sampleLabel->setGeometry(6, 116, 120, 18);
    m_samples = new CColorSampleStrip(m_gradientBox);
    m_samples->setObjectName(QStringLiteral("colorSamples"));
    m_samples->setGeometry(6, 134, 276, 52);
    m_samples->SetGradient(&m_g);
    m_detail = new QPushButton(QStringLiteral("詳細設定(&S)"), m_gradientBox);
    m_detail->setObjectName(QStringLiteral("gradientDetail"));
    m_detail->setGeometry(6, 194, 90, 24);
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"), m_gradientBox);
    m_reset->setObjectName(QStringLiteral("gradientReset"));
    m_reset->setGeometry(6, 222, 90, 20);
    m_preview = new GradientPreview(m_gradientBox, &m_g);
    m_preview->setObjectName(QStringLiteral("gradientPreview"));
    m_preview->setGeometry(110, 192, 172, 50);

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
    connect(m_grid, &CGradientStyleGrid::styleChosen, this, [this] {
        RedrawGradient();
        Apply();
    });
    connect(m_samples, &CColorSampleStrip::sampleChosen, this, [this] {
        RedrawGradient();
        Apply();
    });
    connect(m_detail, &QPushButton::clicked, this, [this] { OpenDetail(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetGradient(); });
}

int CFigPaintPage::FillKind() const
{
    for (int i = 0; i < 4; ++i)
        if (m_kind[i]->isChecked())
            return i;
    return 0;
}

void CFigPaintPage::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    if (m_init) {
        ShowKindControls();
        return;
    }
    m_samples->ClearSelection();
    m_samples->Rebuild();
    m_samples->FindCurrentSample();
    m_grid->ClearSelection();
    m_grid->FindCurrentCell();
    m_grid->Layout();
    RedrawGradient();
    ShowKindControls();
    m_init = true;
}

void CFigPaintPage::ShowKindControls()
{
    const int kind = FillKind();
    m_frontLabel->setText(kind == 2 ? QStringLiteral("前景色(&F)") : QStringLiteral("面色(&F)"));
    m_frontLabel->setVisible(kind == 1 || kind == 2);
    m_front->setVisible(kind == 1 || kind == 2);
    for (QWidget* w : {static_cast<QWidget*>(m_hatchLabel), static_cast<QWidget*>(m_hatch),
                       static_cast<QWidget*>(m_backLabel), static_cast<QWidget*>(m_back)})
        w->setVisible(kind == 2);
    m_gradientBox->setVisible(kind == 3);
    if (kind == 3)
        m_grid->SetupScroll();
}

void CFigPaintPage::RedrawGradient()
{
    if (FillKind() != 3)
        return;
    m_grid->update();
    m_samples->Rebuild();
    m_preview->update();
}

void CFigPaintPage::Load(const PaintStyle& paint)
{
    const QSignalBlocker b(m_hatch);
    m_kind[std::clamp(paint.fillKind, 0, 3)]->setChecked(true);
    m_hatch->setCurrentIndex(paint.hatch >= 0 && paint.hatch <= 5 ? paint.hatch : -1);
    m_front->SetColor(paint.color);
    m_back->SetColor(paint.patternColor);
    m_g = paint;
    m_g.rotation = std::trunc(paint.rotation);
    m_g.shiftX = std::trunc(paint.shiftX);
    m_g.shiftY = std::trunc(paint.shiftY);
    if (!m_init)
        return;
    m_front->update();
    m_back->update();
    ShowKindControls();
    RedrawGradient();
}

void CFigPaintPage::Gather(PaintStyle& paint)
{
    if (!m_init)
        return;
    const int kind = FillKind();
    paint.fillKind = kind;
    if (kind == 1) {
        paint.color = m_front->Color();
    } else if (kind == 2) {
        if (m_hatch->currentIndex() >= 0)
            paint.hatch = m_hatch->currentIndex();
        paint.color = m_front->Color();
        paint.patternColor = m_back->Color();
    } else if (kind == 3) {
        paint.gradKind = m_g.gradKind;
        paint.rotation = m_g.rotation;
        paint.shiftX = m_g.shiftX;
        paint.shiftY = m_g.shiftY;
        paint.stopCount = m_g.stopCount;
        std::copy(std::begin(m_g.stopPos), std::end(m_g.stopPos), std::begin(paint.stopPos));
        std::copy(std::begin(m_g.stopColor), std::end(m_g.stopColor), std::begin(paint.stopColor));
        paint.gradFlags = m_g.gradFlags;
        paint.gradScale = m_g.gradScale;
        paint.gradDetail = m_g.gradDetail;
        paint.reserved1 = m_g.reserved1;
        paint.reserved2 = m_g.reserved2;
    }
}

bool CFigPaintPage::OpenDetail()
{
    CGradientDetailDialog dlg(nullptr);
    dlg.SetGradient(m_g);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const PaintStyle& g = dlg.Gradient();
    if (g.gradKind >= 0)
        m_g.gradKind = g.gradKind;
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
    RedrawGradient();
    Apply();
    return true;
}

void CFigPaintPage::ResetGradient()
{
    m_g.gradKind = 0;
    m_g.rotation = m_g.shiftX = m_g.shiftY = 0;
    m_g.stopCount = 2;
    for (int i = 0; i < PaintStyle::kMaxStops; ++i) {
        m_g.stopPos[i] = 0;
        m_g.stopColor[i] = 0;
    }
    m_g.stopPos[1] = 100;
    m_g.stopColor[0] = 0xFFFFFF;
    m_g.stopColor[1] = 0x0080FF;
    m_g.gradFlags = m_g.gradScale = m_g.gradDetail = m_g.reserved1 = m_g.reserved2 = 0;
    m_grid->ClearSelection();
    m_grid->FindCurrentCell();
    m_samples->ClearSelection();
    RedrawGradient();
    Apply();
}

void CFigPaintPage::Apply()
{
    if (!m_init || m_sheet->IsLoading())
        return;
    m_sheet->ApplyToSelection(0);
}
