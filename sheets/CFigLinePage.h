// The line page of the figure sheet: the outline's kind, colour and width, and the arrowheads
// (kind, ends, angle, length) of open outlines.
#pragma once

#include "CFigureSheet.h"
#include "CTxPropertyPage.h"

#include <QString>

class CColorButton;
class CLineStyleComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;

class CFigLinePage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 497; // dialog id (its help page)
    explicit CFigLinePage(CFigureSheet* sheet);

    // Values from the sheet's records (the controls follow once the page was shown).
    void Load(const CFigureSheet::Records& rec);
    // The controls into the records (only once the page was shown): texts clamped first.
    void Gather(CFigureSheet::Records& rec);
    void SetFigureType(int type);
    bool IsInitialised() const { return m_init; }
    // Whether arrowheads can be set for the figure type and the edited part.
    bool ArrowsAllowed() const;

    CColorButton* ColorButton() const { return m_color; }
    CLineStyleComboBox* KindCombo() const { return m_kind; }
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* AngleEdit() const { return m_angle; }
    QLineEdit* LengthEdit() const { return m_length; }
    QSlider* WidthSlider() const { return m_widthSlider; }
    QRadioButton* ArrowKindRadio(int i) const { return m_head[i]; }
    QRadioButton* PositionRadio(int i) const { return m_pos[i]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void Refresh();
    void UpdateEnabling();
    void SlidersFromTexts();
    void Apply();
    int Position() const;
    int HeadKind() const;

    CFigureSheet* m_sheet;
    CLineStyleComboBox* m_kind = nullptr;
    CColorButton* m_color = nullptr;
    QLineEdit* m_width = nullptr;
    QSlider* m_widthSlider = nullptr;
    QRadioButton* m_head[4] = {};
    QRadioButton* m_pos[4] = {};
    QLineEdit* m_angle = nullptr;
    QSlider* m_angleSlider = nullptr;
    QLineEdit* m_length = nullptr;
    QSlider* m_lengthSlider = nullptr;
    int m_lengthCode = 3;
    // The edit whose typed number is being applied (its text is left alone), and the last text
    // applied while typing.
    QLineEdit* m_typing = nullptr;
    QString m_typedText;
    int m_type = 0;
    bool m_init = false;
};
