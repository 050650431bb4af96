// The colour, pattern and background controls over one fill block of a frame's text style (the
// characters' fill or the shadow's), with the fields that carry them between the block and the
// controls. The colour goes into the block for a colour fill and for a pattern (on the shadow
// always); the pattern and the background only for a pattern fill.
#pragma once

#include "CTxPropertyPage.h"

#include "carddata/FrameTextStyle.h"

#include <QWidget>

class CColorButton;
class CPaintStyleComboBox;
class QLabel;

class CTextFillControls : public QWidget {
    Q_OBJECT
public:
    // block: the fill block edited; names: the object names' prefix; colourAlways: the colour
    // is written whatever the kind; patternText and backText: the labels of those rows.
    CTextFillControls(FrameTextFill FrameTextStyle::*block, const QString& names, bool colourAlways,
                      const QString& patternText, const QString& backText,
                      QWidget* parent = nullptr);

    // The fields of the colour, the pattern and the background.
    CTxPropertyPage::Field ColorField() const;
    CTxPropertyPage::Field PatternField() const;
    CTxPropertyPage::Field BackField() const;

    // Kind 1: the colour row under colourText; kind 2: all three rows, the colour row under
    // foreText; any other kind: none.
    void ShowKind(int kind, const QString& colourText, const QString& foreText);

    CColorButton* ColorButton() const { return m_color; }
    CColorButton* BackButton() const { return m_back; }
    CPaintStyleComboBox* PatternCombo() const { return m_pattern; }

signals:
    // The user chose a colour or a pattern.
    void changed();

private:
    static constexpr unsigned kAnyKind = ~0u;
    // A colour written into the blocks whose kind is in the mask (bit n: kind n).
    CTxPropertyPage::Field ColorFieldOf(CColorButton* button, COLORREF FrameTextFill::*member,
                                        unsigned kinds, COLORREF def) const;

    FrameTextFill FrameTextStyle::*m_block;
    bool m_colourAlways;
    QLabel* m_colorLabel = nullptr;
    QLabel* m_patternLabel = nullptr;
    QLabel* m_backLabel = nullptr;
    CColorButton* m_color = nullptr;
    CColorButton* m_back = nullptr;
    CPaintStyleComboBox* m_pattern = nullptr;
};
