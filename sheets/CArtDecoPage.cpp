#include "CArtDecoPage.h"

#include "CArtSheet.h"
#include "CColorButton.h"
#include "CColorSampleStrip.h"
#include "CGradientDetailDialog.h"
#include "CGradientPreview.h"
#include "CGradientStyleGrid.h"
#include "CPaintStyleComboBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

CArtDecoPage::CArtDecoPage(CArtSheet* sheet)
    : CTxPropertyPage(QStringLiteral("文字色")), m_sheet(sheet)
{
    setMinimumSize(290, 300);
    auto* group = new QGroupBox(QStringLiteral("塗り色(&M)"), this);
    group->setGeometry(4, 2, 282, 46);
    static const char* const kKinds[4] = {"透明", "色指定", "ﾊﾟﾀｰﾝ", "グラデーション"};
    auto* kinds = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_kind[i] = new QRadioButton(QString::fromUtf8(kKinds[i]), group);
        m_kind[i]->setObjectName(QStringLiteral("artFillKind%1").arg(i));
        kinds->addButton(m_kind[i], i);
    }
    // 透明 and ﾊﾟﾀｰﾝ are not offered; 色指定 takes 透明's place and グラデーション starts at the
    // group's centre. A part loaded with either still checks its (hidden) radio.
    m_kind[1]->setGeometry(10, 18, 120, 22);
    m_kind[3]->setGeometry(group->width() / 2, 18, 130, 22);
    m_kind[0]->hide();
    m_kind[2]->hide();

    m_frontLabel = new QLabel(QStringLiteral("文字色(&F)"), this);
    m_frontLabel->setGeometry(10, 58, 84, 20);
    m_front = new CColorButton(this);
    m_front->setObjectName(QStringLiteral("artFillColor"));
    m_front->setGeometry(98, 56, 60, 22);
    m_frontLabel->setBuddy(m_front);
    m_hatchLabel = new QLabel(QStringLiteral("パターン(&P)"), this);
    m_hatchLabel->setGeometry(10, 86, 84, 20);
    m_hatch = new CPaintStyleComboBox(this);
    m_hatch->setObjectName(QStringLiteral("artPattern"));
    for (int i = 0; i <= 5; ++i)
        m_hatch->AddItem(2 * 65536 + i);
    m_hatch->setCurrentIndex(-1);
    m_hatch->setGeometry(98, 84, 120, 22);
    m_hatchLabel->setBuddy(m_hatch);
    m_backLabel = new QLabel(QStringLiteral("背景色(&B)"), this);
    m_backLabel->setGeometry(10, 114, 84, 20);
    m_back = new CColorButton(this);
    m_back->setObjectName(QStringLiteral("artPatternBack"));
    m_back->setGeometry(98, 112, 60, 22);
    m_backLabel->setBuddy(m_back);

    m_gradientBox = new QWidget(this);
    m_gradientBox->setObjectName(QStringLiteral("artGradientControls"));
    m_gradientBox->setGeometry(0, 50, 290, 250);
    auto* styleLabel = new QLabel(QStringLiteral("スタイル"), m_gradientBox);
    styleLabel->setGeometry(8, 0, 100, 18);
    m_grid = new CGradientStyleGrid(m_gradientBox);
    m_grid->setObjectName(QStringLiteral("artStyleGrid"));
    // An area 11 units high, so that the last row can be scrolled to.
    m_grid->setGeometry(8, 18, 274, 90);
    m_grid->SetGradient(&m_g);
    auto* sampleLabel = new QLabel(QStringLiteral("カラーサンプル"), m_gradientBox);
    sampleLabel->setGeometry(8, 114, 120, 18);
    m_samples = new CColorSampleStrip(m_gradientBox);
    m_samples->setObjectName(QStringLiteral("artColorSamples"));
    m_samples->setGeometry(8, 132, 274, 52);
    m_samples->SetGradient(&m_g);
    m_detail = new QPushButton(QStringLiteral("詳細設定(&S)"), m_gradientBox);
    m_detail->setObjectName(QStringLiteral("artGradientDetail"));
    m_detail->setGeometry(8, 194, 96, 24);
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"), m_gradientBox);
    m_reset->setObjectName(QStringLiteral("artGradientReset"));
    m_reset->setGeometry(8, 222, 96, 24);
    auto* preview = new CGradientPreview(m_gradientBox);
    preview->setObjectName(QStringLiteral("artGradientPreview"));
    preview->setGeometry(112, 192, 170, 54);
    preview->SetGradient(&m_g);
    m_preview = preview;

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
        connect(b, &CColorButton::colorChosen, this, [this] { Apply(); });
    connect(m_grid, &CGradientStyleGrid::styleChosen, this, [this] {
        RedrawGradient();
        Apply();
    });
    connect(m_samples, &CColorSampleStrip::sampleChosen, this, [this] {
        RedrawGradient();
        Apply();
    });
    connect(m_detail, &QPushButton::clicked, this, [this] { OpenDetail(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
}

int CArtDecoPage::FillKind() const
{
    for (int i = 0; i < 4; ++i)
        if (m_kind[i]->isChecked())
            return i;
    return 0;
}

void CArtDecoPage::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    m_grid->Layout();
    ShowKindControls();
}

void CArtDecoPage::LoadValues()
{
    const ArtTextSettings& s = m_sheet->Settings();
    m_loading = true;
    m_kind[std::clamp(int(s.fillKind), 0, 3)]->setChecked(true);
    {
        const QSignalBlocker b(m_hatch);
        m_hatch->setCurrentIndex(s.hatchStyle <= 5 ? int(s.hatchStyle) : -1);
    }
    m_front->SetColor(s.fillColor);
    m_back->SetColor(s.hatchColor);
    s.GetGradient(m_g);
    m_g.fillKind = 3;
    // The page edits the rotation and the shifts as whole numbers.
    m_g.rotation = std::trunc(m_g.rotation);
    m_g.shiftX = std::trunc(m_g.shiftX);
    m_g.shiftY = std::trunc(m_g.shiftY);
    m_samples->ClearSelection();
    m_samples->Rebuild();
    m_samples->FindCurrentSample();
    m_grid->ClearSelection();
    m_grid->FindCurrentCell();
    m_loading = false;
    ShowKindControls();
    RedrawGradient();
}

void CArtDecoPage::StoreValues(ArtTextSettings& s) const
{
    const int kind = FillKind();
    s.fillKind = WORD(kind);
    if (kind == 1) {
        s.fillColor = m_front->Color();
    } else if (kind == 2) {
        if (m_hatch->currentIndex() >= 0)
            s.hatchStyle = WORD(m_hatch->currentIndex());
        s.fillColor = m_front->Color();
        s.hatchColor = m_back->Color();
    } else if (kind == 3) {
        // The raster and the stops after the count keep what the record holds.
        PaintStyle g;
        s.GetGradient(g);
        g.gradKind = m_g.gradKind;
        g.rotation = m_g.rotation;
        g.shiftX = m_g.shiftX;
        g.shiftY = m_g.shiftY;
        g.stopCount = m_g.stopCount;
        const int count = std::clamp(m_g.stopCount, 0, PaintStyle::kMaxStops);
        std::copy_n(m_g.stopPos, count, g.stopPos);
        std::copy_n(m_g.stopColor, count, g.stopColor);
        g.gradFlags = m_g.gradFlags;
        g.gradScale = m_g.gradScale;
        g.gradDetail = m_g.gradDetail;
        g.reserved1 = m_g.reserved1;
        g.reserved2 = m_g.reserved2;
        s.SetGradient(g);
    }
}

void CArtDecoPage::ShowKindControls()
{
    const int kind = FillKind();
    m_frontLabel->setText(kind == 2 ? QStringLiteral("面色(&F)") : QStringLiteral("文字色(&F)"));
    m_frontLabel->setVisible(kind == 1 || kind == 2);
    m_front->setVisible(kind == 1 || kind == 2);
    for (QWidget* w : {static_cast<QWidget*>(m_hatchLabel), static_cast<QWidget*>(m_hatch),
                       static_cast<QWidget*>(m_backLabel), static_cast<QWidget*>(m_back)})
        w->setVisible(kind == 2);
    m_backLabel->setText(QStringLiteral("ﾊﾟﾀｰﾝ色(&B)"));
    m_gradientBox->setVisible(kind == 3);
    if (kind == 3)
        m_grid->SetupScroll();
}

void CArtDecoPage::RedrawGradient()
{
    if (FillKind() != 3)
        return;
    m_grid->update();
    m_samples->Rebuild();
    m_preview->update();
}

bool CArtDecoPage::OpenDetail()
{
    CGradientDetailDialog dialog(this);
    dialog.SetGradient(m_g);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const PaintStyle& g = dialog.Gradient();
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

void CArtDecoPage::OnReset()
{
    m_g.gradKind = 0;
    m_g.rotation = m_g.shiftX = m_g.shiftY = 0.0;
    m_g.stopCount = 2;
    std::fill(std::begin(m_g.stopPos), std::end(m_g.stopPos), 0);
    std::fill(std::begin(m_g.stopColor), std::end(m_g.stopColor), COLORREF(0));
    m_g.stopPos[1] = 100;
    m_g.stopColor[0] = 0x00FFFF; // yellow
    m_g.stopColor[1] = 0x0080FF; // orange
    m_g.gradFlags = m_g.gradScale = m_g.gradDetail = m_g.reserved1 = m_g.reserved2 = 0;
    m_grid->ClearSelection();
    m_grid->FindCurrentCell();
    m_samples->ClearSelection();
    RedrawGradient();
    Apply();
}

void CArtDecoPage::Apply()
{
    if (m_loading)
        return;
    StoreValues(m_sheet->Settings());
    m_sheet->ApplyToSelection(0);
}
