// The checks a text passes before it is drawn as a barcode, a customer barcode or a QR code, and
// the acceptance rule of flow-in frames and numbering parts: trimming, the lengths each
// symbology holds and the cut of the typed check digit. Texts are CP932 bytes.
#pragma once

#include "graphics/CObject.h"

#include <string>

class CBarcodeCheckSub : public CObject {
    QUORVI_DECLARE_DYNCREATE(CBarcodeCheckSub)

public:
    // Each answers 1 when the text passes, 0 when it fails.
    int IsDigits(const std::string& text) const;
    int IsCode39Text(const std::string& text) const;
    // The marker bytes (0xDB) must number exactly markerCount.
    int IsCode128Text(const std::string& text, int markerCount) const;
    // report != 0 shows message 42012 or 42013 before failing.
    int IsNw7Text(const std::string& text, int report) const;
    int HasPostalCodeHead(const std::string& text) const;
    int IsCustomerBarText(const std::string& text) const;
    // Double-byte characters must lie in the JIS X 0208 area.
    int IsQrText(const std::string& text) const;

    // The acceptance rule of a barcode or QR text for a symbology (0..7, 100): trims where the
    // symbology trims, tests length and characters and cuts the typed check digit. On success
    // *accepted is the text the barcode part receives and 1 is returned; on failure 0 (the
    // caller keeps its text and draws it as plain text).
    int AcceptBarcodeText(int symbology, const std::string& text, int markerCount,
                          std::string* accepted) const;
    // The customer-barcode rule: *trimmed gets the trimmed text whether or not it passes.
    int AcceptCustomerBarText(const std::string& text, std::string* trimmed) const;

    // White space trimmed from both ends (space, tab, CR, LF, VT, FF).
    static std::string Trim(const std::string& text);
};
