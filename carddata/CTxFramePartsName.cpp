// Name alignment of flow-in frames: a name split into family and given name is spaced by the
// entry of the name-alignment table for the two lengths, fitted into the frame and drawn
// character by character in a shadow pass and a main pass, with its underline.
#include "CTxFrameParts.h"

#include "NameAlignTable.h"

#include "graphics/CTxFDC.h"
#include "graphics/SjisString.h"
#include "graphics/StoredNumbers.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CPen.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts the text into its one- and two-byte characters. SjisTakeChar puts one character into ch and
// returns the position after it; a null pointer ends the loop, so an empty text gives an empty
// list.
std::vector<std::string> Chars(const std::string& text)
{
    std::vector<std::string> out;
    std::string ch;
    for (const char* p = text.c_str(); (p = SjisTakeChar(p, ch)) != nullptr;)
        out.push_back(ch);
    return out;
}

// Rounds halves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. A plain floor(v +
// 0.5) would turn -2.5 into -2 and shift negative positions against positive ones.
long RoundHalfAway(double v)
{
    return long(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Cuts to one decimal toward zero: 87.69 becomes 876.9, then 876, then 87.6. A width percentage
// cut this way does not exceed the computed one, so rounding cannot push the name over the frame.
double Trunc1(double v)
{
    return std::trunc(v * 10.0) * 0.1;
}

// These are percentages of different things: family and given are shares of each character's own
// advance, added between the characters of that part, while gap is a share of the character
// height, added between the two parts.
struct Spacings {
    double family = CNameAlignTable::kDefaultSpacing;
    double gap = CNameAlignTable::kDefaultSpacing;
    double given = CNameAlignTable::kDefaultSpacing;
};

Spacings SpacingsOf(const NameAlignEntry* entry)
{
    Spacings s;
    // A null entry means the table has nothing for this pair of lengths; the default spacings then
    // stand.
    if (entry) {
        s.family = entry->familySpacing;
        s.gap = entry->gap;
        s.given = entry->givenSpacing;
    }
    return s;
}

} // namespace

// ---- Table and split -----------------------------------------------------------------------------

void CTxFrameParts::LoadNameAlignTable()
{
    CNameAlignTable::Instance().LoadIfEmpty();
}

std::string CTxFrameParts::KanaToFullWidth(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A two-byte character is copied as a pair, because its second byte may lie in 0xA1 to
        // 0xDF and would otherwise be taken for a half-width kana. A lead byte at the very end of
        // the text has no partner and is copied alone further down.
        if (c >= 0x81 && (c <= 0x9F || (c >= 0xE0 && c <= 0xFC)) && i + 1 < text.size()) {
            out += text.substr(i, 2);
            ++i;
            continue;
        }
        if (c < 0xA1 || c > 0xDF) {
            out += char(c);
            continue;
        }
        WORD full = SjisFullWidthOf(c);
        if (full == 0) {
            out += char(c);
            continue;
        }
        // A voicing mark after a kana that takes one joins it (ｶﾞ -> ガ, ﾊﾟ -> パ, ｳﾞ -> ヴ).
        const unsigned char next = i + 1 < text.size() ? text[i + 1] : 0;
        // The kana that take a voicing mark are 0xB6 to 0xC4, 0xCA to 0xCE and 0xB3. After other
        // kana the mark is not consumed here and goes through the loop as a character of its own.
        const bool voiced = (c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE) || c == 0xB3;
        if (next == 0xDE && voiced) {
            // In the full-width table the voiced form follows its plain kana directly, hence the +
            // 1 (0x834A to 0x834B). The one for 0xB3 lies elsewhere and is named outright. The
            // extra ++i skips the mark just joined.
            full = c == 0xB3 ? 0x8394 : WORD(full + 1);
            ++i;
        } else if (next == 0xDF && c >= 0xCA && c <= 0xCE) {
            // The 0xCA to 0xCE row is stored as plain, voiced, semi-voiced, so the semi-voiced
            // form is two codes on: 0x836E becomes 0x8370.
            full = WORD(full + 2);
            ++i;
        }
        out += char(full >> 8);
        out += char(full & 0xFF);
    }
    return out;
}

int CTxFrameParts::CountSjisChars(const std::string& text)
{
    return int(Chars(text).size());
}

// Splits at the first full-width space after half-width kana have been widened. Further spaces
// stay in the given name, and a name without such a space goes whole into given with family empty.
// The result is 0 for an empty name and 1 otherwise.
int CTxFrameParts::SplitName(const std::string& name, std::string& family, std::string& given,
                             std::string& extra)
{
    family.clear();
    given.clear();
    extra.clear();
    if (name.empty())
        return 0;
    const std::string full = KanaToFullWidth(name);
    static const std::string kSpace = "\x81\x40"; // full-width space
    std::size_t at = 0;
    std::string ch;
    // The text is walked by characters rather than searched for the two bytes, since a second byte
    // 0x81 followed by '@' (0x40) would look like the space. at counts the bytes before the
    // current character.
    for (const char* p = full.c_str(); *p;) {
        const char* next = SjisTakeChar(p, ch);
        if (ch == kSpace) {
            family = full.substr(0, at);
            given = full.substr(at + 2);
            return 1;
        }
        at += ch.size();
        p = next;
    }
    given = full;
    return 1;
}

// The lookup key is the two character counts, not byte counts, so the parts should come from
// SplitName, where a kana and its joined voicing mark count as one character. SpacingsOf accepts a
// null result.
const NameAlignEntry* CTxFrameParts::FindNameAlignEntry(const std::string& family,
                                                        const std::string& given)
{
    CNameAlignTable& table = CNameAlignTable::Instance();
    table.LoadIfEmpty();
    return table.Find(CountSjisChars(family), CountSjisChars(given));
}

// ---- Fitting and placing -------------------------------------------------------------------------

double CTxFrameParts::FitName(CDC* dc, const std::string& family, const std::string& given,
                              const NameAlignEntry* entry)
{
    // Finds the size and width at which the name fits the frame and writes both into m_style; the
    // result is the length along the writing direction. The height starts at the frame's cross
    // extent or the set size, is corrected once for the length, and is then checked again with the
    // size as stored.
    const Spacings sp = SpacingsOf(entry);
    const LOGFONT first = FaceRecord(m_style.face1, m_style.face1Style);
    const LOGFONT second = FaceRecord(m_style.face2, m_style.face2Style);
    const DRect box = GetPointsBox();
    const double along = Horizontal() ? box.Width() : box.Height();
    const double cross = Horizontal() ? box.Height() : box.Width();
    const double upi = m_dUnitsPerInch;
    const int mode = m_style.sizeMode;
    const bool both = !family.empty() && !given.empty();
    const auto measure = [&](const std::string& part, double h, double w, double s) {
        return part.empty() ? 0.0 : MeasureText(dc, part, first, second, h, w, s, nullptr);
    };
    // The length at full width (100 percent) for character height h. The gap counts only between
    // two non-empty parts, so a lone given name is not widened by it.
    const auto length = [&](double h) {
        return measure(family, h, 100.0, sp.family) + (both ? sp.gap * h / 100.0 : 0.0) +
            measure(given, h, 100.0, sp.given);
    };
    // The factor 720 / upi turns drawing units into tenths of a point, with 1 as the lowest size.
    // In set-size mode the user's size is left as it is unless forced says that it had to give way
    // to the frame.
    const auto writeSize = [&](double h, double w, bool forced) {
        if (!(mode == FrameTextStyle::kSetSize && !forced))
            m_style.fontSize = TruncToInt16(std::max(1.0, h * 720.0 / upi));
        m_style.widthPercent = Trunc1(w);
    };

    double h = cross;
    bool forced = false;
    if (mode == FrameTextStyle::kSetSize) {
        const double set = Trunc1(m_style.fontSize * upi / 720.0);
        // A set size taller than the frame cannot be kept: the height stays at the cross extent
        // and forced lets the new size be stored.
        if (set > cross)
            forced = true;
        else
            h = set;
    }
    double L = length(h);
    double w = 100.0;
    const bool tooLong = L > along;
    // A name that is too long is made smaller in automatic mode or when forced, otherwise
    // narrowed. With 1000 available and a length of 1250, a height of 200 becomes 160, or the
    // width becomes 80 percent.
    if (tooLong) {
        if (mode == FrameTextStyle::kAuto || forced)
            h = h * along / L;
        else
            w = along / L * 100.0;
    }
    writeSize(h, w, forced);
    // The stored size is a whole number of tenths, and glyph widths do not scale exactly with
    // height, so the length is measured again with the size that will really be drawn. If it now
    // fits, the width returns to 100 percent.
    if (tooLong) {
        h = m_style.fontSize * upi / 720.0;
        L = length(h);
        w = 100.0;
        if (L > along) {
            if (mode == FrameTextStyle::kAuto) {
                forced = true;
                h = h * along / L;
            } else {
                // The size written by the first pass stands from here on; clearing forced keeps a
                // set size from being written again, and only the width takes up the rest.
                forced = false;
                w = along / L * 100.0;
            }
        }
        writeSize(h, w, forced);
    }
    // Below 5 percent the characters would be unreadable, so the width stops there. The length is
    // then measured at that width and may exceed the frame.
    if (m_style.widthPercent < 5.0) {
        m_style.widthPercent = 5.0;
        h = m_style.fontSize * upi / 720.0;
        return measure(family, h, 5.0, sp.family) + (both ? 5.0 * sp.gap * h / 10000.0 : 0.0) +
            measure(given, h, 5.0, sp.given);
    }
    // The length as drawn: a narrowed name is that much shorter than measured at full width
    // (so that its alignment in the frame comes out right).
    return L * m_style.widthPercent / 100.0;
}

// Measures with the size and width already in m_style and changes neither, unlike FitName.
// LayoutName needs it after putting a font size back, when the length returned by FitName no
// longer applies.
double CTxFrameParts::MeasureName(CDC* dc, const std::string& family, const std::string& given,
                                  const NameAlignEntry* entry)
{
    const Spacings sp = SpacingsOf(entry);
    const LOGFONT first = FaceRecord(m_style.face1, m_style.face1Style);
    const LOGFONT second = FaceRecord(m_style.face2, m_style.face2Style);
    const double h = TextHeightUnits();
    const double w = m_style.widthPercent;
    const auto measure = [&](const std::string& part, double s) {
        return part.empty() ? 0.0 : MeasureText(dc, part, first, second, h, w, s, nullptr);
    };
    const bool both = !family.empty() && !given.empty();
    return measure(family, sp.family) + (both ? w * sp.gap * h / 10000.0 : 0.0) +
        measure(given, sp.given);
}

// Fills m_layout for PlaceNameChars and the drawing methods. FitName changes m_style on the way,
// so the size and width found here are also the starting values of the next call.
void CTxFrameParts::LayoutName(CDC* dc, const std::string& family, const std::string& given,
                               const NameAlignEntry* entry)
{
    const std::int16_t before = m_style.fontSize;
    double total = FitName(dc, family, given, entry);
    // Fitting may reduce a set size but must not raise it. If it did, the former size is restored
    // and the name measured again for the alignment.
    if (m_style.sizeMode == FrameTextStyle::kSetSize && m_style.fontSize > before) {
        m_style.fontSize = before;
        total = MeasureName(dc, family, given, entry);
    }
    const DRect box = GetPointsBox();
    const double along = Horizontal() ? box.Width() : box.Height();
    const double cross = Horizontal() ? box.Height() : box.Width();
    const Spacings sp = SpacingsOf(entry);
    // The order family, gap, given is fixed: PlaceNameChars reads these three slots by index.
    m_layout.names[0] = sp.family;
    m_layout.names[1] = sp.gap;
    m_layout.names[2] = sp.given;
    m_layout.widthPercent = m_style.widthPercent;
    m_layout.charHeight = TextHeightUnits();
    m_layout.crossOffset = 0.0;
    // Spare room across the writing direction: position 1 takes half of it, position 2 none, other
    // values the full amount. With a frame of 300 and a height of 200 the offset is 50, 0 or 100.
    if (m_style.linePosition != 2 && cross - m_layout.charHeight > 0.0) {
        const double d = cross - m_layout.charHeight;
        m_layout.crossOffset = m_style.linePosition == 1 ? d / 2.0 : d;
    }
    // The length can exceed the frame, for example at the 5 percent floor. Free room is then taken
    // as zero, so that the name starts at the edge instead of before it.
    const double free = std::max(0.0, along - total);
    const double offset = m_style.alignment == 1 ? free / 2.0 : m_style.alignment == 2 ? free : 0.0;
    m_layout.alongX = Horizontal() ? offset : 0.0;
    m_layout.alongY = Horizontal() ? 0.0 : offset;
    m_layout.lineSpacing = 0.0;
    m_layout.charSpacing = 0.0;
}

// Computes one box per character relative to the frame's origin, in the order family then given,
// and adds an empty box at the final pen position. It needs m_layout filled by LayoutName. The
// fonts are unturned here; rotation is applied to the finished positions when drawing.
void CTxFrameParts::PlaceNameChars(CDC* dc, std::vector<DRect>& boxes, const std::string& family,
                                   const std::string& given)
{
    boxes.clear();
    CFont f1, f2;
    CreateFaceFont(dc, f1, m_style.face1, m_style.face1Style, m_layout.charHeight,
                   m_layout.widthPercent, 0.0, 0);
    CreateFaceFont(dc, f2, m_style.face2, m_style.face2Style, m_layout.charHeight,
                   m_layout.widthPercent, 0.0, 0);
    CFont* old = dc->SelectObject(&f1);
    double pen = 0.0;
    DPoint start{0.0, 0.0};
    const auto next = [&] { start = Horizontal() ? DPoint{pen, start.y} : DPoint{start.x, pen}; };
    const auto place = [&](const std::string& part, double spacing) {
        dc->SelectObject(&f1);
        const std::vector<std::string> chars = Chars(part);
        for (std::size_t i = 0; i < chars.size(); ++i) {
            dc->SelectObject(IsSingleByteChar(chars[i]) ? &f2 : &f1);
            const SIZE e = dc->GetTextExtent(chars[i]);
            boxes.push_back(DRect{start.x, start.y, start.x + e.cx, start.y + e.cy});
            pen += e.cx;
            // Spacing goes between the characters of a part and not after its last one, where the
            // gap between the parts takes over.
            if (i + 1 < chars.size())
                pen += e.cx * spacing / 100.0;
            next();
        }
    };
    place(family, m_layout.names[0]);
    if (!family.empty()) {
        // The gap shrinks with the width percentage like the characters do: a gap of 50 at 80
        // percent width and height 200 moves the pen by 80.
        pen += m_layout.names[1] * m_layout.widthPercent / 100.0 * m_layout.charHeight / 100.0;
        next();
    }
    place(given, m_layout.names[2]);
    boxes.push_back(DRect{start.x, start.y, start.x, start.y});
    // The fonts are locals, so the previous font has to be back in the device context before they
    // are destroyed.
    if (old)
        dc->SelectObject(old);
}

// Turns a box from PlaceNameChars into frame coordinates. Horizontal names count from the left
// edge, vertical ones from the right edge. The index is not checked; the last valid one is the
// empty end box.
DRect CTxFrameParts::GetCharRect(const std::vector<DRect>& boxes, int index) const
{
    const DRect& b = boxes[std::size_t(index)];
    const DRect frame = GetPointsBox();
    const double ox = Horizontal() ? frame.left : frame.right;
    const double oy = frame.top;
    return DRect{std::trunc(b.left) + ox, std::trunc(b.top) + oy, std::trunc(b.right) + ox,
                 std::trunc(b.bottom) + oy};
}

// ---- Drawing -----------------------------------------------------------------------------------

void CTxFrameParts::DrawName(CDC* dc, const std::string& text)
{
    if (!dc || text.empty())
        return;
    DrawTextWithEffect(dc, [this, &text](CDC& to) {
        // The shadow goes first so that the main characters cover it where the two overlap.
        DrawNamePass(&to, text, 1);
        DrawNamePass(&to, text, 0);
    });
}

void CTxFrameParts::DrawNamePass(CDC* dc, const std::string& text, int shadow)
{
    if (shadow && !m_style.shadow)
        return;
    const FrameTextFill& fill = shadow ? m_style.shadowFill : m_style.fill;
    const FrameTextPaint& paint = shadow ? m_style.shadowPaint : m_style.paint;
    // Shadow offsets are stored in tenths of a millimetre, 254 to the inch: an offset of 20 at 508
    // units per inch moves the shadow by 40 units.
    const DPoint origin = shadow ? DPoint{m_style.shadowX * m_dUnitsPerInch / 254.0,
                                          m_style.shadowY * m_dUnitsPerInch / 254.0}
                                 : DPoint{0.0, 0.0};
    if (fill.kind == 3)
        DrawNameCharsFilled(dc, text, paint, origin);
    else
        DrawNameChars(dc, text, fill, origin, shadow ? 0 : 1);
}

namespace {

// The split name, its entry and its character boxes, for one pass.
struct NameLayout {
    std::string family, given;
    std::vector<std::string> chars;
    // Holds one entry more than chars, because of the end box; equal indexes belong together.
    std::vector<DRect> boxes;
};

} // namespace

void CTxFrameParts::DrawNameChars(CDC* dc, const std::string& text, const FrameTextFill& fill,
                                  DPoint origin, int underline)
{
    NameLayout n;
    std::string extra;
    SplitName(text, n.family, n.given, extra);
    // A name made of a single full-width space splits into two empty parts and leaves nothing to
    // draw.
    if (n.family.empty() && n.given.empty())
        return;
    // The order matters: PlaceNameChars reads the height, width and spacings that LayoutName has
    // just stored.
    LayoutName(dc, n.family, n.given, FindNameAlignEntry(n.family, n.given));
    PlaceNameChars(dc, n.boxes, n.family, n.given);
    n.chars = Chars(n.family);
    for (const std::string& c : Chars(n.given))
        n.chars.push_back(c);
    // Vertical names start at the right edge, so their offset across the writing direction moves
    // them to the left.
    if (Horizontal())
        origin.y += m_layout.crossOffset;
    else
        origin.x -= m_layout.crossOffset;
    origin.x += m_layout.alongX;
    origin.y += m_layout.alongY;
    const long ox = RoundHalfAway(origin.x), oy = RoundHalfAway(origin.y);

    const int state = dc->SaveDC();
    CBrush hatch(GetHatchStyle(fill.hatch), fill.color);
    // Kind 2 fills glyph outlines with the hatch brush, its background colour showing between the
    // lines; other kinds are written as ordinary text. The null pen selected below keeps a border
    // off the outlines.
    if (fill.kind == 2) {
        dc->SelectObject(&hatch);
        dc->SetBkColor(fill.hatchBack);
        dc->SetBkMode(OPAQUE);
    } else {
        dc->SetTextColor(fill.color);
        dc->SetBkMode(TRANSPARENT);
    }
    dc->SelectStockObject(NULL_PEN);
    CFont f1, f2;
    // These fonts carry the frame's angle, so each glyph is turned by its font while the loop
    // turns its starting point about the frame's centre.
    CreateFaceFont(dc, f1, m_style.face1, m_style.face1Style, m_layout.charHeight,
                   m_layout.widthPercent, m_dAngle, 0);
    CreateFaceFont(dc, f2, m_style.face2, m_style.face2Style, m_layout.charHeight,
                   m_layout.widthPercent, m_dAngle, 0);
    CFont* second = m_style.singleUsesFace1 & 1 ? &f1 : &f2;
    dc->SelectObject(&f1);
    const DPoint centre = GetPointsBox().Center();
    const double radians = PartDegreesToRadians(m_dAngle);
    for (std::size_t i = 0; i < n.chars.size(); ++i) {
        const DRect r = GetCharRect(n.boxes, int(i));
        DPoint p{double(RoundHalfAway(r.left + origin.x)), double(RoundHalfAway(r.top + origin.y))};
        if (radians != 0.0)
            RotatePoints(radians, centre.x, centre.y, &p, 1);
        const POINT at{LONG(RoundHalfAway(p.x)), LONG(RoundHalfAway(p.y))};
        dc->SelectObject(IsSingleByteChar(n.chars[i]) ? second : &f1);
        if (fill.kind == 2)
            DrawGlyphOutline(dc, n.chars[i], at, centre, 0);
        else
            dc->TextOut(at.x, at.y, n.chars[i]);
    }
    // The shadow pass asks for no underline. The boxes of the first and last characters are moved
    // by the rounded origin but not turned, since DrawUnderline does the turning.
    if (underline && (m_style.face1Style & 4) && !n.chars.empty()) {
        DRect a = GetCharRect(n.boxes, 0);
        DRect b = GetCharRect(n.boxes, int(n.chars.size()) - 1);
        for (DRect* r : {&a, &b}) {
            r->left += ox;
            r->right += ox;
            r->top += oy;
            r->bottom += oy;
        }
        DrawUnderline(dc, a, b, 0.0);
    }
    // Restoring takes the local fonts and brush out of the device context before their destructors
    // run, and undoes the colours and modes set above.
    dc->RestoreDC(state);
}

void CTxFrameParts::DrawNameCharsFilled(CDC* dc, const std::string& text,
                                        const FrameTextPaint& paint, DPoint origin)
{
    NameLayout n;
    std::string extra;
    SplitName(text, n.family, n.given, extra);
    if (n.family.empty() && n.given.empty())
        return;
    const int state = dc->SaveDC();
    LayoutName(dc, n.family, n.given, FindNameAlignEntry(n.family, n.given));
    PlaceNameChars(dc, n.boxes, n.family, n.given);
    n.chars = Chars(n.family);
    for (const std::string& c : Chars(n.given))
        n.chars.push_back(c);
    // Keeps the pure shadow offset before the layout offsets are added; the painted box is
    // enlarged by it further down.
    const DPoint shift = origin;
    if (Horizontal())
        origin.y += m_layout.crossOffset;
    else
        origin.x -= m_layout.crossOffset;
    origin.x += m_layout.alongX;
    origin.y += m_layout.alongY;
    CFont f1, f2;
    CreateFaceFont(dc, f1, m_style.face1, m_style.face1Style, m_layout.charHeight,
                   m_layout.widthPercent, m_dAngle, 0);
    CreateFaceFont(dc, f2, m_style.face2, m_style.face2Style, m_layout.charHeight,
                   m_layout.widthPercent, m_dAngle, 0);
    CFont* second = m_style.singleUsesFace1 & 1 ? &f1 : &f2;
    dc->SelectObject(&f1);
    const DPoint centre = GetPointsBox().Center();
    const double radians = PartDegreesToRadians(m_dAngle);
    // The outlines of the whole name are collected into one path, which becomes the clip region.
    // One painted rectangle then shows through the letters, so a fill runs across the name as a
    // whole instead of starting anew in each character.
    if (dc->BeginPath()) {
        for (std::size_t i = 0; i < n.chars.size(); ++i) {
            const DRect r = GetCharRect(n.boxes, int(i));
            DPoint p{double(RoundHalfAway(r.left + origin.x)),
                     double(RoundHalfAway(r.top + origin.y))};
            if (radians != 0.0)
                RotatePoints(radians, centre.x, centre.y, &p, 1);
            dc->SelectObject(IsSingleByteChar(n.chars[i]) ? second : &f1);
            DrawGlyphOutline(dc, n.chars[i],
                             POINT{LONG(RoundHalfAway(p.x)), LONG(RoundHalfAway(p.y))}, centre, 1);
        }
        dc->EndPath();
        if (dc->SelectClipPath(RGN_AND)) {
            const PaintStyle style = BuildPaintStyle(dc, paint);
            CTxFDC fdc(dc->GetSafeHdc());
            fdc.SetPrinting(m_bPrintInvert);
            fdc.SetStyle(nullptr, nullptr, &style);
            DRect box = GetPointsBox();
            // The box grows only on the side the shadow moves to: a shift of 10 to the right adds
            // 10 at the right edge. Without this the displaced letters would be cut off at the
            // frame.
            box.Inflate(shift.x < 0 ? -shift.x : 0, shift.y < 0 ? -shift.y : 0,
                        shift.x > 0 ? shift.x : 0, shift.y > 0 ? shift.y : 0);
            fdc.DrawRect(box, m_dAngle, centre.x, centre.y);
        } else {
            dc->AbortPath();
        }
    }
    // Also removes the clip region, which would otherwise confine later drawing to the letters.
    dc->RestoreDC(state);
}

// A horizontal line runs under the boxes from the first left edge to the last right edge. A
// vertical one runs one character width to the left of the first box's left edge, from the first
// top to the last bottom. Both ends are then turned with the frame.
void CTxFrameParts::DrawUnderline(CDC* dc, const DRect& first, const DRect& last, double base)
{
    DPoint ends[2];
    if (Horizontal()) {
        ends[0] = {first.left, first.bottom};
        ends[1] = {last.right, first.bottom};
    } else {
        const double x = first.left - (first.right - first.left);
        ends[0] = {x, first.top};
        ends[1] = {x, last.bottom};
    }
    if (m_dAngle != 0.0) {
        const DPoint c = GetPointsBox().Center();
        RotatePoints(PartDegreesToRadians(m_dAngle), c.x, c.y, ends, 2);
    }
    DrawThickLine(dc, ends[0], ends[1], base);
}

void CTxFrameParts::DrawThickLine(CDC* dc, DPoint a, DPoint b, double base)
{
    // A base of 0 takes the thickness from the character height: 5 percent, cut to whole strokes
    // and at least one, so a height of 130 gives 6.
    const double thickness = base == 0.0 ? m_layout.charHeight : base;
    const int n = std::max(1, int(std::trunc(thickness * 0.05)));
    CPen pen(PS_SOLID, 1, m_style.fill.color);
    CPen* old = dc->SelectObject(&pen);
    const double t = PartDegreesToRadians(m_dAngle);
    // The thickness is built from parallel one-unit strokes, each moved one unit further along
    // (sin t, cos t); at angle 0 that is straight down.
    for (int k = 0; k < n; ++k) {
        const double dx = k * std::sin(t), dy = k * std::cos(t);
        dc->MoveTo(int(RoundHalfAway(a.x + dx)), int(RoundHalfAway(a.y + dy)));
        dc->LineTo(int(RoundHalfAway(b.x + dx)), int(RoundHalfAway(b.y + dy)));
    }
    if (old)
        dc->SelectObject(old);
}
