// The first page of the art-text sheet ("アートテキスト"): the text (at most 64 bytes), the
// font, the size, bold and italic, and the direction of the characters on a curve.
#pragma once

#include "CTxPropertyPage.h"

#include "text/ArtTextSettings.h"

class CArtSheet;
class CFontNameComboBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class CArtTextPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 512; // dialog id (its help page)
    explicit CArtTextPage(CArtSheet* sheet);

    // The working settings to the controls.
    void LoadValues();
    // Measures the record's text with its font (extent, advances, descents).
    void Measure();

    QLineEdit* TextEdit() const { return m_edit; }
    CFontNameComboBox* FontCombo() const { return m_font; }
    QComboBox* SizeCombo() const { return m_size; }
    QCheckBox* BoldCheck() const { return m_bold; }
    QCheckBox* ItalicCheck() const { return m_italic; }
    QRadioButton* StandardRadio() const { return m_standard; }
    QRadioButton* UprightRadio() const { return m_upright; }
    QGroupBox* DirectionGroup() const { return m_direction; }

    int IsEditFocused() const override;
    // Leaving the page: an empty or out-of-range size keeps the page (false) with a message.
    bool CanLeave();

private:
    ArtTextSettings& S();
    void Commit();
    void OnTextChanged();
    void OnFontChosen(int index);
    void OnSizeText(const QString& text);
    void OnStyle();
    void OnDirection();

    CArtSheet* m_sheet;
    QLineEdit* m_edit = nullptr;
    CFontNameComboBox* m_font = nullptr;
    QComboBox* m_size = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QGroupBox* m_direction = nullptr;
    QRadioButton* m_standard = nullptr;
    QRadioButton* m_upright = nullptr;
    bool m_loading = false;
    QString m_typedText; // the text box as last seen, so that only new characters are told about
};
