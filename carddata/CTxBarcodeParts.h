// The barcode part: symbology, the characters to encode, module width, bar height and
// wide-to-narrow ratio (kept as decimal texts), the human-readable digits and their font, the
// function and control codes of CODE 128 data, and the QR settings of a QR code. It computes the
// size its code needs, fits module width and bar height to a requested box in steps of 0.01,
// keeps a too-small flag, and draws its bars through BarcodeRenderer (QR codes through the QR
// drawing).
//
// Instances are embedded in flow-in frames and numbering parts; a stand-alone part comes only
// from a stored document or the clipboard.
#pragma once

#include "Code128Encoder.h"
#include "QrSettings.h"

#include "model/CTxRectParts.h"
#include "platform/WinGdi.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

class CDC;

// Function and control codes of CODE 128 data: the n-th marker byte (0xDB) of the data stands
// for codes[n]: 64..95 the control characters NUL..US of set A (95 is DEL in set B), -1..-4
// FNC1..FNC4. Stored raw (132 bytes).
struct Code128Record {
    int count = 0;
    int codes[32] = {};
};
static_assert(sizeof(Code128Record) == 132);

class CTxBarcodeParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxBarcodeParts)

public:
    enum Symbology {
        kText = -1,
        kJan8 = 0,
        kJan13 = 1,
        kCode39 = 2,
        kCode128 = 3,
        kUpcA = 4,
        kUpcE = 5,
        kNw7 = 6,
        kItf = 7,
        kQr = 100,
    };
    static constexpr unsigned char kMarker = 0xDB;

    CTxBarcodeParts();
    CTxBarcodeParts(const CTxBarcodeParts& other);
    ~CTxBarcodeParts() override;

    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void RestoreAspectRatio() override;
    void SetNaturalSize(const DPoint* limit, CTxEditSite* site) override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int CanRotate() override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    // The box, and what the code drew last beyond it (a stored code can be wider than its box).
    void Invalidate(CTxEditSite* site, int erase) override;
    void GetBoundingPolygon(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

    // Size of the whole code in design units (bars, quiet zones and digit line), less one; the
    // same on every device context.
    SIZE GetCodeSize(CDC* dc);
    // The QR side with the margin cells, in design units.
    DPoint GetQrSize(CDC* dc);
    // Fits module width and bar height to the request (0 counts as 1; both written back).
    int FitToRect(CDC* dc, int& width, int& height);
    int FlipHorizontal();
    int FlipVertical();
    static QrSettings& SetQrPreset(QrSettings& settings, int preset, int level);

    // The default bar height and module width texts of a symbology.
    static const char* DefaultBarHeightText(int symbology);
    static const char* DefaultModuleText(int symbology);

    // The CODE 128 set switches the data needs (sets A and B only); also advances the cursor.
    int CountCode128Switches();
    // CODE 128 data as the bar encoder takes it: characters, and each marker as its control or
    // function code.
    std::vector<code128::Item> Code128Items();

    // ---- Fields --------------------------------------------------------------------------------
    int m_nRequestWidth = 0;
    int m_nRequestHeight = 0;
    int m_nSymbology = kJan13;
    std::string m_strData;
    std::string m_strBarHeight; // cm, "%.2f"
    std::string m_strModule;    // mm, "%.2f"
    int m_bCheckChar = 1;
    int m_bQuietZone = 1;
    int m_bShowDigits = 1;
    std::string m_strRatio;
    int m_nDigitSize = 100; // 1/10 pt
    char m_szDigitFace[32] = {};
    int m_bTooSmall = 0;
    int m_nReserved = 0;
    Code128Record m_code128;
    QrSettings m_qr;
    int m_nCode128Cursor = 0;

    // Sizes of one code in design units; shared by GetCodeSize and drawing.
    struct Metrics {
        double narrow = 0, wide = 0, module = 0; // design units
        int barsWidth = 0;                       // rounded width of the bars
        int quiet = 0;                           // each side
        int leftPad = 0, rightPad = 0;           // digits outside the bars
        int barHeight = 0;
        int textHeight = 0;
        int width = 0, height = 0; // whole code
    };
    Metrics ComputeMetrics(CDC* dc);

private:
    // Text metrics of the digit font for the face and size they were measured with (a fit
    // measures the code at every 0.01 step).
    struct DigitMetricsCache {
        bool valid = false;
        int size = 0;
        char face[32] = {};
        TEXTMETRIC tm{};
    };
    DigitMetricsCache m_digitMetrics;
    // Design bounds of the bars and digits last drawn (not stored).
    DRect m_drawnBounds;
    TEXTMETRIC DigitMetrics();
    // The set tracking of CODE 128 data: the switches, and the encoder's items when asked.
    int WalkCode128(std::vector<code128::Item>* items);
    void ResetQrSettings();
    void RefitAfterResize(CDC* dc, double fx, double fy, const DRect& oldBox);
    // Fits one size text: steps of 0.01 within [low, high] until measure() fits target.
    bool FitText(CDC* dc, std::string& text, double factor, int target, bool horizontal, double low,
                 double high);
};

// Locale-independent decimal texts, as the size texts are stored ("%.Nf" and atof in C).
std::string FormatFixed(double value, int decimals);
double ParseDecimal(const std::string& text);
