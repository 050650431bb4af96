/*
 * Turns the chosen character fill into fields of the sheet's working settings and back. LoadValues
 * copies the settings to the radios, the colour buttons, the pattern list and the picker's own
 * gradient, with m_loading holding back Apply meanwhile. A choice by the user ends in Apply, which
 * has StoreValues write the fields of the chosen kind and then lets the sheet pass the settings on
 * to the selected text. The kind has no variable of its own: FillKind reads it from the radios,
 * and ShowKindControls shows the controls that belong to it.
 */
#include "CArtDecoPage.h"

#include "CArtSheet.h"
#include "CColorButton.h"
#include "CGradientPicker.h"
#include "CGradientStyleGrid.h"
#include "CPaintStyleComboBox.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

CArtDecoPage::CArtDecoPage(CArtSheet* sheet)
    : CTxPropertyPage(QStringLiteral("文字色")), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    setMinimumSize(290, 300);
    auto* group = new QGroupBox(QStringLiteral("塗り色(&M)"), this);
    group->setGeometry(4, 2, 282, 46);
    static const char* const kKinds[4] = {"透明", "色指定", "ﾊﾟﾀｰﾝ", "グラデーション"};
    auto* kinds = new QButtonGroup(this);
    // The radio's index is its button id and the fill kind stored in the record, so this order
    // must not change.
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
    // Row i is hatch style i: LoadValues and StoreValues use the row number directly as the style.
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

    m_gradient = new CGradientPicker(this);
    m_gradient->setObjectName(QStringLiteral("artGradientControls"));
    m_gradient->setGeometry(0, 50, 290, 250);
    // Red is in the low byte: 0x0080FF is red 255, green 128, blue 0.
    m_gradient->SetResetColors(0x00FFFF, 0x0080FF); // yellow to orange

    // idClicked comes from clicks and not from setChecked, so loading a text does not run this.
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
    // Every choice in the gradient controls (style, sample, detail, reset) applies.
    connect(m_gradient, &CGradientPicker::changed, this, [this] { Apply(); });
}

// Gives 0 when no radio is checked, the same as for the first kind.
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
    m_gradient->Grid()->Layout();
    ShowKindControls();
}

// A kind above 3 is shown as a gradient (7 becomes 3). A hatch style above 5 has no row, so the
// list shows no choice and StoreValues then leaves the record's style alone.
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
    // g refers to the picker's own gradient, so these lines change what is being edited and not
    // the record. It is marked as a gradient even when the text has a plain colour.
    PaintStyle& g = m_gradient->Gradient();
    s.GetGradient(g);
    g.fillKind = 3;
    // The page edits the rotation and the shifts as whole numbers.
    g.rotation = std::trunc(g.rotation);
    // trunc cuts towards zero: 12.7 becomes 12 and -12.7 becomes -12. The record keeps its
    // fraction until a gradient is stored.
    g.shiftX = std::trunc(g.shiftX);
    g.shiftY = std::trunc(g.shiftY);
    m_gradient->Reload(true, true);
    m_loading = false;
    ShowKindControls();
}

// Kind 0 writes nothing but the kind, so colours, pattern and gradient are still there when the
// user goes back to another kind.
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
        const PaintStyle& edited = m_gradient->Gradient();
        PaintStyle g;
        // Starting from the record's gradient is what preserves the fields not copied below.
        s.GetGradient(g);
        g.gradKind = edited.gradKind;
        g.rotation = edited.rotation;
        g.shiftX = edited.shiftX;
        g.shiftY = edited.shiftY;
        g.stopCount = edited.stopCount;
        // The count limits the copy to the size of the arrays. With two stops, entries 0 and 1 are
        // replaced and entries from 2 on stay as the record had them.
        const int count = std::clamp(edited.stopCount, 0, PaintStyle::kMaxStops);
        std::copy_n(edited.stopPos, count, g.stopPos);
        std::copy_n(edited.stopColor, count, g.stopColor);
        g.gradFlags = edited.gradFlags;
        g.gradScale = edited.gradScale;
        g.gradDetail = edited.gradDetail;
        g.reserved1 = edited.reserved1;
        g.reserved2 = edited.reserved2;
        s.SetGradient(g);
    }
}

// The same colour button serves kinds 1 and 2, so its label changes from text colour to face
// colour for a pattern.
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
    m_gradient->setVisible(kind == 3);
    if (kind == 3)
        m_gradient->SetupScroll();
}

void CArtDecoPage::RedrawGradient()
{
    if (FillKind() == 3)
        m_gradient->Redraw();
}

bool CArtDecoPage::OpenDetail()
{
    return m_gradient->OpenDetail();
}

// The radios are not touched: with a plain colour chosen, StoreValues goes on writing the colour
// and not the reset gradient.
void CArtDecoPage::OnReset()
{
    m_gradient->Reset();
}

void CArtDecoPage::Apply()
{
    if (m_loading)
        return;
    StoreValues(m_sheet->Settings());
    m_sheet->ApplyToSelection(0);
}
