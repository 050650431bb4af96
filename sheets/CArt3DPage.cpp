#include "CArt3DPage.h"

#include "CArtSheet.h"
#include "CColorButton.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CArt3DPage::CArt3DPage(CArtSheet* sheet)
    : CTxPropertyPage(QStringLiteral("３Ｄ描画")), m_sheet(sheet)
{
    auto* column = new QVBoxLayout(this);
    auto* onOff = new QGroupBox(QStringLiteral("3D表示(&T)"));
    auto* row = new QHBoxLayout(onOff);
    m_on = new QRadioButton(QStringLiteral("3D表示にする"));
    m_off = new QRadioButton(QStringLiteral("3D表示にしない"));
    row->addWidget(m_on);
    row->addWidget(m_off);
    column->addWidget(onOff);
    auto* box = new QGroupBox(QStringLiteral("設定"));
    auto* form = new QFormLayout(box);
    m_color = new CColorButton;
    form->addRow(QStringLiteral("側面色(&S)"), m_color);
    auto spin = [](double lo, double hi, const QString& unit) {
        auto* s = new QDoubleSpinBox;
        s->setRange(lo, hi);
        s->setDecimals(1);
        s->setSuffix(unit);
        return s;
    };
    m_x = spin(-70, 70, QStringLiteral(" 度"));
    m_y = spin(-70, 70, QStringLiteral(" 度"));
    m_depth = spin(10, 200, QStringLiteral(" mm"));
    form->addRow(QStringLiteral("Ｘ軸(&X)"), m_x);
    form->addRow(QStringLiteral("Ｙ軸(&Y)"), m_y);
    form->addRow(QStringLiteral("奥行き(&D)"), m_depth);
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"));
    form->addRow(QString(), m_reset);
    column->addWidget(box);
    column->addStretch(1);

    auto radio = [this] {
        if (m_loading)
            return;
        m_sheet->Settings().extrude = m_on->isChecked() ? 1 : 0;
        Enable();
        m_sheet->ApplyToSelection(0);
    };
    connect(m_on, &QRadioButton::clicked, this, radio);
    connect(m_off, &QRadioButton::clicked, this, radio);
    connect(m_color, &CColorButton::colorChosen, this, [this](COLORREF c) {
        if (m_loading)
            return;
        m_sheet->Settings().sideColor = c;
        m_sheet->ApplyToSelection(0);
    });
    auto value = [this](double* field, double v) {
        if (m_loading || *field == v)
            return;
        *field = v;
        m_sheet->ApplyToSelection(0);
    };
    connect(m_x, &QDoubleSpinBox::valueChanged, this,
            [this, value](double v) { value(&m_sheet->Settings().rotateX, v); });
    connect(m_y, &QDoubleSpinBox::valueChanged, this,
            [this, value](double v) { value(&m_sheet->Settings().rotateY, v); });
    connect(m_depth, &QDoubleSpinBox::valueChanged, this,
            [this, value](double v) { value(&m_sheet->Settings().depthMm, v); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
}

void CArt3DPage::LoadValues()
{
    const ArtTextSettings& s = m_sheet->Settings();
    m_loading = true;
    (s.extrude == 1 ? m_on : m_off)->setChecked(true);
    m_color->SetColor(s.sideColor);
    m_x->setValue(s.rotateX);
    m_y->setValue(s.rotateY);
    m_depth->setValue(s.depthMm);
    m_loading = false;
    Enable();
}

void CArt3DPage::Enable()
{
    const bool on = m_sheet->Settings().extrude == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_color, m_x, m_y, m_depth, m_reset})
        w->setEnabled(on);
}

void CArt3DPage::OnReset()
{
    ArtTextSettings& s = m_sheet->Settings();
    s.rotateX = 0.0;
    s.rotateY = 0.0;
    s.depthMm = 50.0;
    LoadValues();
    m_sheet->ApplyToSelection(0);
}

int CArt3DPage::IsEditFocused() const
{
    return m_x->hasFocus() || m_y->hasFocus() || m_depth->hasFocus() ? 1 : 0;
}
