// Side panel of texts: the 挿入 button, the text box (the text of the edited frame, or of the
// next text to insert) and the text sheet below it. Every change of the text box is applied to
// the edited frame at once. A frame bound to a field of the card records shows its field's
// value; its text cannot be typed and nothing can be inserted while it is edited.
#pragma once

#include "CSidePanelView.h"

#include <functional>
#include <memory>

class CBitmapButtonEx;
class CImeHelper;
class CTextSheet;
class CTxParts;
class QPlainTextEdit;

class CViewText : public CSidePanelView {
    Q_OBJECT
public:
    // The text box: left, top, height; its width is the sheet's tab control's.
    static constexpr int kEditTop = kTop + kButtonHeight + kGap; // 38
    static constexpr int kEditHeight = 8 * kGap;                 // 72

    explicit CViewText(QWidget* parent = nullptr);
    ~CViewText() override;

    // Inserts a new frame through the document: answers 0 when refused (the panel then deletes
    // the frame). The frame gives it.
    void SetInsertHandler(std::function<int(CTxParts*)> handler) { m_insert = std::move(handler); }

    CTextSheet* TextSheet() const { return m_sheet; }
    QPlainTextEdit* TextEdit() const { return m_edit; }
    CBitmapButtonEx* InsertButton() const { return m_insertButton; }

    // The panel's text (what the sheet stores into an unbound frame).
    QString GetPanelText() const;
    // The sheet's text goes into the text box (without applying it).
    void SetPanelText(const QString& text);
    // 挿入 and the text box are enabled unless a bound frame is edited.
    void EnableInsertButton();
    void EnableTextEdit();

    // 挿入: a new text frame from the sheet's values, sized to its text and inserted; the sheet
    // then edits it. Answers 1 when inserted.
    int OnInsert();

    int IsEditFocused() const override;
    void OnInitialUpdate() override;

protected:
    void LayoutForm() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTextChange();

    CTextSheet* m_sheet = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    CBitmapButtonEx* m_insertButton = nullptr;
    std::function<int(CTxParts*)> m_insert;
    std::unique_ptr<CImeHelper> m_ime; // while the text box has the focus
    bool m_settingText = false;
    QString m_typedText; // the text box as last seen, so that only new characters are told about
};
