// Side panel of QR codes: 挿入 above the QR sheet. 挿入 makes a new phone-book QR code from the
// sheet's values; it is disabled while a bound phone-book code or an image frame is edited.
#pragma once

#include "CSidePanelView.h"

class CBitmapButtonEx;
class CQrCodeSheet;

class CViewQrCode : public CSidePanelView {
    Q_OBJECT
public:
    explicit CViewQrCode(QWidget* parent = nullptr);

    CQrCodeSheet* QrSheet() const { return m_sheet; }
    CBitmapButtonEx* InsertButton() const { return m_insert; }
    void OnInitialUpdate() override;
    // 挿入: 1 when a code was inserted.
    int OnInsert();
    void UpdateInsertButton();

private:
    CQrCodeSheet* m_sheet = nullptr;
    CBitmapButtonEx* m_insert = nullptr;
    bool m_ready = false;
};
