/*
 * Builds the colour, pattern and background rows for one fill block and supplies the fields that
 * link them to a frame. The pointer to member m_block selects the block, so the same code serves
 * any FrameTextFill of FrameTextStyle. The setters check the kind stored in the frame, which must
 * therefore be up to date before they run. User choices leave through the changed signal, and
 * ShowKind decides which rows are visible.
 */
#include "CTextFillControls.h"

#include "CColorButton.h"
#include "CPaintStyleComboBox.h"
#include "CTextSheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

CTextFillControls::CTextFillControls(FrameTextFill FrameTextStyle::*block, const QString& names,
                                     bool colourAlways, const QString& patternText,
                                     const QString& backText, QWidget* parent)
    : QWidget(parent), m_block(block), m_colourAlways(colourAlways)
{
    m_colorLabel = new QLabel(this);
    m_color = new CColorButton(this);
    m_color->setObjectName(names + QStringLiteral("Color"));
    m_color->setFixedSize(m_color->sizeHint());
    m_patternLabel = new QLabel(patternText, this);
    m_pattern = new CPaintStyleComboBox(this);
    m_pattern->setObjectName(names + QStringLiteral("Pattern"));
    // The item index 0 to 5 is also the hatch number that PatternField stores, so the order of
    // insertion matters.
    for (int h = 0; h < 6; ++h)
        m_pattern->AddItem(2 * 65536 + h);
    m_backLabel = new QLabel(backText, this);
    m_back = new CColorButton(this);
    m_back->setObjectName(names + QStringLiteral("Back"));
    m_back->setFixedSize(m_back->sizeHint());
    m_colorLabel->setBuddy(m_color);
    m_patternLabel->setBuddy(m_pattern);
    m_backLabel->setBuddy(m_back);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_colorLabel, 0, 0);
    grid->addWidget(m_color, 0, 1);
    grid->addWidget(m_patternLabel, 1, 0);
    grid->addWidget(m_pattern, 1, 1);
    grid->addWidget(m_backLabel, 2, 0);
    grid->addWidget(m_back, 2, 1);
    grid->setColumnStretch(2, 1);

    for (CColorButton* b : {m_color, m_back})
        connect(b, &CColorButton::colorChosen, this, &CTextFillControls::changed);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so loading a frame
    // is not reported as a change.
    connect(m_pattern, &QComboBox::activated, this, &CTextFillControls::changed);
}

CTxPropertyPage::Field CTextFillControls::ColorFieldOf(CColorButton* button,
                                                       COLORREF FrameTextFill::*member,
                                                       unsigned kinds, COLORREF def) const
{
    // The lambdas capture copies of the member pointers and the button pointer instead of this.
    // The button must outlive the field.
    const auto block = m_block;
    return {[block, member](CTxParts* p) -> QVariant {
                const FrameTextStyle* s = CTextSheet::StyleOf(p);
                return s ? QVariant(uint((s->*block).*member)) : QVariant();
            },
            [block, member, kinds](CTxParts* p, const QVariant& v) {
                FrameTextStyle* s = CTextSheet::StyleOf(p);
                const int kind = s ? (s->*block).kind : -1;
                // Bit n of the mask admits kind n: with 0b110, kinds 1 and 2 pass and kind 3 does
                // not. kAnyKind is tested first and skips the check; otherwise the range test
                // keeps the shift within 0 to 31, outside which it would be undefined.
                if (s && (kinds == kAnyKind || (kind >= 0 && kind < 32 && (kinds >> kind) & 1)))
                    (s->*block).*member = COLORREF(v.toUInt());
            },
            [button](const QVariant& v) {
                // An invalid value blanks the button, and the getter below then returns an invalid
                // value too, so a colour the frames do not share is not presented as common.
                if (v.isValid())
                    button->SetColor(COLORREF(v.toUInt()));
                else
                    button->SetNoValue();
            },
            [button]() -> QVariant {
                return button->HasValue() ? QVariant(uint(button->Color())) : QVariant();
            },
            QVariant(uint(def))};
}

CTxPropertyPage::Field CTextFillControls::ColorField() const
{
    return ColorFieldOf(m_color, &FrameTextFill::color, m_colourAlways ? kAnyKind : 0b110, 0);
}

CTxPropertyPage::Field CTextFillControls::BackField() const
{
    return ColorFieldOf(m_back, &FrameTextFill::hatchBack, 0b100, 0xFFFFFF);
}

CTxPropertyPage::Field CTextFillControls::PatternField() const
{
    const auto block = m_block;
    CPaintStyleComboBox* combo = m_pattern;
    return {[block](CTxParts* p) -> QVariant {
                const FrameTextStyle* s = CTextSheet::StyleOf(p);
                return s ? QVariant(int((s->*block).hatch)) : QVariant();
            },
            [block](CTxParts* p, const QVariant& v) {
                FrameTextStyle* s = CTextSheet::StyleOf(p);
                if (s && (s->*block).kind == 2)
                    (s->*block).hatch = v.toInt();
            },
            [combo](const QVariant& v) {
                // setCurrentIndex would emit currentIndexChanged; the blocker keeps loading
                // silent. An invalid value selects index -1, which the getter reports as no value.
                const QSignalBlocker block(combo);
                combo->setCurrentIndex(v.isValid() ? std::clamp(v.toInt(), 0, 5) : -1);
            },
            [combo]() -> QVariant {
                return combo->currentIndex() >= 0 ? QVariant(combo->currentIndex()) : QVariant();
            },
            QVariant(0)};
}

void CTextFillControls::ShowKind(int kind, const QString& colourText, const QString& foreText)
{
    // Any kind other than 1 or 2, a gradient for instance, hides all three rows.
    const bool colour = kind == 1, pattern = kind == 2;
    m_colorLabel->setText(pattern ? foreText : colourText);
    m_colorLabel->setVisible(colour || pattern);
    m_color->setVisible(colour || pattern);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_patternLabel, m_pattern, m_backLabel, m_back})
        w->setVisible(pattern);
}
