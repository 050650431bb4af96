// The characters page of the text sheet: size mode and size, the Japanese and the alphanumeric
// face with bold and italic, and underline (always on both faces).
#pragma once

#include "CTxPropertyPage.h"

#include <QVariant>

class CFontNameComboBox;
class CTextSheet;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

class CTextStylePage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 511; // dialog id (its help page)
    explicit CTextStylePage(CTextSheet* sheet, QWidget* parent = nullptr);

    // Size text of a size in 1/10 pt: "14" for 140, "10.5" for 105.
    static QString SizeText(int size);
    // The size of a text in 1/10 pt (truncated), -1 when it is empty, no number, or outside
    // 1..999 pt.
    static int ParseSize(const QString& text);

    // Sets both face values (the defaults are read again each time they are set).
    void SetFaces(const QByteArray& face);
    // Enabling of the size controls and of the alphanumeric style boxes.
    void UpdateEnabling();

    QRadioButton* ModeRadio(int mode) const { return m_mode[mode]; }
    QLineEdit* SizeEdit() const { return m_sizeEdit; }
    QListWidget* SizeList() const { return m_sizeList; }
    QCheckBox* Underline() const { return m_underline; }
    QCheckBox* Bold1() const { return m_bold1; }
    QCheckBox* Italic1() const { return m_italic1; }
    QCheckBox* Bold2() const { return m_bold2; }
    QCheckBox* Italic2() const { return m_italic2; }
    CFontNameComboBox* Face1Combo() const { return m_face1Combo; }
    CFontNameComboBox* Face2Combo() const { return m_face2Combo; }

    // The handlers of the controls (what a user's change does).
    void OnModeChosen();
    void OnSizeTyped();
    void OnSizeListChosen(int row);
    void OnFace1Chosen(int index);
    void OnFace2Chosen(int index);

private:
    void AddBitField(QCheckBox* box, int bit, int which);
    void FollowSizeText();
    void ShowFace1();
    void ShowFace2();
    int Mode() const;
    bool SameFace() const { return m_same.isValid() && m_same.toInt() != 0; }

    CTextSheet* m_sheet;
    QButtonGroup* m_modeGroup = nullptr;
    QRadioButton* m_mode[3] = {};
    QLineEdit* m_sizeEdit = nullptr;
    QListWidget* m_sizeList = nullptr;
    QCheckBox* m_underline = nullptr;
    QCheckBox* m_bold1 = nullptr;
    QCheckBox* m_italic1 = nullptr;
    QCheckBox* m_bold2 = nullptr;
    QCheckBox* m_italic2 = nullptr;
    CFontNameComboBox* m_face1Combo = nullptr;
    CFontNameComboBox* m_face2Combo = nullptr;
    // The page's values of the faces (CP932 bytes) and of the same-face flag; invalid: the
    // edited frames differ.
    QVariant m_face1;
    QVariant m_face2;
    QVariant m_same;
};
