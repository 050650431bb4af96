// Side panel of QR codes.
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewQrCode : public CSidePanelView {
public:
    explicit CViewQrCode(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("QRコード"), parent)
    { }
};
