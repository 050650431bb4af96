#include "CArtDecoPage.h"

#include "CArtSheet.h"
#include "CColorButton.h"
#include "CGradientDetailDialog.h"
#include "CGradientStyleGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CArtDecoPage::CArtDecoPage(CArtSheet* sheet)
    : CTxPropertyPage(QStringLiteral("文字色")), m_sheet(sheet)
{
    auto* column = new QVBoxLayout(this);
    auto* kinds = new QGroupBox(QStringLiteral("塗り色(&M)"));
    auto* row = new QHBoxLayout(kinds);
    m_colorRadio = new QRadioButton(QStringLiteral("色指定"));
    m_gradientRadio = new QRadioButton(QStringLiteral("グラデーション"));
    row->addWidget(m_colorRadio);
    row->addWidget(m_gradientRadio);
    column->addWidget(kinds);
    auto* colorRow = new QFormLayout;
    m_color = new CColorButton;
    colorRow->addRow(QStringLiteral("文字色(&F)"), m_color);
    column->addLayout(colorRow);
    m_grid = new CGradientStyleGrid;
    m_grid->setMinimumSize(260, 140);
    m_grid->SetGradient(&m_paint);
    column->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    m_detail = new QPushButton(QStringLiteral("詳細設定(&S)"));
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"));
    buttons->addWidget(m_detail);
    buttons->addWidget(m_reset);
    column->addLayout(buttons);
    column->addStretch(1);

    auto kind = [this] {
        if (m_loading)
            return;
        m_sheet->Settings().fillKind = m_gradientRadio->isChecked() ? 3 : 1;
        if (m_gradientRadio->isChecked())
            m_sheet->Settings().SetGradient(m_paint);
        ShowKind();
        m_sheet->ApplyToSelection(0);
    };
    connect(m_colorRadio, &QRadioButton::clicked, this, kind);
    connect(m_gradientRadio, &QRadioButton::clicked, this, kind);
    connect(m_color, &CColorButton::colorChosen, this, [this](COLORREF c) {
        if (m_loading)
            return;
        m_sheet->Settings().fillColor = c;
        m_sheet->ApplyToSelection(0);
    });
    connect(m_grid, &CGradientStyleGrid::styleChosen, this, [this] { ApplyGradient(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(m_detail, &QPushButton::clicked, this, [this] {
        CGradientDetailDialog dialog(this);
        dialog.SetGradient(m_paint);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const PaintStyle& g = dialog.Gradient();
        m_paint.gradKind = g.gradKind;
        m_paint.rotation = g.rotation;
        m_paint.shiftX = g.shiftX;
        m_paint.shiftY = g.shiftY;
        m_paint.stopCount = g.stopCount;
        for (int i = 0; i < PaintStyle::kMaxStops; ++i) {
            m_paint.stopPos[i] = g.stopPos[i];
            m_paint.stopColor[i] = g.stopColor[i];
        }
        ApplyGradient();
    });
}

void CArtDecoPage::LoadValues()
{
    const ArtTextSettings& s = m_sheet->Settings();
    m_loading = true;
    m_colorRadio->setAutoExclusive(false);
    m_gradientRadio->setAutoExclusive(false);
    m_colorRadio->setChecked(s.fillKind == 1 || s.fillKind == 2);
    m_gradientRadio->setChecked(s.fillKind == 3);
    m_colorRadio->setAutoExclusive(true);
    m_gradientRadio->setAutoExclusive(true);
    m_color->SetColor(s.fillColor);
    s.GetGradient(m_paint);
    m_paint.fillKind = 3;
    m_grid->ClearSelection();
    m_grid->FindCurrentCell();
    m_loading = false;
    ShowKind();
}

void CArtDecoPage::ShowKind()
{
    const int kind = m_sheet->Settings().fillKind;
    m_color->setEnabled(kind == 1 || kind == 2);
    m_grid->setEnabled(kind == 3);
    m_detail->setEnabled(kind == 3);
    m_reset->setEnabled(kind == 3);
    m_grid->update();
}

void CArtDecoPage::ApplyGradient()
{
    if (m_loading)
        return;
    m_sheet->Settings().SetGradient(m_paint);
    m_grid->ClearSelection();
    m_grid->FindCurrentCell();
    m_grid->update();
    m_sheet->ApplyToSelection(0);
}

void CArtDecoPage::OnReset()
{
    const ArtTextSettings defaults = DefaultArtTextSettings();
    defaults.GetGradient(m_paint);
    m_paint.fillKind = 3;
    ApplyGradient();
}
