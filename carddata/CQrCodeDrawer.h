// Drawing of QR codes through the application's QR code control: the fit of the code in its
// part's box, the screen-only crossed box when it does not fit, the white background, the
// version check (the screen shows the longest leading part of the text that fits the version;
// printing may grow the version and refine the cell size), the control's properties and the
// draw call. The barcode part and the flow-in frame draw their QR codes through it.
#pragma once

#include "QrSettings.h"

#include <stdexcept>
#include <string>

class CDC;
class CQRmakerPro;
class CTxEditSite;
class CTxParts;

class CQrCodeDrawer {
public:
    // Thrown when a printed page would draw a QR code without the application's QR code
    // control: the print job fails rather than leaving the code out. what() is the message.
    class MissingControl : public std::runtime_error {
    public:
        MissingControl();
    };

    // Resolution the control is given on the screen, in dots per inch.
    static constexpr int kScreenResolution = 1000;
    // The smallest cell that growing the version makes, in millimetres.
    static constexpr double kMinCellMm = 0.35;
    // Growing the version stops here.
    static constexpr int kMaxGrownVersion = 10;
    // CheckQrVersion's answers besides the control's status.
    static constexpr int kGrown = 1;
    static constexpr int kNoControl = 2;

    // Draws the code of text for the part (its bounding box, and its angle: quarter turns turn
    // the code, other angles draw it unturned in the box reduced for the turn). Printing with
    // the auto-correct flag may store a grown version and cell size in settings. Answers the
    // control's status when the draw call failed, else 0; nothing is drawn for an empty text,
    // nor on the screen without a control (printing without one throws MissingControl).
    static int DrawQr(CDC* dc, CTxEditSite* site, CTxParts* part, QrSettings& settings,
                      const std::string& text);

    // Tries text against settings at resolution. testOnly: answers the control's status.
    // Otherwise, when the text does not fit, grows the version (up to 10, the side without
    // margin kept, cells never below 0.35 mm in dots) and answers 1 when a version fits, -1 when
    // none up to 10 does (settings then hold what was reached; a version of 10 or more is kept
    // as it is); a control error is answered with settings unchanged. 2 without a control.
    static int CheckQrVersion(CDC* dc, QrSettings& settings, int resolution,
                              const std::string& text, int testOnly);

    // Sets the control's properties for settings at resolution (no rotation) and tries the data;
    // answers the status.
    static int MakeQrMetafile(CDC* dc, CQRmakerPro* control, const QrSettings& settings,
                              int resolution, const std::string& text, const std::string& path);

    // The side the control reports for its properties, in design units, as a square:
    // (addend + dots per cell x factor) x 254 / resolution; 100 without a control.
    static DPoint GetQrControlSize();

    // Device dots of one cell: resolution x cell size / 25.4 x zoom, truncated, at least 1.
    static int CellDots(int resolution, double cellSizeMm, double zoom = 1.0);

    // The longest leading part of text, whole characters, that fits settings at resolution
    // (the text itself when it fits; what the control is then given on the screen).
    static std::string FitTextToVersion(CDC* dc, const QrSettings& settings, int resolution,
                                        const std::string& text);
};
