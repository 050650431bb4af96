// Switches the Japanese input method for a text field and puts the user's state back afterwards.
// A dialog or panel with Japanese text fields owns one helper: a field's focus-in asks for
// full-width hiragana (SetConversionMode(2, 1, field)) or closes the input method (SetOpen(0));
// its focus-out restores the state saved before the first switch; the owner's end restores what
// is still saved.
//
// The helper works through an input-method back end. On Linux no portable interface opens,
// closes or switches the input method of a running input-method framework, so the default back
// end does what Qt allows: "closed" becomes the Latin-only input hint of the field (the
// framework then offers plain Latin input), "open" removes it, and the conversion bits are kept
// with the field (clearing the native bit prefers Latin input); hiragana, katakana and full width
// cannot be forced and stay as the user's input method has them. Tests give a back end of their
// own.
#pragma once

#include "platform/WinTypes.h"

class QWidget;

// Conversion-mode bits.
constexpr DWORD IME_CMODE_NATIVE = 0x0001;
constexpr DWORD IME_CMODE_KATAKANA = 0x0002;
constexpr DWORD IME_CMODE_FULLSHAPE = 0x0008;
constexpr DWORD IME_CMODE_ROMAN = 0x0010;

class IImeBackend {
public:
    virtual ~IImeBackend() = default;
    // The input context of the window; null when the window has no handle or no context. Every
    // context obtained is released.
    virtual void* GetContext(QWidget* window) = 0;
    virtual void ReleaseContext(QWidget* window, void* context) = 0;
    virtual int GetOpenStatus(void* context) = 0;
    virtual bool SetOpenStatus(void* context, int open) = 0;
    virtual bool GetConversionStatus(void* context, DWORD& conversion, DWORD& sentence) = 0;
    virtual bool SetConversionStatus(void* context, DWORD conversion, DWORD sentence) = 0;
};

class CImeHelper {
public:
    // Every owner passes (itself, 1, 1).
    CImeHelper(QWidget* window, int saveNow, int reserved);
    ~CImeHelper();
    CImeHelper(const CImeHelper&) = delete;
    CImeHelper& operator=(const CImeHelper&) = delete;

    // Saves the window's state once; 0 when already saved or there is nothing to read.
    int SaveState();
    // Writes a saved state back through the helper's window and forgets it (also when it cannot
    // be written).
    void RestoreState();
    // Opens or closes the input method of the helper's window; saves nothing, answers 0.
    int SetOpen(int open);
    // kind 1 katakana, 2 hiragana, other kinds alphanumeric; fullWidth sets or clears the
    // full-shape bit. target: the field (null: the helper's window). Answers 1 when the mode is
    // in place.
    int SetConversionMode(int kind, int fullWidth, QWidget* target, int reserved);

    int IsSaved() const { return m_bSaved; }
    int GetSavedOpen() const { return m_nSavedOpen; }
    DWORD GetSavedConversion() const { return m_nSavedConversion; }
    DWORD GetSavedSentence() const { return m_nSavedSentence; }

    // The new conversion mode for a kind and the full-width flag from the current one.
    static DWORD ComputeConversion(DWORD current, int kind, int fullWidth);

    // The user's setting Config/Ime (default 1): text fields that switch the input method on for
    // Japanese input do so only while it is set; with 0 they leave the input method alone.
    static int IsImeEnabled();

    // The back end every helper uses (null: the built-in Qt back end).
    static void SetBackend(IImeBackend* backend);
    static IImeBackend* Backend();

private:
    QWidget* m_pWindow = nullptr;
    int m_nReserved = 0;
    int m_bSaveAtConstruction = 0;
    int m_bSaved = 0;
    int m_nSavedOpen = 0;
    DWORD m_nSavedConversion = 0;
    DWORD m_nSavedSentence = 0;
};
