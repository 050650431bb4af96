// The data page of the QR sheet: the phone-book strings of a code typed by hand (name, reading,
// two telephone numbers, two e-mail addresses, memo). Every keystroke is applied. Below the
// edits a note says when the strings make no code (no telephone number) or more than the
// largest code the print may make holds, and how much that holds.
#pragma once

#include "CTxPropertyPage.h"

class CQrCodeSheet;
class QLabel;
class QLineEdit;

class CQrDataDialog : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 762; // dialog id (its help page)
    static constexpr int kEditCount = 7;

    explicit CQrDataDialog(CQrCodeSheet* sheet, QWidget* parent = nullptr);

    // The sheet's strings into the edits, enabled unless a bound or image frame is edited.
    void Refresh();
    // The edits into the sheet's strings; 0 before the page was first shown.
    int StoreValues();

    QLineEdit* Edit(int i) const { return m_edits[i]; }
    QLabel* Note() const { return m_note; }
    // The note for the strings typed and the settings shown (empty when there is nothing to
    // say, and for frames whose data is not typed here).
    void UpdateNote();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CQrCodeSheet* m_sheet;
    QLineEdit* m_edits[kEditCount] = {};
    QLabel* m_note = nullptr;
    bool m_initialised = false;
    bool m_loading = false;
    // The edits as last seen, so that only new characters are told about.
    QString m_typedTexts[kEditCount];
};
