// Drawing of QR codes through the application's QR code control: the fit of the code in its
// part's box, the screen-only crossed box when it does not fit, the white background, the
// version check (the screen shows the longest leading part of the text that fits the version;
// printing may grow the version and refine the cell size), the control's properties and the
// draw call. The barcode part and the flow-in frame draw their QR codes through it.
#pragma once

#include "QrSettings.h"

#include <cstddef>
#include <stdexcept>
#include <string>

class CDC;
class CQRmakerPro;
class CTxEditSite;
class CTxParts;

class CQrCodeDrawer {
public:
    // A code of a printed page that cannot be printed whole: the print job fails rather than
    // leave it out, with what() as the reason it gives (UTF-8).
    class NotPrinted : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Thrown when a printed page would draw a QR code without the application's QR code
    // control.
    class MissingControl : public NotPrinted {
    public:
        MissingControl();
    };

    // A text with its data cut until the whole text is at most the given bytes long (whole
    // characters), as its user would cut it: the leading part of a plain code's text
    // (LeadingPart), the data of a phone-book text with the text's tags and ending kept
    // (ShortenPhoneBookText).
    using TextCut = std::string (*)(const std::string& text, std::size_t bytes);
    static std::string LeadingPart(const std::string& text, std::size_t bytes);

    // How a text fits the largest code a print of some settings may make (PrintFitOf).
    struct PrintFit {
        bool fits = true;
        std::size_t bytes = 0; // the text's length
        // The longest the text may be with its data cut (TextCut) and still fit: the text cut
        // to it fits, a character more does not.
        std::size_t holds = 0;
        int version = 0; // the largest version the print may make
        int level = 0;
    };

    // Thrown when a printed code's data does not fit the largest version the print may make.
    class DataTooLong : public NotPrinted {
    public:
        explicit DataTooLong(const PrintFit& fit);
        // Names the code in the reason, as the part that draws it knows it (UTF-8).
        void SetCode(const std::string& code);
        const PrintFit& Fit() const { return m_fit; }
        const char* what() const noexcept override { return m_reason.c_str(); }

    private:
        PrintFit m_fit;
        std::string m_reason;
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
    // the code, other angles draw it unturned in the box reduced for the turn). The screen shows
    // the code the print makes: with the auto-correct flag the version grows until the text
    // fits, up to 10 (PrintedVersionLimit); a printed code keeps the grown version and cell size
    // in settings. Text beyond that version shows the crossed box on the screen, and a print
    // throws DataTooLong rather than leave the code out (how much fits is told for the data cut
    // by cut). Answers the control's status when the draw call failed (-1 on the screen for text
    // beyond the limit), else 0; nothing is drawn for an empty text, nor on the screen without a
    // control (printing without one throws MissingControl).
    static int DrawQr(CDC* dc, CTxEditSite* site, CTxParts* part, QrSettings& settings,
                      const std::string& text, TextCut cut = LeadingPart);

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

    // The largest version a print of settings may make: with the auto-correct flag the version
    // grows up to 10 (a larger one set stays as it is), without it the version set.
    static int PrintedVersionLimit(const QrSettings& settings);
    // How text fits the largest code a print of settings may make, and when it does not, how
    // long it may be with its data cut by cut. Without a control the text counts as fitting.
    static PrintFit PrintFitOf(const QrSettings& settings, const std::string& text,
                               TextCut cut = LeadingPart);
    // What does not fit, in the user's words: "<subject>（N バイト）は、印刷できるQRコード
    // （バージョン V、誤り訂正 L）に入りません。入るのは M バイトまでです。" (UTF-8).
    static std::string TooLongText(const std::string& subject, const PrintFit& fit);
};
