// The line page of the figure sheet: the outline's kind and colour of lines and figures.
#pragma once

#include "CTxPropertyPage.h"

class CColorButton;
class CLineStyleComboBox;

class CFigureLinePage : public CTxPropertyPage {
    Q_OBJECT
public:
    explicit CFigureLinePage(QWidget* parent = nullptr);

    CColorButton* ColorButton() const { return m_color; }
    CLineStyleComboBox* KindCombo() const { return m_kind; }

private:
    CColorButton* m_color = nullptr;
    CLineStyleComboBox* m_kind = nullptr;
};
