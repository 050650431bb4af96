/*
 * Measures, fits and draws one bar code part: linear symbologies are computed in design units of a
 * tenth of a millimetre, while QR codes go to CQrCodeDrawer. ComputeMetrics turns the stored texts
 * for module, ratio and bar height into widths and heights, and GetCodeSize hands them to the
 * fitting code. After a resize, FitToRect rewrites the stored texts until the code fits the new
 * box and notes in m_bTooSmall when it does not. Draw trusts that flag for linear codes, so a new
 * size has to pass through FitToRect before the next drawing. Draw also records the bounds that
 * Invalidate repaints.
 */
#include "CTxBarcodeParts.h"

#include "BarcodeRenderer.h"
#include "CBarcodeCheckSub.h"
#include "CQrCodeDrawer.h"
#include "CodePartGeometry.h"
#include "model/MirrorGeometry.h"

#include "graphics/CArchive.h"
#include "model/CCanvasWindow.h"
#include "model/CTxEditSite.h"
#include "model/CTxFeedbackDC.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/Cp932.h"
#include "res/StringTable.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

QUORVI_IMPLEMENT_SERIAL(CTxBarcodeParts, CTxRectParts, CTxParts::kSchema)

std::string FormatFixed(double value, int decimals)
{
    // to_chars ignores the locale, so the stored texts keep a decimal point on any system. A
    // number too long for the buffer gives "0" rather than a partial text.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0";
    return std::string(buf, r.ptr);
}

// Reads the number at the start of the text and ignores what follows it, so "0.33mm" gives 0.33.
// Empty text, text without a number, values out of range, infinities and NaN give 0, so callers
// get no error but must cope with a zero size.
double ParseDecimal(const std::string& text)
{
    // atof in the C locale: leading white space, an optional sign, then what parses.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    bool negative = false;
    // from_chars does not accept a leading plus sign, so the sign is taken off beforehand.
    if (first < last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    double v = 0.0;
    if (std::from_chars(first, last, v, std::chars_format::general).ec != std::errc())
        return 0.0;
    if (!std::isfinite(v))
        return 0.0;
    return negative ? -v : v;
}

namespace {

// NaN ends at the lower limit too, because the first test is a negation that NaN satisfies.
long RoundHalfAway(double v)
{
    // Sizes from damaged files stay within range instead of overflowing.
    if (!(v > -1e9))
        return -1000000000L;
    if (v > 1e9)
        return 1000000000L;
    return std::lround(v);
}

// The bar height text (cm) in design units, through "%.0f".
int HeightUnits(const std::string& text)
{
    // Centimetres times 100 are tenths of a millimetre, so "1.27" gives 127. Rounding through the
    // text first keeps a product that lands just below a whole number from being cut to the next
    // lower one by the cast.
    return int(ParseDecimal(FormatFixed(ParseDecimal(text) * 100.0, 0)));
}

// Code 128 sets A and B share 0x20 to 0x5F, so a character of this range is what makes a code
// start in set B.
bool OnlyInSetB(unsigned char c)
{
    return c >= 0x60 && c <= 0x7E;
}

bool InSetA(unsigned char c)
{
    return c >= 0x20 && c <= 0x5F;
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

CTxBarcodeParts::CTxBarcodeParts()
{
    const std::string face = LoadResString(42048);
    std::memcpy(m_szDigitFace, face.data(), std::min<std::size_t>(face.size(), 31));
    ResetQrSettings();
}

// The digit metrics cache and the drawn bounds are not copied; measuring and drawing the copy fill
// them again. The Code 128 table is taken over just for that symbology.
CTxBarcodeParts::CTxBarcodeParts(const CTxBarcodeParts& other)
    : CTxRectParts(other), m_nRequestWidth(other.m_nRequestWidth),
      m_nRequestHeight(other.m_nRequestHeight), m_nSymbology(other.m_nSymbology),
      m_strData(other.m_strData), m_strBarHeight(other.m_strBarHeight),
      m_strModule(other.m_strModule), m_bCheckChar(other.m_bCheckChar),
      m_bQuietZone(other.m_bQuietZone), m_bShowDigits(other.m_bShowDigits),
      m_strRatio(other.m_strRatio), m_nDigitSize(other.m_nDigitSize),
      m_bTooSmall(other.m_bTooSmall), m_nReserved(other.m_nReserved), m_qr(other.m_qr)
{
    std::memcpy(m_szDigitFace, other.m_szDigitFace, sizeof m_szDigitFace);
    if (m_nSymbology == kCode128)
        m_code128 = other.m_code128;
}

CTxBarcodeParts::~CTxBarcodeParts() = default;

void CTxBarcodeParts::ResetQrSettings()
{
    m_qr = DefaultQrSettings();
}

QrSettings& CTxBarcodeParts::SetQrPreset(QrSettings& settings, int preset, int level)
{
    // The leading :: selects the free function; without it the name would find this member again
    // and recurse without end.
    return ::SetQrPreset(settings, preset, level);
}

// In centimetres, unlike the module text: "1.27" makes 127 design units and "2.54" makes 254.
const char* CTxBarcodeParts::DefaultBarHeightText(int symbology)
{
    return symbology == kCode39 || symbology == kCode128 || symbology == kNw7 || symbology == kItf
        ? "1.27"
        : "2.54";
}

// In millimetres: "0.20" makes a module of 2 design units, "0.33" one of 3.3.
const char* CTxBarcodeParts::DefaultModuleText(int symbology)
{
    return symbology == kCode39 || symbology == kCode128 || symbology == kNw7 || symbology == kItf
        ? "0.20"
        : "0.33";
}

// ---- Stored form -------------------------------------------------------------------------------

void CTxBarcodeParts::Serialize(CArchive& ar)
{
    // The order of the fields is the file format, and both branches must keep it the same. The
    // symbology has to be read before the end of the record, since it decides whether a Code 128
    // table or QR settings follow the face name.
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nRequestWidth << m_nRequestHeight << m_nSymbology << m_bQuietZone << m_bShowDigits
           << m_strData << m_strBarHeight << m_strModule << m_bCheckChar << m_strRatio
           << m_nDigitSize << m_bTooSmall << m_nReserved;
        ar.Write(m_szDigitFace, sizeof m_szDigitFace);
        // The table is written as raw memory, so a change to its members or their alignment
        // changes the file format.
        if (m_nSymbology == kCode128)
            ar.Write(&m_code128, sizeof m_code128);
        if (m_nSymbology == kQr)
            StoreQrSettings(ar, m_qr);
        return;
    }
    ar >> m_nRequestWidth >> m_nRequestHeight >> m_nSymbology >> m_bQuietZone >> m_bShowDigits >>
        m_strData >> m_strBarHeight >> m_strModule >> m_bCheckChar >> m_strRatio >> m_nDigitSize >>
        m_bTooSmall;
    m_nReserved = 0;
    // Files below version 0x500 do not hold this field; reading it from them would shift the
    // fields that follow.
    if (ar.GetFileVersion() >= 0x500)
        ar >> m_nReserved;
    ar.ReadExact(m_szDigitFace, sizeof m_szDigitFace);
    // A damaged file may hold a face without its terminator.
    m_szDigitFace[sizeof m_szDigitFace - 1] = '\0';
    if (m_nSymbology == kCode128) {
        ar.ReadExact(&m_code128, sizeof m_code128);
        m_code128.count = std::clamp(m_code128.count, 0, 32);
    }
    // A damaged size would make fitting run for ever.
    m_nDigitSize = std::clamp(m_nDigitSize, 1, 9990);
    // A part that is no QR code still ends with default settings instead of those it had before
    // loading.
    ResetQrSettings();
    if (m_nSymbology == kQr)
        LoadQrSettings(ar, m_qr); // brought into range there
}

CTxParts* CTxBarcodeParts::Clone(int)
{
    return new CTxBarcodeParts(*this);
}

// ---- Sizes -------------------------------------------------------------------------------------

int CTxBarcodeParts::WalkCode128(std::vector<code128::Item>* items)
{
    // Markers in m_strData stand for function and control codes that are kept apart in m_code128:
    // the first marker takes the first recorded code, the second the next. The walk first finds
    // the start set, then goes through the data again to count the changes between sets A and B
    // and, when a list is given, to collect the items for the encoder.
    const int available = std::clamp(m_code128.count, 0, 32);
    auto nextCode = [&](int& cursor) -> int {
        // Markers beyond the recorded codes stand for nothing (never read past the table).
        if (cursor >= available) {
            ++cursor;
            return 0;
        }
        return m_code128.codes[cursor++];
    };
    // Start set: the first item that is no function code decides.
    bool setB = false;
    int cursor = 0;
    for (unsigned char c : m_strData) {
        if (c == kMarker) {
            const int code = nextCode(cursor);
            if (code <= 0)
                continue;
            break; // a control code starts in set A
        }
        setB = OnlyInSetB(c);
        break;
    }
    // As an example, "AaB" starts in set A, changes to B for the "a" and stays there, since "B"
    // exists in both sets: one switch.
    m_nCode128Cursor = 0;
    int switches = 0;
    for (unsigned char c : m_strData) {
        bool needSwitch = false;
        int code = 0;
        if (c == kMarker) {
            code = nextCode(m_nCode128Cursor);
            // Codes 64 to 95 are the control characters of set A. 95 is the exception, because set
            // B has a symbol of that value as well (DEL), so it needs no switch.
            if (code >= 64 && code <= 95)
                needSwitch = setB && code != 95;
        } else {
            needSwitch = setB ? !(c >= 0x20 && c <= 0x7F) : !InSetA(c);
        }
        if (needSwitch) {
            setB = !setB;
            ++switches;
        }
        if (!items)
            continue;
        if (c != kMarker)
            items->push_back(code128::Item{code128::Item::kChar, c});
        else if (code <= -1 && code >= -4)
            items->push_back(code128::Item{code128::Item::kFnc, -code});
        else // a control code; anything else the encoder refuses
            items->push_back(code128::Item{code128::Item::kControl, code});
    }
    return switches;
}

// The count feeds the width in ComputeMetrics, as a switch takes up a whole symbol. The cursor
// starts again at zero in the walk, so repeated calls give the same count.
int CTxBarcodeParts::CountCode128Switches()
{
    return WalkCode128(nullptr);
}

std::vector<code128::Item> CTxBarcodeParts::Code128Items()
{
    std::vector<code128::Item> items;
    WalkCode128(&items);
    return items;
}

TEXTMETRIC CTxBarcodeParts::DigitMetrics()
{
    // Fitting measures the code many times over, so the font is created again just when the digit
    // size or the face differs from the last measurement. The whole face array is compared,
    // including the bytes after the terminator.
    DigitMetricsCache& c = m_digitMetrics;
    if (c.valid && c.size == m_nDigitSize &&
        std::memcmp(c.face, m_szDigitFace, sizeof m_szDigitFace) == 0)
        return c.tm;
    // Measured at one pixel per design unit on a context of our own: the code has the same size
    // on the canvas at every zoom and on every printer (and print workers share no context).
    TEXTMETRIC tm{};
    CDC measure;
    CFont font;
    // The digit size is in tenths of a point: 100 becomes 35 design units (100 x 254 / 720,
    // rounded). When the context or font cannot be made, the metrics stay zero.
    if (measure.CreateCompatibleDC(nullptr) &&
        font.CreateFont(-MulDiv(m_nDigitSize, 254, 720), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                        SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, 0, PROOF_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, m_szDigitFace)) {
        measure.SelectObject(&font);
        measure.GetTextMetrics(&tm);
    }
    c.valid = true;
    c.size = m_nDigitSize;
    std::memcpy(c.face, m_szDigitFace, sizeof m_szDigitFace);
    c.tm = tm;
    return tm;
}

CTxBarcodeParts::Metrics CTxBarcodeParts::ComputeMetrics(CDC*)
{
    Metrics mt;
    const TEXTMETRIC tm = m_bShowDigits ? DigitMetrics() : TEXTMETRIC{};
    const int L = int(m_strData.size());
    // The module is in millimetres; the factor 10 in the widths below converts it to design units.
    const double m = ParseDecimal(m_strModule);
    const bool ratioKind = m_nSymbology == kCode39 || m_nSymbology == kNw7 || m_nSymbology == kItf;
    // The ratio counts just for symbologies with two bar widths; for the others 1.0 makes wide
    // equal narrow.
    const double r = ratioKind ? ParseDecimal(m_strRatio) : 1.0;
    mt.barHeight = HeightUnits(m_strBarHeight);

    // The widths are those of the design on every device: a printer gets the code the canvas
    // shows, its edges placed on the printer's pixels when it is drawn.
    const double narrow = m, wide = m * r;
    const double N = 10.0 * narrow, W = 10.0 * wide;
    mt.narrow = N;
    mt.wide = W;
    mt.module = 10.0 * m;

    double width = 0.0;
    switch (m_nSymbology) {
    case kJan8: width = 10.0 * m * 67; break;
    case kJan13:
    case kUpcA: width = 10.0 * m * 95; break;
    case kCode39: {
        // Start and stop characters are not in the data and add 2. A character has 3 wide and 6
        // narrow elements, with a narrow gap between characters. "ABC" without check character, at
        // N = 2 and W = 5, gives 5 x 27 + 4 x 2 = 143 units.
        const int c = L + 2 + (m_bCheckChar ? 1 : 0);
        width = c * (3 * W + 6 * N) + (c - 1) * N;
        break;
    }
    case kNw7: {
        // Digits, "-" and "$" have 2 wide and 5 narrow elements, other characters 3 and 4. Start
        // and stop characters are part of the data here, so nothing is added for them: "A123B" at
        // N = 2 and W = 5 gives 8 + 3 x 20 + 2 x 23 = 114 units.
        int e = 0;
        for (unsigned char ch : m_strData)
            if ((ch >= '0' && ch <= '9') || ch == '-' || ch == '$')
                ++e;
        width = (L - 1) * N + e * (2 * W + 5 * N) + (L - e) * (3 * W + 4 * N);
        break;
    }
    case kItf: {
        // Digits are interleaved in pairs, so an odd count is raised by one. "123" counts as 4
        // digits: at N = 2 and W = 5 that is 4 x 16 + 17 = 81 units, 17 being the start and stop
        // patterns.
        int c = L + (m_bCheckChar ? 1 : 0);
        if (c % 2)
            ++c;
        width = c * (2 * W + 3 * N) + 6 * N + W;
        break;
    }
    case kCode128: {
        // A symbol is 11 modules wide, and the 24 are the start symbol (11) and the stop pattern
        // (13). Six characters with the check symbol and no switch make 24 + 77 = 101 modules, or
        // 202 units at a module of 0.20.
        const int symbols = L + (m_bCheckChar ? 1 : 0);
        width = 10.0 * m * (24 + 11 * (symbols + CountCode128Switches()));
        break;
    }
    // 51 modules are the width of a UPC-E code.
    default: width = 10.0 * m * 51; break;
    }
    mt.barsWidth = int(RoundHalfAway(width));
    int total = mt.barsWidth;
    if (m_bQuietZone) {
        // Ten modules in millimetres, widened by the ratio where there is one, but at least 6.5. A
        // module of 0.33 gives 3.3, so the minimum applies and each side gets 65 units.
        const double q = std::max(10.0 * m * r, 6.5);
        mt.quiet = int(RoundHalfAway(q * 10.0));
        total += 2 * mt.quiet;
    }
    if (m_bShowDigits) {
        mt.textHeight = tm.tmHeight + 3;
        // JAN-13 prints its first digit left of the bars, and UPC codes have a digit on both
        // sides. A quiet zone already leaves room there, so the padding is added just without one.
        if (!m_bQuietZone) {
            const int pad = tm.tmAveCharWidth + 1;
            if (m_nSymbology == kJan13) {
                mt.leftPad = pad;
            } else if (m_nSymbology == kUpcA || m_nSymbology == kUpcE) {
                mt.leftPad = pad;
                mt.rightPad = pad;
            }
            total += mt.leftPad + mt.rightPad;
        }
    }
    mt.width = total;
    mt.height = mt.barHeight + mt.textHeight;
    return mt;
}

DPoint CTxBarcodeParts::GetQrSize(CDC*)
{
    return GetQrSide(m_qr, true);
}

// Linear sizes are one unit less than the layout, so a layout 143 units wide fits a box of 142. QR
// sizes are rounded without that deduction.
SIZE CTxBarcodeParts::GetCodeSize(CDC* dc)
{
    if (m_nSymbology == kQr) {
        const DPoint q = GetQrSize(dc);
        return SIZE{LONG(RoundHalfAway(q.x)), LONG(RoundHalfAway(q.y))};
    }
    const Metrics mt = ComputeMetrics(dc);
    return SIZE{mt.width - 1, mt.height - 1};
}

// ---- Fitting -----------------------------------------------------------------------------------

bool CTxBarcodeParts::FitText(CDC* dc, std::string& text, double factor, int target,
                              bool horizontal, double low, double high)
{
    // The text must be the member that GetCodeSize reads for this direction, m_strModule or
    // m_strBarHeight: each trial value is written into it and the whole code is measured again.
    auto measure = [&]() {
        const SIZE s = GetCodeSize(dc);
        return horizontal ? s.cx : s.cy;
    };
    double v = ParseDecimal(text) * factor;
    text = FormatFixed(v, 2);
    // The scaled value fits, so it grows in steps of 0.01 to the largest value that still fits.
    // Height "1.27" without digits measures 126; for a target of 150 the factor makes it "1.51",
    // which measures exactly 150 and ends the search.
    if (measure() <= target) {
        std::string previous = text;
        for (;;) {
            if (v > high) {
                text = FormatFixed(high, 2);
                break;
            }
            text = FormatFixed(v, 2);
            const long w = measure();
            if (w == target)
                break;
            if (w > target) {
                text = previous;
                break;
            }
            previous = text;
            v = ParseDecimal(text) + 0.01;
        }
        return true;
    }
    // A value far above the bounds (a damaged file) starts from the upper bound.
    v = std::min(v, high);
    // The scaled value is too large and shrinks in steps of 0.01. When it passes the lower bound,
    // that bound stays in the text and false tells the caller that the target was not reached.
    for (;;) {
        if (v < low) {
            text = FormatFixed(low, 2);
            return false;
        }
        text = FormatFixed(v, 2);
        if (measure() <= target)
            return true;
        v = ParseDecimal(text) - 0.01;
    }
}

int CTxBarcodeParts::FitToRect(CDC* dc, int& width, int& height)
{
    // Width and height are references, so the caller sees the correction from 0 to 1 as well.
    if (width == 0)
        width = 1;
    if (height == 0)
        height = 1;
    const SIZE natural = GetCodeSize(dc);
    // Both factors come from the size before fitting. That holds for the height too, because the
    // module fitted first does not change the height of a linear code.
    const double fx = natural.cx != 0 ? double(width) / double(natural.cx) : 1.0;
    const double fy = natural.cy != 0 ? double(height) / double(natural.cy) : 1.0;
    bool fits = true;
    switch (m_nSymbology) {
    case kJan8:
    case kJan13:
    case kUpcA:
    case kUpcE:
    case kCode39:
    case kCode128:
    case kNw7:
    case kItf: {
        double gx = fx;
        if (m_nSymbology == kJan8 || m_nSymbology == kJan13 || m_nSymbology == kUpcA ||
            m_nSymbology == kUpcE)
            gx = std::clamp(gx, 0.1, 9999.0);
        // An exact factor of 1 leaves the stored text as it is. The result is not needed for the
        // width, since the final measurement below finds a code that is still too wide.
        if (gx != 1.0)
            FitText(dc, m_strModule, gx, width, true, 0.10, 25.00);
        if (fy != 1.0)
            fits = FitText(dc, m_strBarHeight, fy, height, false, 0.10, 100.00);
        // Even the lowest bars are too high together with the digits, so the digits shrink, down
        // to a size of 10 (one point) at the least.
        if (!fits && m_bShowDigits) {
            if (m_nDigitSize < 10)
                m_nDigitSize = 10;
            while (m_nDigitSize > 10 && GetCodeSize(dc).cy > height)
                --m_nDigitSize;
        }
        break;
    }
    default: break;
    }
    // The box asked for is kept even when the code does not fit it; RestoreAspectRatio and
    // SetNaturalSize return to this size.
    m_nRequestWidth = width;
    m_nRequestHeight = height;
    const SIZE final = GetCodeSize(dc);
    // A QR code reaches this point with its settings untouched, so for it the fitting just
    // compares its size with the box.
    m_bTooSmall = final.cx > width || final.cy > height ? 1 : 0;
    return 1;
}

// ---- Geometry ----------------------------------------------------------------------------------

void CTxBarcodeParts::RefitAfterResize(CDC* dc, double fx, double fy, const DRect& oldBox)
{
    // The new size comes from the box before the change and the factors applied, so callers have
    // to read the box before they resize the part.
    int w = int((oldBox.right - oldBox.left) * fx);
    int h = int((oldBox.bottom - oldBox.top) * fy);
    FitToRect(dc ? dc : GetScreenDC(), w, h);
}

void CTxBarcodeParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (m_bLock)
        return;
    const DRect old = GetRect();
    double ax = sx, ay = sy;
    // The factors passed on to the refit are those reported back here, which may differ from the
    // ones requested.
    ScaleReporting(site, sx, sy, cx, cy, &ax, &ay);
    RefitAfterResize(GetScreenDC(), ax, ay, old);
}

void CTxBarcodeParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (m_bLock)
        return;
    const DRect old = GetRect();
    double sx = 1.0, sy = 1.0;
    if (!mirror::DragHandleMirrored(*this, site, handle, dx, dy, &sx, &sy) ||
        (sx == 1.0 && sy == 1.0))
        return;
    CTxFeedbackDC view(site);
    // A handle dragged across the opposite side can give a negative factor; the absolute value
    // keeps the fitted size positive.
    RefitAfterResize(view.IsValid() ? view.Get() : GetScreenDC(), std::fabs(sx), std::fabs(sy),
                     old);
}

void CTxBarcodeParts::Rotate(double degrees, const DPoint* centre)
{
    RotateMirrorAware(degrees, centre);
}

void CTxBarcodeParts::RestoreAspectRatio()
{
    ResizeKeepingOutlineCorner(m_nRequestWidth, m_nRequestHeight);
}

void CTxBarcodeParts::SetNaturalSize(const DPoint*, CTxEditSite*)
{
    if (m_points.size() < 2)
        return;
    // The first point stays in place and the second moves to the size last fitted; the display
    // points have to follow the change.
    m_points[1] = DPoint{m_points[0].x + m_nRequestWidth, m_points[0].y + m_nRequestHeight};
    UpdateDisplayPoints();
}

int CTxBarcodeParts::FlipHorizontal()
{
    ToggleMirrorBit(1);
    return 1;
}

int CTxBarcodeParts::FlipVertical()
{
    ToggleMirrorBit(2);
    return 1;
}

void CTxBarcodeParts::Flip(CTxEditSite*, int horizontal)
{
    // The lock is tested here and not in FlipHorizontal or FlipVertical, so direct calls to those
    // flip a locked part too.
    if (m_bLock)
        return;
    if (horizontal)
        FlipHorizontal();
    else
        FlipVertical();
}

int CTxBarcodeParts::CanRotate()
{
    return m_nSymbology == kQr ? 0 : 1;
}

void CTxBarcodeParts::GetBoundingPolygon(DPoint* out, double margin)
{
    mirror::BoundingPolygon(GetRect(), m_dAngle, m_wFlags, margin, out);
}

// ---- Attributes --------------------------------------------------------------------------------

int CTxBarcodeParts::GetAttribute(int id, void* out, std::intptr_t)
{
    // The digit face is the one attribute the part answers for; other ids and a null pointer give
    // 0.
    if (id != kAttrFaces || !out)
        return 0;
    static_cast<FaceNameList*>(out)->push_back(m_szDigitFace);
    return 1;
}

int CTxBarcodeParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    if (id != kAttrFaces || !in)
        return 0;
    const std::string* face =
        FindFaceReplacement(*static_cast<const FaceReplacementList*>(in), m_szDigitFace);
    if (face) {
        // The array is cleared first so that no rest of a longer name stays behind: the metrics
        // cache compares the whole array and Serialize writes all of it.
        std::memset(m_szDigitFace, 0, sizeof m_szDigitFace);
        std::memcpy(m_szDigitFace, face->data(), std::min<std::size_t>(face->size(), 31));
    }
    return 1;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CTxBarcodeParts::Draw(CDC* dc, CTxEditSite* site)
{
    // Everything the part draws is its code (CDC::m_nCodePass).
    if (!dc || GetPointCount() < 2 || !dc->DrawsCodes())
        return;
    DPoint corners[4];
    GetBoundingPolygon(corners, 0.0);
    // Marks for a code that cannot be drawn are left out when the site suppresses outlines.
    const bool marks = !(site && site->SuppressesOutlines());
    if (m_nSymbology == kQr) {
        // Text the control cannot take shows the mark; a grown version and cell size of a
        // printed code stay with the part.
        if (CBarcodeCheckSub().AcceptBarcodeText(kQr, m_strData, 0, nullptr)) {
            // DrawQr gets m_qr itself and not a copy, which is how a print can leave its changes
            // in the part.
            try {
                CQrCodeDrawer::DrawQr(dc, site, this, m_qr, m_strData);
            } catch (CQrCodeDrawer::DataTooLong& e) {
                // Named by the start of its data.
                QString start = QString::fromStdString(cp932::ToUtf8(m_strData)).simplified();
                if (start.size() > 20)
                    start = start.left(20) + QStringLiteral("…");
                // The exception is caught by reference, so the name set here is still in it when
                // it is thrown on. Longer data is cut to 20 characters and an ellipsis.
                e.SetCode("QRコード「" + start.toStdString() + "」");
                throw;
            }
        } else if (marks) {
            codepart::DrawTooSmallMark(dc, corners);
        }
        return;
    }
    if (m_bTooSmall) {
        if (marks)
            codepart::DrawTooSmallMark(dc, corners);
        return;
    }
    if (m_nSymbology < kJan8 || m_nSymbology > kItf)
        return;
    // Data that fails the symbology's checks never reaches the bars.
    CBarcodeCheckSub check;
    std::string data;
    if (!check.AcceptBarcodeText(m_nSymbology, m_strData, m_code128.count, &data)) {
        if (marks)
            codepart::DrawTooSmallMark(dc, corners);
        return;
    }
    // ComputeMetrics and Code128Items read m_strData, so the accepted text takes its place while
    // they run. The stored text has to be back before the function can return.
    const std::string stored = m_strData;
    m_strData = data;
    const Metrics mt = ComputeMetrics(dc);
    barcode::LinearInput in;
    in.symbology = m_nSymbology;
    in.data = data;
    if (m_nSymbology == kCode128)
        in.items = Code128Items();
    m_strData = stored;
    in.checkChar = m_bCheckChar != 0;
    in.showDigits = m_bShowDigits != 0;
    in.module = mt.module;
    in.narrow = mt.narrow;
    in.wide = mt.wide;
    in.barsWidth = mt.barsWidth;
    in.quiet = mt.quiet;
    in.leftPad = mt.leftPad;
    in.rightPad = mt.rightPad;
    in.barHeight = mt.barHeight;
    in.textHeight = mt.textHeight;
    barcode::Layout layout;
    if (!barcode::LayoutLinear(in, &layout)) {
        if (marks)
            codepart::DrawTooSmallMark(dc, corners);
        return;
    }
    const DRect box = GetRect();
    // The layout is centred in the unrotated box; the transform then applies rotation and
    // mirroring. A layout of 143 units in a box of 200 starts 28.5 units from the left.
    const DPoint origin{box.left + ((box.right - box.left) - layout.width) / 2.0,
                        box.top + ((box.bottom - box.top) - layout.height) / 2.0};
    const auto transform = mirror::MakeContentTransform(box, m_dAngle, m_wFlags);
    // The digits may reach a little beyond the layout.
    const double slack = MulDiv(m_nDigitSize, 254, 720) * 0.5 + 2.0;
    const DPoint drawn[4] = {
        transform.Map(origin.x - slack, origin.y - slack),
        transform.Map(origin.x + layout.width + slack, origin.y - slack),
        transform.Map(origin.x + layout.width + slack, origin.y + layout.height + slack),
        transform.Map(origin.x - slack, origin.y + layout.height + slack)};
    // The four corners are mapped first and bounded afterwards, so the bounds also cover a rotated
    // code. A digit size of 100 adds 35 x 0.5 + 2 = 19.5 units around it.
    GetPointsBounds(m_drawnBounds, drawn, 4);
    // Fonts take their angle in tenths of a degree, so 90 degrees become 900.
    const int escapement =
        int(std::lround(mirror::MirrorCorrectedAngle(m_dAngle, m_wFlags) * 10.0));
    barcode::DrawLayout(*dc, layout, origin, transform, m_szDigitFace,
                        MulDiv(m_nDigitSize, 254, 720), escapement);
}

void CTxBarcodeParts::Invalidate(CTxEditSite* site, int erase)
{
    // The base class covers the part itself. The bounds of the last drawing are added because
    // digits or a centred code may reach beyond the box and would otherwise leave traces.
    CTxRectParts::Invalidate(site, erase);
    CCanvasWindow* view = site ? site->GetView() : nullptr;
    if (!view || m_drawnBounds.Width() <= 0 || m_drawnBounds.Height() <= 0)
        return;
    DRect box = m_drawnBounds;
    site->LPtoDPRect(box);
    // The mapping may turn an axis round, and the rounding outwards needs left below right and top
    // below bottom. The extra pixel on each side covers edges that fall between pixels.
    box.Normalize();
    const RECT r{LONG(std::floor(box.left)) - 1, LONG(std::floor(box.top)) - 1,
                 LONG(std::ceil(box.right)) + 1, LONG(std::ceil(box.bottom)) + 1};
    view->InvalidateRect(&r, erase != 0);
}
