// The stamp page of the stamp sheet: edits the sheet's working stamp record and shows the seal
// as it will look in a square preview. Every change is applied at once to the edited stamp.
#pragma once

#include "CTxPropertyPage.h"

#include <memory>
#include <string>

class CColorButton;
class CImeHelper;
class CStampPreview;
class CStampSheet;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QRadioButton;

class CStampDialog : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 633; // dialog id (its help page)
    // The text box holds at most this many bytes (CP932).
    static constexpr std::size_t kMaxTextBytes = 128;

    explicit CStampDialog(CStampSheet* sheet, QWidget* parent = nullptr);
    ~CStampDialog() override;

    // 1 while an existing stamp is edited (its size can be set), 0 for a new one.
    void SetExisting(bool existing) { m_existing = existing; }
    bool IsExisting() const { return m_existing; }

    // The controls into the record (text and face); 0 before the page was first shown.
    int StoreValues();
    // The record into the controls (nothing before the page was first shown).
    void Refresh();
    // Inverted colours exclude a transparent background: clears it and disables its box.
    // Answers whether the box is enabled.
    bool UpdateTransparentOption();

    // The size as the size box shows it: "14" for 140, "10.5" for 105.
    static QString SizeText(int size);
    // The size (1/10 pt) a typed text sets: 10..9990, else 0 (not taken).
    static int ParseSize(const QString& text);
    // A typed text as the record holds it: CR LF line ends, CP932, cut on a character boundary
    // to kMaxTextBytes.
    static std::string TypedText(const QString& typed);

    QPlainTextEdit* TextEdit() const { return m_text; }
    QComboBox* FaceCombo() const { return m_face; }
    QComboBox* SizeCombo() const { return m_size; }
    CColorButton* ColorButton() const { return m_color; }
    QRadioButton* DirectionRadio(int i) const { return m_direction[i]; }
    QRadioButton* ShapeRadio(int i) const { return m_shape[i]; }
    QCheckBox* BoldCheck() const { return m_bold; }
    QCheckBox* ItalicCheck() const { return m_italic; }
    QCheckBox* ThickFrameCheck() const { return m_thick; }
    QCheckBox* InvertedCheck() const { return m_inverted; }
    QCheckBox* TransparentCheck() const { return m_transparent; }
    CStampPreview* Preview() const { return m_preview; }
    CStampSheet* Sheet() const { return m_sheet; }

    // The input-method helper of the text box (null with Config/"Ime" 0).
    CImeHelper* Ime() const { return m_ime.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadControls();
    // Preview repainted, then the owner applies.
    void Apply();
    void NotifyOwner();
    bool Acting() const;
    void OnTextChanged();
    void OnFaceChanged();
    void OnSizeText(const QString& text);
    void SetStyleBit(int bit, bool on);

    CStampSheet* m_sheet;
    bool m_existing = false;
    bool m_initialised = false;
    bool m_loading = false;
    QString m_typedText; // the text box as last seen, so that only new characters are told about
    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_face = nullptr;
    QComboBox* m_size = nullptr;
    CColorButton* m_color = nullptr;
    QRadioButton* m_direction[2] = {};
    QRadioButton* m_shape[2] = {};
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_thick = nullptr;
    QCheckBox* m_inverted = nullptr;
    QCheckBox* m_transparent = nullptr;
    CStampPreview* m_preview = nullptr;
    std::unique_ptr<CImeHelper> m_ime;
};
