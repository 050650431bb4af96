/*
 * Edits whether the art text has an outline, how wide it is and in what colour. Each control
 * writes its field straight into the sheet's working settings and then calls Apply, which passes
 * them to the selected text. The list and the number box are two views of the one width, so a
 * change in either also moves the other. m_loading is set while code fills the controls, so that
 * their signals are not taken for the user's.
 */
#include "CArtOtlPage.h"

#include "CArtSheet.h"
#include "CColorButton.h"
#include "platform/DialogHelp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

CArtOtlPage::CArtOtlPage(CArtSheet* sheet)
    : CTxPropertyPage(QStringLiteral("縁取り")), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* column = new QVBoxLayout(this);
    auto* onOff = new QGroupBox(QStringLiteral("縁取り(&O)"));
    auto* row = new QHBoxLayout(onOff);
    m_on = new QRadioButton(QStringLiteral("縁取りを付ける"));
    m_off = new QRadioButton(QStringLiteral("縁取りを付けない"));
    row->addWidget(m_on);
    row->addWidget(m_off);
    column->addWidget(onOff);
    auto* box = new QGroupBox(QStringLiteral("太さ・色"));
    auto* form = new QFormLayout(box);
    m_combo = new QComboBox;
    // The row number is the width in points for rows 0 to 5; row 6 stands for every width from 6
    // up.
    for (const char* t :
         {"極細", "1ポイント", "2ポイント", "3ポイント", "4ポイント", "5ポイント", "任意指定"})
        m_combo->addItem(QString::fromUtf8(t));
    form->addRow(QStringLiteral("太さ(&W)"), m_combo);
    m_width = new QSpinBox;
    m_width->setRange(0, 20);
    m_width->setSuffix(QStringLiteral(" pt"));
    form->addRow(QString(), m_width);
    m_color = new CColorButton;
    form->addRow(QStringLiteral("色(&C)"), m_color);
    column->addWidget(box);
    column->addStretch(1);

    // Switching the outline off changes the kind alone; width and colour stay in the record for
    // the next time it is switched on.
    auto radio = [this] {
        if (m_loading)
            return;
        m_sheet->Settings().outlineKind = m_on->isChecked() ? 1 : 0;
        Enable();
        Apply();
    };
    connect(m_on, &QRadioButton::clicked, this, radio);
    connect(m_off, &QRadioButton::clicked, this, radio);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (m_loading || index < 0 || index == m_sheet->Settings().outlineWidthPt)
            return;
        // 任意指定 (6) starts the width box at six points, which the box then changes.
        m_sheet->Settings().outlineWidthPt = WORD(index);
        // LoadValues brings the number box into line under m_loading, so its valueChanged does not
        // apply the same change a second time.
        LoadValues();
        Apply();
    });
    // Typing 12 moves the list to row 6, typing 3 to row 3. Enable is not called here, so the box
    // stays open when the value passes through a small number, as the 1 does on the way to 12.
    connect(m_width, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading)
            return;
        v = std::clamp(v, 0, 20);
        // An unchanged width stops here, as each Apply with a text selected saves an undo step.
        if (v == m_sheet->Settings().outlineWidthPt)
            return;
        m_sheet->Settings().outlineWidthPt = WORD(v);
        m_loading = true;
        m_combo->setCurrentIndex(std::min(v, 6));
        m_loading = false;
        Apply();
    });
    connect(m_color, &CColorButton::colorChosen, this, [this](COLORREF c) {
        if (m_loading)
            return;
        m_sheet->Settings().outlineColor = c;
        Apply();
    });
}

// Without an outline the list shows row 0 while the box still shows the stored width. Enable comes
// last because it looks at the list's row.
void CArtOtlPage::LoadValues()
{
    const ArtTextSettings& s = m_sheet->Settings();
    m_loading = true;
    (s.outlineKind == 1 ? m_on : m_off)->setChecked(true);
    m_width->setValue(s.outlineWidthPt);
    m_combo->setCurrentIndex(s.outlineKind != 1 ? 0 : std::min<int>(s.outlineWidthPt, 6));
    m_color->SetColor(s.outlineColor);
    m_loading = false;
    Enable();
}

void CArtOtlPage::Enable()
{
    const ArtTextSettings& s = m_sheet->Settings();
    const bool on = s.outlineKind == 1;
    m_combo->setEnabled(on);
    m_color->setEnabled(on);
    // The box is open for widths the list cannot name, or while the custom row is chosen.
    m_width->setEnabled(on && (s.outlineWidthPt > 5 || m_combo->currentIndex() == 6));
}

void CArtOtlPage::Apply()
{
    m_sheet->ApplyToSelection(0);
}

int CArtOtlPage::IsEditFocused() const
{
    return m_width->hasFocus() ? 1 : 0;
}
