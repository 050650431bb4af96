// Property sheet of the QR-code panel: phone-book QR frames (field 15) and image frames. The
// data page holds the phone-book strings typed by hand, the settings page the form of the text
// and the code's size. With nothing edited the values are those of the next code inserted.
#pragma once

#include "CTxPropertySheet.h"

#include "carddata/QrSettings.h"
#include "model/BlockEffectStyle.h"

#include <string>

class CBlockEffectPage;
class CQrDataDialog;
class CQrPropertyDialog;
class CTxFrameParts;

class CQrCodeSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    static constexpr int kStringCount = 10;
    static constexpr int kShownStrings = 7;
    enum { kDataPage = 0, kSettingsPage = 1, kEffectPage = 2 };

    explicit CQrCodeSheet(QWidget* parent = nullptr);
    ~CQrCodeSheet() override;

    CQrDataDialog* DataPage() const { return m_data; }
    CQrPropertyDialog* SettingsPage() const { return m_settings; }
    CBlockEffectPage* EffectPage() const { return m_effectPage; }
    QrSettings& Settings() { return m_qr; }
    const QrSettings& Settings() const { return m_qr; }
    // The settings as the pages show them: the settings page's working copy once it was shown.
    QrSettings ShownSettings() const;
    std::string& String(int i) { return m_strings[i]; }
    const std::string& String(int i) const { return m_strings[i]; }
    const BlockEffectStyle& BlockEffect() const { return m_effect; }
    int CutAsCircle() const { return m_circle; }
    CTxFrameParts* EditedFrame() const { return m_frame; }
    bool IsBoundPhoneBook() const { return m_boundPhoneBook; }
    bool IsImageFrame() const { return m_imageFrame; }
    // 挿入 is offered unless a bound phone-book frame or an image frame is edited.
    bool CanInsert() const { return !m_boundPhoneBook && !m_imageFrame; }

    // Strings empty; MECARD form, preset 小 with level M, margin 4, auto-grow on; no effect.
    void ResetDefaults();
    // A new phone-book frame from the data and settings pages (whichever page is shown).
    void StoreForInsert(CTxFrameParts* frame);

    void OnInitDialog() override;
    // Writes only what the shown kind of frame edits: the block effect of an image frame, else
    // the phone-book data and the settings.
    void StoreToParts(CTxParts* part) override;
    void LoadFromParts(CTxParts* part) override;
    void LoadBlockEffect(CTxFrameParts* frame);
    void OnSelectionChanged(CTxParts* part) override;
    void ApplyToSelection(int code) override;
    // -1 nothing edited, 1 phone-book frame, 2 image frame, 0 another part.
    int GetStateCode() override;

signals:
    // The edited frame changed (the panel updates 挿入).
    void selectionHandled();

protected:
    bool Accepts(CTxParts* part) const override;

private:
    void StorePhoneBook(CTxFrameParts* frame);

    CQrDataDialog* m_data = nullptr;
    CQrPropertyDialog* m_settings = nullptr;
    CBlockEffectPage* m_effectPage = nullptr;
    int m_head = 0;
    std::string m_strings[kStringCount];
    QrSettings m_qr;
    BlockEffectStyle m_effect;
    int m_circle = 0;
    CTxFrameParts* m_frame = nullptr;
    bool m_boundPhoneBook = false;
    bool m_imageFrame = false;
    int m_pageToShow = -1;
};
