// Text layout and fitting of flow-in frames: fonts of the two faces, measuring with per
// character font switching, line splitting with the style's conversions, the fit of the three
// size modes and the layout pass that fills a layout cache with one cell per character.
#include "CTxFrameParts.h"

#include "model/CFontList.h"
#include "model/CTxEditSite.h"
#include "platform/CDC.h"
#include "platform/CFont.h"

#include "graphics/SjisString.h"
#include "graphics/StoredNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Cuts to one decimal rather than rounding, so 12.37 gives 12.3 and a size worked out from the
// frame is not raised to the next tenth.
double Trunc1(double v)
{
    return std::trunc(v * 10.0) * 0.1;
}

// One entry per character, of one or two bytes. Measuring, counting and the layout pass all split
// through here, so their character indexes agree.
std::vector<std::string> Chars(const std::string& text)
{
    std::vector<std::string> out;
    std::string ch;
    for (const char* p = text.c_str(); (p = SjisTakeChar(p, ch)) != nullptr;)
        out.push_back(ch);
    return out;
}

} // namespace

// ---- Fonts -------------------------------------------------------------------------------------

LOGFONT CTxFrameParts::FaceRecord(const char* face, int styleBits)
{
    LOGFONT lf;
    // The length is bounded, so a face field filled to its 32 bytes without a terminator is still
    // read correctly.
    const std::string name(face, strnlen(face, 32));
    if (const ENUMLOGFONT* entry = CFontList::Installed().FindFace(name)) {
        lf = entry->elfLogFont;
    } else {
        // A face the machine lacks: made from its name; the font mapping picks a family.
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::memcpy(lf.lfFaceName, name.data(), std::min<std::size_t>(name.size(), 31));
    }
    // Weight and slant come from the style bits even when an installed entry was found: 1 is bold,
    // 2 italic, 3 both.
    lf.lfWeight = (styleBits & 1) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (styleBits & 2) ? 1 : 0;
    return lf;
}

// Builds the font for a turned, mirrored or vertical frame out of a plain record. The angle a is
// in degrees and w is a percentage of the natural width. The record is copied, so the caller can
// reuse it for other sizes.
BOOL CTxFrameParts::CreateTextFont(CDC* dc, CFont& font, const LOGFONT& record, double h, double w,
                                   double a, int upright)
{
    LOGFONT lf = record;
    const int bits = m_wFlags & 3;
    // Only one of the two flag bits set reverses the turning direction. With both set the text
    // counts as unmirrored, because two mirrorings amount to a half turn.
    const bool mirrored = bits == 1 || bits == 2;
    double esc;
    if (Horizontal())
        esc = mirrored ? NormalizeAngle(360.0 - a) * 10.0 : a * 10.0;
    else
        esc = mirrored ? NormalizeAngle(90.0 - a) * 10.0 : (upright ? a : a - 90.0) * 10.0;
    // The escapement is in tenths of a degree: a horizontal frame at 30 gives 300, mirrored 3300.
    // A vertical one at 0 gives -900, so its line runs downwards. The orientation is the same,
    // which turns the glyphs along with the line.
    lf.lfEscapement = LONG(esc);
    lf.lfOrientation = lf.lfEscapement;
    lf.lfUnderline = 0;
    lf.lfStrikeOut = 0;
    std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const std::size_t at = name.rfind('@');
    if (at != std::string::npos)
        name.erase(0, at + 1);
    // An "@" face has its full-width glyphs lying on their side; the quarter turn of a vertical
    // line sets them upright again.
    if (!Horizontal())
        name = "@" + name;
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, name.data(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1));
    // A negative height asks for the character height without internal leading; a positive one
    // would ask for the cell height and give smaller glyphs.
    lf.lfHeight = -LONG(std::trunc(h));
    lf.lfWidth = 0;
    // GDI takes a width in units, not per cent, so the font is first made at its natural width and
    // its average is scaled: 12 at 80 per cent gives 9.6, cut to 9. At 100 per cent, or without a
    // device context, the width stays 0, which means natural proportions.
    if (w != 100.0 && dc) {
        CFont natural;
        if (natural.CreateFontIndirect(&lf)) {
            CFont* old = dc->SelectObject(&natural);
            TEXTMETRIC tm{};
            if (dc->GetTextMetrics(&tm))
                lf.lfWidth = LONG(std::trunc(tm.tmAveCharWidth * w / 100.0));
            // The natural font must leave the device context before it goes out of scope here.
            if (old)
                dc->SelectObject(old);
        }
    }
    return font.CreateFontIndirect(&lf);
}

BOOL CTxFrameParts::CreateFaceFont(CDC* dc, CFont& font, const char* face, int styleBits, double h,
                                   double w, double a, int upright)
{
    return CreateTextFont(dc, font, FaceRecord(face, styleBits), h, w, a, upright);
}

// Tells which face draws a character: printable ASCII and half-width katakana count as
// single-byte. Control characters such as a tab do not, and neither do two-byte characters, so
// these go to the first face.
int CTxFrameParts::IsSingleByteChar(const std::string& ch)
{
    if (ch.size() != 1)
        return 0;
    const unsigned char c = static_cast<unsigned char>(ch[0]);
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF) ? 1 : 0;
}

// ---- Measuring ---------------------------------------------------------------------------------

double CTxFrameParts::MeasureRun(CDC* dc, const std::string& text, CFont* first, CFont* second,
                                 double spacing, const std::vector<double>* list)
{
    if (!dc)
        return 0.0;
    CFont* old = dc->SelectObject(first);
    bool onFirst = true;
    double total = 0.0, listSum = 0.0, base = 0.0;
    const std::vector<std::string> chars = Chars(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const bool single = IsSingleByteChar(chars[i]) != 0;
        // Equality means the wrong face is selected, since single-byte characters belong to the
        // second. Fonts are switched only at such a change, not for each character.
        if (single == onFirst) {
            dc->SelectObject(single ? second : first);
            onFirst = !single;
        }
        const double cx = dc->GetTextExtent(chars[i]).cx;
        total += cx;
        // Spacing follows each character except the last. Three characters of 100 at 10 per cent
        // measure 300 + 20 = 320. A list replaces the percentage by a gap in units for each
        // position, and positions past its end add nothing.
        if (i + 1 < chars.size()) {
            if (list)
                listSum += i < list->size() ? (*list)[i] : 0.0;
            else
                base += cx;
        }
    }
    if (old)
        dc->SelectObject(old);
    return total + (list ? listSum : base * spacing / 100.0);
}

double CTxFrameParts::MeasureText(CDC* dc, const std::string& text, const LOGFONT& first,
                                  const LOGFONT& second, double h, double w, double spacing,
                                  const std::vector<double>* list)
{
    // Extents run along the line whatever the angle, so the fonts are made unturned.
    CFont f1, f2;
    // Both fonts live only for this call; MeasureRun puts the previous font back before they are
    // destroyed. Each measurement therefore costs two font creations, which adds up in the
    // stepwise loops of FitMeasured.
    CreateTextFont(dc, f1, first, h, w, 0.0, 0);
    CreateTextFont(dc, f2, second, h, w, 0.0, 0);
    return MeasureRun(dc, text, &f1, &f2, spacing, list);
}

double CTxFrameParts::MeasureLongestLine(CDC* dc, const std::vector<std::string>& lines,
                                         const LOGFONT& first, const LOGFONT& second, double h,
                                         double w, double spacing, const std::vector<double>* list)
{
    // All lines share one size, so the longest alone decides whether the text fits. No lines give
    // 0.
    double longest = 0.0;
    for (const std::string& line : lines)
        longest = std::max(longest, MeasureText(dc, line, first, second, h, w, spacing, list));
    return longest;
}

// ---- Lines -------------------------------------------------------------------------------------

std::string CTxFrameParts::ToKanjiDigits(const std::string& text)
{
    // Indexed by the digit's value: the byte pair 0x8253 is 0x53 - 0x4F = 4. Half-width digits are
    // passed through unchanged.
    static const char* const kanji[10] = {"\x81\x5A", "\x88\xEA", "\x93\xF1", "\x8E\x4F",
                                          "\x8E\x6C", "\x8C\xDC", "\x98\x5A", "\x8E\xB5",
                                          "\x94\xAA", "\x8B\xE3"}; // 〇一二三四五六七八九
    std::string out;
    std::string ch;
    for (const char* p = text.c_str(); (p = SjisTakeChar(p, ch)) != nullptr;) {
        // Full-width digits ０..９ are 0x824F..0x8258.
        if (ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0x82 &&
            static_cast<unsigned char>(ch[1]) >= 0x4F && static_cast<unsigned char>(ch[1]) <= 0x58)
            out += kanji[static_cast<unsigned char>(ch[1]) - 0x4F];
        else
            out += ch;
    }
    return out;
}

// Only CR LF breaks a line; a lone LF stays in the text. An empty line in the middle is kept, so
// "A", CR LF, CR LF, "B" gives three lines, while a final CR LF adds none. Empty text gives 0.
int CTxFrameParts::SplitTextLines(const std::string& text, std::vector<std::string>& lines,
                                  int halfToFull, int kanji, const LOGFONT* first)
{
    lines.clear();
    // Conversions need a Shift-JIS first face. Passing no font record switches them off, as
    // MeasureContent does.
    const bool convert = first && first->lfCharSet == SHIFTJIS_CHARSET;
    const auto add = [&](std::string line) {
        // Widening has to come first because ToKanjiDigits recognises only full-width digits;
        // without it the kanji setting has no effect.
        if (convert && halfToFull) {
            line = SjisToFullWidthEx(line, 0);
            if (kanji)
                line = ToKanjiDigits(line);
        }
        lines.push_back(std::move(line));
    };
    std::size_t start = 0;
    for (;;) {
        const std::size_t crlf = text.find("\r\n", start);
        if (crlf == std::string::npos)
            break;
        add(text.substr(start, crlf - start));
        start = crlf + 2;
    }
    if (start < text.size())
        add(text.substr(start));
    return int(lines.size());
}

int CTxFrameParts::CountLineChars(const std::vector<std::string>& lines)
{
    int n = 0;
    for (const std::string& line : lines)
        n += int(Chars(line).size());
    return n;
}

// ---- Fitting -----------------------------------------------------------------------------------

void CTxFrameParts::FitPlainText(CDC* dc, const std::string& text, std::vector<std::string>& lines)
{
    const LOGFONT first = FaceRecord(m_style.face1, m_style.face1Style);
    const LOGFONT second = FaceRecord(m_style.face2, m_style.face2Style);
    // The vertical-only option withholds kanji digits from horizontal frames.
    const int kanji = m_style.kanjiDigits && !(m_style.kanjiVerticalOnly && Horizontal());
    const int n = SplitTextLines(text, lines, m_style.halfToFull, kanji, &first);
    // No lines leave the style as it was, and FitMeasured relies on a count of at least one.
    if (n == 0)
        return;
    FitMeasured(n, [&](double hh, double ww, double ss) {
        return MeasureLongestLine(dc, lines, first, second, hh, ww, ss, nullptr);
    });
}

// Starts from the tallest size at which n lines fit across the frame, then shortens the longest
// line until it fits along it. The callback returns that line's length for a height, width
// percentage and spacing. Results go into m_style, and the spacing also into m_layout, so a later
// fit starts from the values stored here.
void CTxFrameParts::FitMeasured(int n, const std::function<double(double, double, double)>& longest)
{
    const DRect box = GetPointsBox();
    const double along = Horizontal() ? box.Width() : box.Height();
    const double cross = Horizontal() ? box.Height() : box.Width();
    const int mode = m_style.sizeMode;
    // These two modes keep the height and narrow the characters; the remaining one shrinks the
    // height and keeps the width at 100 per cent.
    const bool narrowing = mode == FrameTextStyle::kFitFrame || mode == FrameTextStyle::kSetSize;
    double s = m_style.charSpacing;
    if (mode == FrameTextStyle::kFitFrame)
        m_layout.charSpacing = s;
    const double upi = m_dUnitsPerInch;
    // n line heights plus n - 1 gaps fill the frame: 300 across with two lines and 50 per cent
    // spacing gives 300 / 2.5 = 120.
    double h = Trunc1(cross / (m_style.lineSpacing * 0.01 * (n - 1) + n));
    bool forced = false;
    if (mode == FrameTextStyle::kSetSize) {
        // Font sizes are in tenths of a point, 720 to the inch: 120 at 600 units per inch is 100
        // units. A set size too tall for the frame is replaced by the tallest that fits and marked
        // as forced.
        const double set = Trunc1(m_style.fontSize * upi / 720.0);
        if (set > h)
            forced = true;
        else
            h = set;
    }
    double w = 100.0;
    double E = longest(h, w, s);
    bool fitted = false;
    if (E > along) {
        if (narrowing) {
            if (s > 0) {
                // Length grows evenly with spacing, so two measurements give the fitting value.
                // With 1000 available, 1100 at spacing 20 and 900 at 0, it is 100 * 20 / 200 = 10.
                const double E0 = longest(h, w, 0.0);
                if (E0 <= along) {
                    // Narrower spacing alone makes the text fit.
                    const double spacing = E > E0 ? std::trunc((along - E0) * s / (E - E0)) : 0.0;
                    m_style.charSpacing = TruncToInt16(std::max(0.0, spacing));
                    m_layout.charSpacing = m_style.charSpacing;
                    // The size the spacing was worked out at (fit to frame, or forced).
                    if (forced || mode == FrameTextStyle::kFitFrame)
                        m_style.fontSize = TruncToInt16(std::max(1.0, h * 720.0 / upi));
                    m_style.widthPercent = 100.0;
                    return;
                }
                s = 0.0;
                m_style.charSpacing = 0;
                m_layout.charSpacing = 0.0;
            }
        }
        // First estimate by proportion: 800 available for a length of 1000 gives 80 per cent
        // width, or 0.8 of the height. A forced size shrinks its height here too.
        if (narrowing && !forced)
            w = along / E * 100.0;
        else
            h = along / E * h;
        fitted = true;
    }
    // A set size that fits the frame's height stays exactly as the user chose it; otherwise the
    // height found is stored, at least 1.
    if (!(mode == FrameTextStyle::kSetSize && !forced))
        m_style.fontSize = TruncToInt16(std::max(1.0, h * 720.0 / upi));
    m_style.widthPercent = Trunc1(w);
    if (fitted) {
        // The stored size was cut to a whole number, so the height is taken back from it and the
        // steps below measure what will really be drawn.
        h = m_style.fontSize * upi / 720.0;
        if (narrowing) {
            // Narrows by a tenth of a per cent until the longest line fits, stopping at about 5
            // per cent even if it still does not.
            while (E > along && w > 5.0) {
                w -= 0.1;
                E = longest(h, w, s);
            }
            m_style.widthPercent = Trunc1(w);
            bool widened = false;
            // Narrowing may leave a gap at the end of the line, which is filled by raising the
            // spacing one per cent at a time, up to 100.
            while (E < along && s < 100.0) {
                s += 1.0;
                E = longest(h, w, s);
                widened = true;
            }
            // The last step overshot unless the text came out exactly as long as the frame.
            if (widened && E > along)
                s -= 1.0;
            s = std::max(s, 0.0);
            m_style.charSpacing = TruncToInt16(s);
            m_layout.charSpacing = s;
        } else {
            // Measured again at the cut size; if the line is still too long, the height shrinks
            // once more in proportion.
            E = longest(h, 100.0, s);
            if (E > along)
                h = h * along / E;
            m_style.fontSize = TruncToInt16(std::max(1.0, h * 720.0 / upi));
            m_style.widthPercent = 100.0;
        }
    }
    if (m_style.widthPercent < 5.0)
        m_style.widthPercent = 5.0;
}

// ---- Layout ------------------------------------------------------------------------------------

CTxFrameParts::LayoutCache& CTxFrameParts::GetLayoutCache(CDC* dc)
{
    // Printer and screen measure characters differently, so each has its own cache. No device
    // context means the screen's.
    return dc && dc->IsPrinting() ? m_printCache : m_screenCache;
}

void CTxFrameParts::FreeLayoutCache(CDC* dc)
{
    if (!dc) {
        m_screenCache.clear();
        m_printCache.clear();
        return;
    }
    GetLayoutCache(dc).clear();
}

// Moves the frame so that its first point is the origin and, if an angle is asked for, sets its
// own to 0. The caller must hand the returned points and the angle to AttachRotation on every way
// out, or the frame stays displaced.
std::vector<DPoint> CTxFrameParts::DetachRotation(double* angle)
{
    std::vector<DPoint> saved = m_points;
    if (!m_points.empty()) {
        const DPoint origin = saved[0];
        for (DPoint& p : m_points) {
            p.x -= origin.x;
            p.y -= origin.y;
        }
    }
    if (angle) {
        *angle = m_dAngle;
        m_dAngle = 0.0;
    }
    return saved;
}

void CTxFrameParts::AttachRotation(const std::vector<DPoint>& saved, const double* angle)
{
    m_points = saved;
    if (angle)
        m_dAngle = *angle;
}

// Returns 1 when the cache was filled, 0 without a device context or characters. Cells are in
// reading order, line after line, with no marks between lines. Only the cache for this kind of
// device is replaced.
int CTxFrameParts::LayoutPlainText(CDC* dc, const std::string& text)
{
    if (!dc)
        return 0;
    FreeLayoutCache(dc);
    double angle = 0.0;
    const std::vector<DPoint> saved = DetachRotation(&angle);
    SetTextBoxes();
    // The mapping changes below are for measuring only; each return after this point restores both
    // the device context and the frame's points.
    const int state = dc->SaveDC();
    if (!dc->IsPrinting()) {
        // One inch holds units-per-inch logical units, whatever the view's zoom.
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(int(std::lround(m_dUnitsPerInch)), int(std::lround(m_dUnitsPerInch)));
        dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
        dc->SetWindowOrg(-4000, -4000);
    }
    std::vector<std::string> lines;
    PrepareLines(dc, text, lines);
    const int count = CountLineChars(lines);
    if (count == 0) {
        dc->RestoreDC(state);
        AttachRotation(saved, &angle);
        return 0;
    }
    LayoutCache& cache = GetLayoutCache(dc);
    cache.reserve(std::size_t(count));
    CFont f1, f2;
    CreateFaceFont(dc, f1, m_style.face1, m_style.face1Style, m_layout.charHeight,
                   m_layout.widthPercent, 0.0, 0);
    CreateFaceFont(dc, f2, m_style.face2, m_style.face2Style, m_layout.charHeight,
                   m_layout.widthPercent, 0.0, 0);
    // With this bit set, single-byte characters use the first face too.
    CFont* second = m_style.singleUsesFace1 & 1 ? &f1 : &f2;
    CFont* old = dc->SelectObject(&f1);
    for (int i = 0; i < int(lines.size()); ++i) {
        ApplyEvenSpacing(dc, lines[i], &f1, second);
        const DRect origin = GetLineOrigin(dc, lines[i], i, &f1, second);
        double running = 0.0;
        const std::vector<std::string> chars = Chars(lines[i]);
        for (int j = 0; j < int(chars.size()); ++j) {
            dc->SelectObject(IsSingleByteChar(chars[j]) ? second : &f1);
            const double cx = dc->GetTextExtent(chars[j]).cx;
            cache.push_back(NextCharacterCell(origin, running, j, cx));
        }
    }
    // The two fonts are destroyed on return, so the caller's font goes back first.
    if (old)
        dc->SelectObject(old);
    dc->RestoreDC(state);
    AttachRotation(saved, &angle);
    return 1;
}

// ---- Sizes and the canvas view's calls -----------------------------------------------------------

DPoint CTxFrameParts::MeasureContent(CDC* dc, const std::string& text)
{
    // An empty text still gets a size, so the result is never zero.
    if (text.empty())
        return {500.0, 50.0};
    std::vector<std::string> lines;
    const int n = SplitTextLines(text, lines, 0, 0, nullptr);
    const double h = TextHeightUnits();
    // Three lines of height 100 with 50 per cent spacing take 300 + 100 = 400. In a vertical frame
    // this block is the width and the longest line the height.
    const double block = n * h + (n - 1) * m_style.lineSpacing * h / 100.0;
    const LOGFONT first = FaceRecord(m_style.face1, m_style.face1Style);
    const LOGFONT second = FaceRecord(m_style.face2, m_style.face2Style);
    const double longest = MeasureLongestLine(dc, lines, first, second, h, m_style.widthPercent,
                                              m_style.charSpacing, nullptr);
    return Horizontal() ? DPoint{longest, block} : DPoint{block, longest};
}

DPoint CTxFrameParts::GetQrContentSize(CDC*)
{
    return GetQrSide(m_barcode.m_qr, true);
}

DPoint CTxFrameParts::GetContentSize(CDC* dc)
{
    if (m_nGroup == 0)
        return IsPhoneBookQr() ? GetQrContentSize(dc) : MeasureContent(dc, m_strOwnText);
    // Tested ahead of the QR case, so this field has its fixed square whatever the frame shows.
    if (m_nGroup == 1 && m_nField == 2)
        return {200.0, 200.0};
    if (IsPhoneBookQr())
        return GetQrContentSize(dc);
    return MeasureContent(dc, m_strMerged);
}

// Called for its effect on m_style; the split lines are thrown away.
void CTxFrameParts::FitTextOnly(CDC* dc, const std::string& text)
{
    if (text.empty())
        return;
    std::vector<std::string> scratch;
    FitPlainText(dc, text, scratch);
}

void CTxFrameParts::LayoutBoundText(CDC* dc, CTxEditSite* site, const std::string& text)
{
    if (m_nKind != kText)
        return;
    // Only these groups ask the site what kind of field they show. Without a site the kind is 0
    // and the text is fitted as plain text.
    if (m_nGroup == 1 || m_nGroup == 3 || m_nGroup == 5) {
        const int kind = site ? site->QueryCardData(m_nGroup, m_nField) : 0;
        if (kind == 2 && (m_style.nameAuto & 1)) {
            std::string family, given, extra;
            SplitName(text, family, given, extra);
            // A name that splits into neither part is left unfitted, with no fall back to plain
            // fitting.
            if (!family.empty() || !given.empty())
                FitName(dc, family, given, FindNameAlignEntry(family, given));
            return;
        }
        // Kinds 3 and 4 reach FitAddress as 0 and 1. Without the full-width conversion they are
        // fitted as plain text.
        if ((kind == 3 || kind == 4) && m_style.halfToFull) {
            std::vector<std::string> lines;
            FitAddress(dc, kind - 3, text, lines);
            return;
        }
    }
    FitTextOnly(dc, text);
}

void CTxFrameParts::LayoutText(CDC* dc, CTxEditSite* site)
{
    // A frame of group 0 holds its own text and needs no site; the others fit the value last
    // merged.
    if (m_nGroup == 0)
        FitTextOnly(dc, m_strOwnText);
    else
        LayoutBoundText(dc, site, m_strMerged);
}
