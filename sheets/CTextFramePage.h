// The layout page of the text sheet: writing direction, alignment, the position of the lines,
// character and line spacing, and the conversions the frame applies to card-record fields.
// Which conversions are offered depends on the field the frame shows.
#pragma once

#include "CTxPropertyPage.h"

class CTextSheet;
class QButtonGroup;
class QCheckBox;
class QRadioButton;
class QSpinBox;

class CTextFramePage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 513; // dialog id (its help page)
    explicit CTextFramePage(CTextSheet* sheet, QWidget* parent = nullptr);

    // Enables the options for the sheet's field; with fallBack, a justified alignment that
    // automatic name placement forbids becomes left and is applied.
    void UpdateEnabling(bool fallBack = true);

    QRadioButton* DirectionRadio(int i) const { return m_direction[i]; }
    QRadioButton* AlignRadio(int i) const { return m_align[i]; }
    QRadioButton* LineRadio(int i) const { return m_line[i]; }
    QSpinBox* CharSpacing() const { return m_charSpacing; }
    QSpinBox* LineSpacing() const { return m_lineSpacing; }
    QCheckBox* NameAuto() const { return m_nameAuto; }
    QCheckBox* FullWidth() const { return m_fullWidth; }
    QCheckBox* KanjiDigits() const { return m_kanji; }
    QCheckBox* VerticalOnly() const { return m_verticalOnly; }
    QCheckBox* HouseNumbers() const { return m_house; }

private:
    QSpinBox* MakeSpacing(const QString& name);
    void OnNameAuto();
    void OnFullWidth();
    void OnKanji();

    CTextSheet* m_sheet;
    QButtonGroup* m_directionGroup = nullptr;
    QButtonGroup* m_alignGroup = nullptr;
    QButtonGroup* m_lineGroup = nullptr;
    QRadioButton* m_direction[2] = {};
    QRadioButton* m_align[4] = {};
    QRadioButton* m_line[3] = {};
    QSpinBox* m_charSpacing = nullptr;
    QSpinBox* m_lineSpacing = nullptr;
    QCheckBox* m_nameAuto = nullptr;
    QCheckBox* m_fullWidth = nullptr;
    QCheckBox* m_kanji = nullptr;
    QCheckBox* m_verticalOnly = nullptr;
    QCheckBox* m_house = nullptr;
};
