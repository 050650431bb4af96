// The layout engine of the text part: measuring, placing characters along a line with the
// letter spacing, breaking lines with the Japanese rules, justifying, aligning, stacking lines
// with the line spacing, and fitting the box. All of it works on the expanded text.
#include "CDCTextMeasure.h"
#include "CTxTextParts.h"

#include "graphics/StoredNumbers.h"
#include "model/CFontList.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Halves move away from zero: -0.5 gives -1, while 2.4 gives 2.
double RoundHalfAway(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

} // namespace

// ---- Fonts and measures -----------------------------------------------------------------------

double CTxTextParts::SizeToUnits(double layoutScale, int unit, double size)
{
    // Units 0 and 1 are scaled by layoutScale: at 1440, a size of 105 in unit 0 becomes 1440 * 105
    // / 720 = 210. A size in any other unit is taken as layout units already.
    switch (unit) {
    case 0: return layoutScale * size / 720.0;
    case 1: return layoutScale * size / 254.0;
    default: return size;
    }
}

bool CTxTextParts::CreateStyleFont(CDC* dc, CFont& font, const TextStyleRecord& style, double angle)
{
    return CreateStyleFont(dc, font, style, angle, m_dScale, !IsHorizontal());
}

// Takes the character set and pitch from the installed face of that name and returns false when
// the face is not installed, dc is null or the creation fails. The angle is in radians. The font
// is only created, so selecting it, and deselecting it before it is destroyed, is the caller's
// task.
bool CTxTextParts::CreateStyleFont(CDC* dc, CFont& font, const TextStyleRecord& style, double angle,
                                   double layoutScale, bool vertical)
{
    // The length is limited by the field, so a face that fills it without a terminator is read no
    // further.
    const std::string face(style.face, strnlen(style.face, sizeof style.face));
    const ENUMLOGFONT* entry = CFontList::Installed().FindFace(face);
    if (!entry || !dc)
        return false;
    const LOGFONT& known = entry->elfLogFont;
    int h = RoundToInt(SizeToUnits(layoutScale, style.unit, style.size));
    int w = 0;
    std::string name = face;
    bool turned = false;
    // On Windows, the "@" form of a Japanese font holds the glyphs turned for vertical writing.
    // The longer name is cut to what a LOGFONT face can hold.
    if (vertical && known.lfCharSet == SHIFTJIS_CHARSET) {
        name = "@" + face;
        turned = true;
        if (name.size() > LF_FACESIZE - 1)
            name.resize(LF_FACESIZE - 1);
    }
    // GDI wants tenths of a degree: an angle of pi / 2 gives 900. Vertical text takes 900 off the
    // escapement alone, so that the line runs downwards while the orientation keeps the part's
    // angle.
    const int o = int(RoundHalfAway(angle * 180.0 * 10.0 / 3.141592653589793));
    const int escapement = o + (vertical ? -900 : 0);
    const LONG weight = (style.styleBits & TextStyleRecord::kBold) ? FW_BOLD : FW_NORMAL;
    const BYTE italic = (style.styleBits & TextStyleRecord::kItalic) ? 1 : 0;
    // The width of the natural font is known only after making it, so a temporary one is created
    // and measured first. It is deselected again before it goes out of scope.
    if (style.widthMode != 0) {
        CFont natural;
        natural.CreateFont(-h, 0, escapement, o, weight, italic, 0, 0, known.lfCharSet,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                           known.lfPitchAndFamily, name.c_str());
        CFont* old = dc->SelectObject(&natural);
        TEXTMETRIC tm;
        const double a = dc->GetTextMetrics(&tm) ? double(tm.tmAveCharWidth) : 0.0;
        if (old)
            dc->SelectObject(old);
        // In a turned font the glyph's visible width lies along the font's height, so the two swap
        // roles for the scaling and swap back after it. With h = 20, a = 10 and a width of 50%,
        // upright text gets height 20 and width 5, turned text height 10 and width 10.
        double H = turned ? a : h, W = turned ? h : a;
        if (style.widthMode == 1)
            W = RoundHalfAway(W * style.widthPercent / 100.0);
        else if (style.widthMode == 2)
            H = RoundHalfAway(H * style.heightPercent / 100.0);
        else if (style.widthMode == 3)
            W = RoundHalfAway(SizeToUnits(layoutScale, style.unit, style.absWidth));
        if (turned)
            std::swap(H, W);
        h = TruncToInt(H);
        w = TruncToInt(W);
    }
    // A negative height asks GDI for the character height without internal leading, and a width of
    // 0 leaves the choice of the natural width to GDI.
    return font.CreateFont(-h, w, escapement, o, weight, italic, 0, 0, known.lfCharSet,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                           known.lfPitchAndFamily, name.c_str()) != 0;
}

// Measures the style without the part's rotation. The old font goes back into the DC before the
// local one is destroyed, and the result is false if the font or the metrics cannot be had.
bool CTxTextParts::MeasureStyle(CDC* dc, const TextStyleRecord& style, TEXTMETRIC* metrics)
{
    CFont font;
    if (!dc || !metrics || !CreateStyleFont(dc, font, style, 0.0))
        return false;
    CFont* old = dc->SelectObject(&font);
    const bool ok = dc->GetTextMetrics(metrics) != 0;
    if (old)
        dc->SelectObject(old);
    return ok;
}

// The extent across the line is the height in horizontal text and the width in vertical text, so
// the height percentage counts only in the first and the two width modes only in the second. A
// size of 40 with a width of 50% is 40 thick horizontally and 20 vertically.
double CTxTextParts::StyleThickness(const TextStyleRecord& style) const
{
    const double x = SizeToUnits(m_dScale, style.unit, style.size);
    const bool horizontal = IsHorizontal();
    switch (style.widthMode) {
    case 3: return horizontal ? x : SizeToUnits(m_dScale, style.unit, style.absWidth);
    case 2: return horizontal ? x * style.heightPercent / 100.0 : x;
    case 1: return horizontal ? x : x * style.widthPercent / 100.0;
    default: return x;
    }
}

// Reads one character and returns its byte count, which is at least 1, so loops over the text move
// on. A lead byte with nothing after it before end counts as a single byte, so the read does not
// pass end. k must be a character's first byte.
int CTxTextParts::CharAt(int k, int end, UINT* code) const
{
    const TextEditBuffer& b = *m_pBuffer;
    const BYTE c = b.text[std::size_t(k)];
    if (cp932::IsLeadByte(c) && k + 1 < end) {
        *code = (UINT(c) << 8) | b.text[std::size_t(k + 1)];
        return 2;
    }
    *code = c;
    return 1;
}

// Each character's advance is stored at its first byte and 0 at its trail byte, so adding up the
// bytes counts it once. The style is selected only when it changes along the text.
void CTxTextParts::ComputeAdvances(CTextMeasure& measure)
{
    if (!m_pBuffer)
        return;
    TextEditBuffer& b = *m_pBuffer;
    const bool vertical = !IsHorizontal();
    int selected = -1;
    for (int k = 0; k < b.n;) {
        const int si = std::min<int>(b.styleIndex[std::size_t(k)], std::max(0, b.s - 1));
        const TextStyleRecord& st = b.styles[std::size_t(si)];
        if (si != selected) {
            measure.SelectStyle(st, m_dScale, vertical);
            selected = si;
        }
        UINT code = 0;
        const int bytes = CharAt(k, b.n, &code);
        const double size = SizeToUnits(m_dScale, st.unit, st.size);
        double a = measure.GlyphAdvance(code, bytes);
        // A glyph that reports no width gets its full size if it is double-byte and half of it
        // otherwise: at size 24, that is 24 or 12.
        if (a == 0.0)
            a = bytes == 2 ? size : size / 2;
        b.advances[std::size_t(k)] = a;
        if (bytes == 2)
            b.advances[std::size_t(k + 1)] = 0.0;
        k += bytes;
    }
}

// Without a dc the screen's is used; if there is none either, the stored advances stay as they
// are.
void CTxTextParts::ComputeAdvances(CDC* dc)
{
    CDC* use = dc ? dc : GetScreenDC();
    if (!use)
        return;
    CDCTextMeasure measure(*use);
    ComputeAdvances(measure);
}

// A non-zero argument asks for the room along a line, 0 for the room in which the lines are
// stacked. A box of 300 by 80 gives 300 and 80 in horizontal text and the reverse in vertical
// text.
double CTxTextParts::AvailableLength(int along)
{
    const DRect box = GetRect();
    const bool horizontal = IsHorizontal();
    if (along)
        return horizontal ? box.Width() : box.Height();
    return horizontal ? box.Height() : box.Width();
}

// ---- One line ---------------------------------------------------------------------------------

double CTxTextParts::SqueezedLength(int line, int bytes) const
{
    // Each gap closes by a quarter of the two advances, at most half the previous one.
    const TextEditBuffer& b = *m_pBuffer;
    const int first = b.lines[std::size_t(line)].first, end = first + bytes;
    double t = 0.0, q = 0.0;
    for (int k = first; k < end;) {
        UINT code = 0;
        const int n = CharAt(k, end, &code);
        const double m = b.advances[std::size_t(k)];
        // For three advances of 20 the length goes 20, then 20 - 10 + 20 = 30, then 30 - 10 + 20 =
        // 40, against 60 unsqueezed.
        if (k > first)
            t = std::max(t - (m + q) / 4, t - q / 2);
        t += m;
        q = m;
        k += n;
    }
    return t;
}

// keep and the result count bytes from the start of the line, whereas squeezedStart is a place in
// the whole text. When no closing mark follows, or no better break exists, keep comes back
// unchanged.
int CTxTextParts::SqueezeKeep(int line, int keep, int squeezedStart)
{
    // Closing marks right after the squeezed one may not begin the next line either: they are
    // squeezed in as well, or, when they do not fit, the last character before them that may
    // begin a line goes down with them.
    const TextEditBuffer& b = *m_pBuffer;
    const TextLineRecord& rec = b.lines[std::size_t(line)];
    const int first = rec.first, end = rec.first + rec.count;
    int run = keep;
    UINT code = 0;
    while (first + run < end) {
        const int n = CharAt(first + run, end, &code);
        if (!IsKinsokuLineStart(code))
            break;
        run += n;
    }
    if (run > keep) {
        if (SqueezedLength(line, run) <= AvailableLength(1))
            return run;
        // The last character before the squeezed one that may begin a line, unless it is the
        // line's first.
        int head = -1;
        for (int k = first; k < squeezedStart;) {
            const int n = CharAt(k, squeezedStart, &code);
            if (!IsKinsokuLineStart(code))
                head = k;
            k += n;
        }
        if (head > first)
            return head - first;
    }
    return keep;
}

// Tells BreakLine what to do with the character that no longer fits: 0 breaks before it, 1
// squeezes it into this line, 2 takes the previous character down with it. The forbidden line
// start is tested first, and it is squeezed in only if the closed-up length fits.
int CTxTextParts::CheckKinsoku(int line, UINT previousCode, UINT currentCode, int bytesThrough)
{
    TextEditBuffer& b = *m_pBuffer;
    const TextLineRecord& rec = b.lines[std::size_t(line)];
    if (IsKinsokuLineStart(currentCode))
        return SqueezedLength(line, bytesThrough) <= AvailableLength(1) ? 1 : 0;
    // The previous character moves down with the current one, unless it begins the line.
    if (IsKinsokuLineEnd(previousCode)) {
        int k = rec.first, prevStart = -1;
        const int end = rec.first + bytesThrough;
        while (k < end) {
            UINT code = 0;
            const int bytes = CharAt(k, end, &code);
            if (k + bytes >= end)
                break;
            prevStart = k;
            k += bytes;
        }
        // If the previous character begins the line, moving it down would leave this line empty
        // and the next one with the same text, so breaking would make no progress.
        if (prevStart > rec.first)
            return 2;
    }
    return 0;
}

// Spreads or closes the gaps so that the first bytes of the line fill the available length, and
// stores the spacing found in the record. The three out parameters may be null.
void CTxTextParts::JustifyLine(int line, int bytes, int* count, double* extent, int* next)
{
    TextEditBuffer& b = *m_pBuffer;
    TextLineRecord& rec = b.lines[std::size_t(line)];
    const double A = AvailableLength(1);
    const int end = rec.first + bytes;
    double T = 0.0, d = 0.0;
    int j = 0;
    for (int k = rec.first; k < end;) {
        UINT code = 0;
        const int n = CharAt(k, end, &code);
        if (j == 0)
            d = b.advances[std::size_t(k)];
        T += b.advances[std::size_t(k)];
        ++j;
        k += n;
    }
    double e = 0.0;
    // Each gap takes a share of the two advances beside it, and the first advance stands for both
    // end characters in the sum. For three advances of 20 in 50 units, T is 60, the denominator 80
    // and e = -25; each gap closes by 40 * 25 * 0.005 = 5, and the line ends at 50. One character
    // has no gap and keeps e = 0.
    const double denominator = T + d * (j - 2);
    if (j >= 2 && denominator != 0.0)
        e = (A - T) * 200.0 / denominator;
    double pos = 0.0, prev = 0.0;
    bool first = true;
    for (int k = rec.first; k < end;) {
        UINT code = 0;
        const int n = CharAt(k, end, &code);
        const double a = b.advances[std::size_t(k)];
        if (!first)
            pos += (a + prev) * e * 0.005;
        b.positions[std::size_t(k)] = pos;
        pos += a;
        if (n == 2)
            b.positions[std::size_t(k + 1)] = pos;
        prev = a;
        first = false;
        k += n;
    }
    // The mark makes PositionLine use this line's own spacing instead of the header's, and keeps
    // AlignLine from spreading the line a second time.
    rec.code = TextLineRecord::kJustified;
    rec.spacing = e;
    rec.extent = pos;
    if (count)
        *count = j;
    if (extent)
        *extent = pos;
    if (next)
        *next = end;
}

// Places the characters from 0 until one passes the available length, then moves the rest into a
// new record behind this line and returns 1. When the whole line stays together, the result is 0.
// The advances must have been measured before.
int CTxTextParts::BreakLine(int line)
{
    TextEditBuffer& b = *m_pBuffer;
    TextLineRecord& rec = b.lines[std::size_t(line)];
    const double L = m_header.letterSpacing;
    rec.start = 0.0;
    rec.code = 0;
    rec.spacing = L;
    const double A = AvailableLength(1);
    const int first = rec.first;
    const int end = rec.first + rec.count;
    if (rec.count == 0) {
        rec.extent = 0.0;
        // positions has one entry behind the last byte of the text, and only the last line may
        // write it; for another line that entry belongs to the line after it.
        if (line == b.l - 1)
            b.positions[std::size_t(end)] = 0.0;
        return 0;
    }
    // A split needs a free line record and a line count below the limit; otherwise the line
    // keeps the rest of its paragraph whole.
    const bool canSplit = b.l < TextEditBuffer::kMaxLaidOutLines;
    double pos = 0.0, pos0 = 0.0;
    double p = b.advances[std::size_t(first)];
    int prevStart = -1;
    UINT prevCode = 0;
    b.positions[std::size_t(first)] = 0.0;
    for (int k = first; k < end;) {
        UINT code = 0;
        const int bytes = CharAt(k, end, &code);
        const double a = b.advances[std::size_t(k)];
        if (k > first) {
            pos0 = pos;
            // The letter spacing is a percentage of the mean of the two advances: 10 between two
            // characters of 20 adds 2.
            if (L != 0.0)
                pos += (a + p) * L * 0.005;
            // Negative spacing closes a gap by at most half the previous advance: at -100 two
            // characters of 20 overlap by 10, not 20.
            pos = std::max(pos, pos0 - p / 2);
            p = a;
        }
        // A line feed takes no room, so it neither causes a break nor adds to the extent.
        if (code == 0x0A) {
            b.positions[std::size_t(k)] = pos;
            k += bytes;
            continue;
        }
        // The first character stays even when it is wider than the box, so a split keeps at least
        // one character in the line.
        if (k > first && pos + a > A) {
            if (!canSplit) {
                m_bLineLimitHit = true;
            } else {
                const int r = CheckKinsoku(line, prevCode, code, k + bytes - first);
                int keep = 0;
                double extent = 0.0;
                if (r == 0) {
                    keep = k - first;
                    // pos0 is the previous character's far edge, before the spacing that led to
                    // the character now moved down.
                    extent = pos0;
                } else if (r == 1) {
                    keep = SqueezeKeep(line, k + bytes - first, k);
                    JustifyLine(line, keep, nullptr, &extent, nullptr);
                    // A paragraph's line feed stays with its squeezed last character rather
                    // than making an empty line of its own.
                    UINT rest = 0;
                    if (keep < rec.count && keep + CharAt(first + keep, end, &rest) == rec.count &&
                        rest == 0x0A) {
                        b.positions[std::size_t(first + keep)] = extent;
                        keep = rec.count;
                    }
                    if (keep == rec.count) {
                        if (line == b.l - 1)
                            b.positions[std::size_t(end)] = extent;
                        rec.extent = extent;
                        return 0;
                    }
                } else {
                    // The previous character goes down as well, and those left are spread to fill
                    // the line. CheckKinsoku gives 2 only when that leaves at least one.
                    keep = prevStart - first;
                    JustifyLine(line, keep, nullptr, &extent, nullptr);
                }
                // Split: the lines after this one move up by one.
                for (int i = b.l; i > line + 1; --i)
                    b.lines[std::size_t(i)] = b.lines[std::size_t(i - 1)];
                TextLineRecord next;
                next.first = WORD(first + keep);
                // The remainder is worked out from the old count, so it must come before rec.count
                // is cut.
                next.count = WORD(rec.count - keep);
                next.code = 0;
                next.spacing = L;
                rec.count = WORD(keep);
                rec.extent = extent;
                b.lines[std::size_t(line + 1)] = next;
                ++b.l;
                return 1;
            }
        }
        b.positions[std::size_t(k)] = pos;
        pos += a;
        // The trail byte's entry holds the character's far edge, whereas the first byte holds the
        // near one.
        if (bytes == 2)
            b.positions[std::size_t(k + 1)] = pos;
        prevStart = k;
        prevCode = code;
        k += bytes;
    }
    if (line == b.l - 1)
        b.positions[std::size_t(end)] = pos;
    rec.extent = pos;
    return 0;
}

// Places the characters as BreakLine does but keeps the line whole, whatever its length. It resets
// the start and overwrites the positions, so alignment has to be applied again afterwards.
double CTxTextParts::PositionLine(int line)
{
    TextEditBuffer& b = *m_pBuffer;
    TextLineRecord& rec = b.lines[std::size_t(line)];
    rec.start = 0.0;
    const double L = rec.code == TextLineRecord::kJustified ? rec.spacing : m_header.letterSpacing;
    const int first = rec.first, end = rec.first + rec.count;
    double pos = 0.0;
    double p = rec.count > 0 ? b.advances[std::size_t(first)] : 0.0;
    if (rec.count > 0)
        b.positions[std::size_t(first)] = 0.0;
    for (int k = first; k < end;) {
        UINT code = 0;
        const int bytes = CharAt(k, end, &code);
        const double a = b.advances[std::size_t(k)];
        if (k > first) {
            const double pos0 = pos;
            if (L != 0.0)
                pos += (a + p) * L * 0.005;
            pos = std::max(pos, pos0 - p / 2);
            p = a;
        }
        b.positions[std::size_t(k)] = pos;
        if (code != 0x0A) {
            pos += a;
            if (bytes == 2)
                b.positions[std::size_t(k + 1)] = pos;
        }
        k += bytes;
    }
    if (line == b.l - 1)
        b.positions[std::size_t(end)] = pos;
    rec.extent = pos;
    return pos;
}

// Counts up to the line feed, which is not included, and takes a double-byte character as one.
int CTxTextParts::CountLineChars(int line) const
{
    const TextEditBuffer& b = *m_pBuffer;
    const TextLineRecord& rec = b.lines[std::size_t(line)];
    const int end = rec.first + rec.count;
    int count = 0;
    for (int k = rec.first; k < end;) {
        UINT code = 0;
        const int bytes = CharAt(k, end, &code);
        if (code == 0x0A)
            break;
        ++count;
        k += bytes;
    }
    return count;
}

// Moves the line's start or, for alignment 3, spreads its characters. The free room F is never
// negative, so a line longer than the box begins at 0. Returns 1 when it has set the line and 0
// when it has left it alone.
int CTxTextParts::AlignLine(int line)
{
    TextEditBuffer& b = *m_pBuffer;
    TextLineRecord& rec = b.lines[std::size_t(line)];
    const double A = AvailableLength(1);
    const double F = std::max(0.0, A - rec.extent);
    switch (m_header.lineAlign) {
    case 1: rec.start = F / 2; return 1;
    case 2: rec.start = F; return 1;
    case 3: {
        if (rec.code == TextLineRecord::kJustified)
            return 0;
        // The extra length is shared among the gaps between the line's characters (h of them,
        // counted as characters, a double-byte character once).
        const int h = CountLineChars(line);
        // One character or none has no gap to widen, so the line is centred instead.
        if (h < 2) {
            rec.start = F / 2;
            return 1;
        }
        const int end = rec.first + rec.count;
        int m = 0;
        double last = 0.0;
        for (int k = rec.first; k < end;) {
            UINT code = 0;
            const int bytes = CharAt(k, end, &code);
            if (code == 0x0A) {
                b.positions[std::size_t(k)] += last;
                break;
            }
            // h characters have h - 1 gaps, so the first stays and the last moves by all of F:
            // with F = 30 and h = 4 the shifts are 0, 10, 20 and 30. A line feed moves with the
            // last character.
            last = F * m / (h - 1);
            for (int j = 0; j < bytes; ++j)
                b.positions[std::size_t(k + j)] += last;
            ++m;
            k += bytes;
        }
        rec.extent = A;
        return 1;
    }
    default: return 0;
    }
}

// The thickest style in the line decides. An empty line has no character to ask, so it takes the
// style before it, or the caret's style when there is nothing before it.
double CTxTextParts::LineThickness(int line) const
{
    const TextEditBuffer& b = *m_pBuffer;
    const TextLineRecord& rec = b.lines[std::size_t(line)];
    if (rec.count == 0) {
        const int si = StyleOfPreviousChar(line, 0);
        if (si < 0)
            return StyleThickness(m_caretStyle);
        return StyleThickness(b.styles[std::size_t(si)]);
    }
    double t = 0.0;
    for (int k = rec.first; k < rec.first + rec.count; ++k) {
        const int si = b.styleIndex[std::size_t(k)];
        if (si < b.s)
            t = std::max(t, StyleThickness(b.styles[std::size_t(si)]));
    }
    return t;
}

// At the start of a line with text it gives the style of the line's first character, elsewhere
// that of the character before the offset, and -1 when nothing precedes.
int CTxTextParts::StyleOfPreviousChar(int line, int offset) const
{
    const TextEditBuffer& b = *m_pBuffer;
    const TextLineRecord& rec = b.lines[std::size_t(line)];
    if (rec.count > 0 && offset == 0)
        return b.styleIndex[std::size_t(rec.first)];
    int k = rec.first + offset - 1;
    if (k < 0)
        return -1;
    // One byte earlier when the byte is a trail byte or follows a line feed.
    bool trail = false;
    // In code page 932 a trail byte may have the value of a lead byte, so the text is walked from
    // its beginning to tell them apart. With a double-byte character at bytes 0 and 1 and k = 1,
    // the walk finds a trail byte, and k goes back to 0.
    for (int i = 0; i < k;) {
        const int bytes = cp932::IsLeadByte(b.text[std::size_t(i)]) && i + 1 < b.n ? 2 : 1;
        if (i + bytes > k) {
            trail = i + 1 == k && bytes == 2;
            break;
        }
        i += bytes;
    }
    if (k > 0 && (trail || b.text[std::size_t(k - 1)] == 0x0A))
        --k;
    return b.styleIndex[std::size_t(k)];
}

// ---- All lines --------------------------------------------------------------------------------

int CTxTextParts::StackLines(int first)
{
    if (!m_pBuffer || m_pBuffer->l == 0)
        return 0;
    TextEditBuffer& b = *m_pBuffer;
    const double S = m_header.lineSpacing;
    // Each line builds on the one before it, so the lines before first must already be stacked
    // correctly.
    for (int i = std::max(0, first); i < b.l; ++i) {
        TextLineRecord& rec = b.lines[std::size_t(i)];
        rec.thickness = LineThickness(i);
        if (i == 0) {
            rec.across = 0.0;
        } else {
            const TextLineRecord& prev = b.lines[std::size_t(i - 1)];
            rec.across = prev.across + prev.thickness;
            // The line spacing is a percentage of the mean of the two thicknesses: lines of 20 and
            // 30 with a spacing of 50 put the second at 20 + 50 * 50 * 0.005 = 32.5.
            if (S != 0.0)
                rec.across += (prev.thickness + rec.thickness) * S * 0.005;
        }
    }
    return 1;
}

// Joins the lines of each paragraph from first on, then breaks, aligns and stacks them anew for
// the present box. It uses the stored advances and leaves the box alone, so the callers measure
// before it and fit the box after it. The result is 0 when a needed split was refused at the line
// limit.
int CTxTextParts::Relayout(int first)
{
    if (!m_pBuffer)
        return 0;
    TextEditBuffer& b = *m_pBuffer;
    first = std::max(0, first);
    // Joining: every line from first ends with a line feed, except possibly the last.
    for (int i = first; i + 1 < b.l;) {
        TextLineRecord& rec = b.lines[std::size_t(i)];
        const bool endsParagraph =
            rec.count > 0 && b.text[std::size_t(rec.first + rec.count - 1)] == 0x0A;
        if (endsParagraph) {
            ++i;
            continue;
        }
        // Lines lie one behind the other in the text, so adding the counts joins them. i stays
        // where it is, since the joined line may still not end its paragraph.
        rec.count = WORD(rec.count + b.lines[std::size_t(i + 1)].count);
        for (int j = i + 1; j + 1 < b.l; ++j)
            b.lines[std::size_t(j)] = b.lines[std::size_t(j + 1)];
        --b.l;
    }
    // Breaking. Lines stop being split when the limit is reached: the line that reaches it
    // keeps the rest of its paragraph, so no text is lost.
    m_bLineLimitHit = false;
    // BreakLine puts the remainder right behind line i and raises b.l, so the loop comes to it
    // next and breaks it further if needed.
    for (int i = first; i < b.l; ++i) {
        BreakLine(i);
        AlignLine(i);
    }
    StackLines(first);
    return m_bLineLimitHit ? 0 : 1;
}

// ---- The box ----------------------------------------------------------------------------------

int CTxTextParts::FitAcross(int exact)
{
    if (!m_pBuffer || m_pBuffer->l == 0)
        return 0;
    const TextEditBuffer& b = *m_pBuffer;
    const TextLineRecord& last = b.lines[std::size_t(b.l - 1)];
    // The total depth is read from the last line alone, which is correct only after StackLines has
    // run.
    const double total = last.across + last.thickness;
    // Without exact the box only grows; with it, the box also shrinks to the lines.
    if (AvailableLength(0) >= total && !exact)
        return 0;
    DRect box = GetRect();
    // Horizontal text keeps the top edge and moves the bottom one; vertical text keeps the right
    // edge, where its first line stands, and moves the left one.
    if (IsHorizontal())
        box.bottom = box.top + total;
    else
        box.left = box.right - total;
    // A side of zero length is widened to 1 unit.
    if (box.right == box.left)
        box.right = box.left + 1.0;
    if (box.bottom == box.top)
        box.bottom = box.top + 1.0;
    SetBox(box);
    return 1;
}

// Keeps the present line breaks and makes the box as long as its longest line needs, so it can
// make the box longer or shorter.
void CTxTextParts::FitAlong()
{
    if (!m_pBuffer)
        return;
    TextEditBuffer& b = *m_pBuffer;
    double longest = 0.0;
    for (int i = 0; i < b.l; ++i) {
        PositionLine(i);
        AlignLine(i);
        longest = std::max(longest, b.lines[std::size_t(i)].extent);
    }
    // With 2 units to spare, the longest line stays below the length at which BreakLine would
    // split it.
    const double Lmax = longest + 2.0;
    if (Lmax == AvailableLength(1))
        return;
    DRect box = GetRect();
    if (IsHorizontal())
        box.right = box.left + Lmax;
    else
        box.bottom = box.top + Lmax;
    SetBox(box);
}

// Makes the box at least as long as the largest style size, and at least 1 unit: sizes of 12 and
// 40 units widen a horizontal box of 30 to 40. Horizontal text moves the right edge, vertical text
// the top one. Returns 1 if the box changed.
int CTxTextParts::EnsureMinLength()
{
    double M = 1.0;
    if (m_pBuffer)
        for (int i = 0; i < m_pBuffer->s; ++i) {
            const TextStyleRecord& st = m_pBuffer->styles[std::size_t(i)];
            M = std::max(M, SizeToUnits(m_dScale, st.unit, st.size));
        }
    DRect box = GetRect();
    const DRect before = box;
    if (IsHorizontal())
        box.right = std::max(box.right, box.left + M);
    else
        box.top = std::min(box.top, box.bottom - M);
    if (box.left == before.left && box.top == before.top && box.right == before.right &&
        box.bottom == before.bottom)
        return 0;
    SetBox(box);
    return 1;
}

// The length has to be settled before the breaking and the breaking before the depth, since each
// step uses the result of the one before. The result tells only whether the box had to be
// lengthened.
int CTxTextParts::RewrapToBox()
{
    const int r = EnsureMinLength();
    Relayout(0);
    FitAcross(1);
    return r;
}

// For changes that alter the advances: measures again, fits the length to the lines, then settles
// the depth exactly from the stacked lines.
int CTxTextParts::RelayoutAfterChange(CTextMeasure& measure)
{
    ComputeAdvances(measure);
    const DRect b0 = GetRect();
    FitAlong();
    const DRect fitted = GetRect();
    // The fitted box may push the right and bottom edges outwards but not pull them in, so a
    // shorter text does not narrow the box here.
    SetBox(DRect{fitted.left, fitted.top, std::max(b0.right, fitted.right),
                 std::max(b0.bottom, fitted.bottom)});
    // An unmoved right edge means the text is broken again within it. If the edge moved out, the
    // box was lengthened for the present lines, so they are kept and only stacked.
    if (GetRect().right == b0.right)
        Relayout(0);
    else
        StackLines(0);
    FitAcross(1);
    return 1;
}

// Without a dc the screen's is used; if that is missing too, the result is 0 and the layout stays
// as it was.
int CTxTextParts::RelayoutAfterChange(CDC* dc)
{
    CDC* use = dc ? dc : GetScreenDC();
    if (!use)
        return 0;
    CDCTextMeasure measure(*use);
    return RelayoutAfterChange(measure);
}
