// Field texts of bound flow-in frames of the Japanese field groups, and the address layout: the
// address is rearranged into its lines with the block number rewritten (kanji numerals,
// full-width digits or upright ASCII digits, the chosen separator), laid out token by token (a
// two-byte character or a run of single-byte characters, which stands upright in a vertical
// column and takes one character's width) and drawn in a shadow pass and a main pass with an
// underline under each line.
#include "CTxFrameParts.h"

#include "AddressNumbers.h"

#include "graphics/CTxFDC.h"
#include "graphics/SjisString.h"
#include "model/CTxEditSite.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cmath>

namespace {

// A half rounds away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3, where a bare
// floor(v + 0.5) would give -2. Offsets of opposite sign therefore round to the same size.
long RoundHalfAway(double v)
{
    return long(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Cuts ASCII spaces and tabs only; a two-byte space stays. Dropping bytes from the end can't tear
// a two-byte character, because a CP932 trail byte is 0x40 or higher. Text made of blanks alone
// comes back empty.
std::string TrimBlanks(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Calls TakeToken until it answers null. The flags are appended to runs without clearing it, so a
// caller must pass an empty vector for runs[i] to belong to token i.
std::vector<std::string> Tokens(const std::string& text, std::vector<int>* runs)
{
    std::vector<std::string> out;
    std::string token;
    int run = 0;
    for (const char* p = text.c_str(); (p = CTxFrameParts::TakeToken(p, token, &run)) != nullptr;) {
        out.push_back(token);
        if (runs)
            runs->push_back(run);
    }
    return out;
}

const char* const kHyphen = "\x81\x5D"; // ‐

void Shift(DRect& r, double dx, double dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

} // namespace

// ---- Dispatch ----------------------------------------------------------------------------------

void CTxFrameParts::DrawFieldText(CDC* dc, CTxEditSite* site)
{
    // Without a site the kind is 0 and the text is drawn plainly. Kinds 3 and 4 differ just in the
    // line number passed on, which makes ProcessAddressText read kanjiDigits or kanjiDigits2.
    const int kind = site ? site->QueryCardData(m_nGroup, m_nField) : 0;
    switch (kind) {
    case 2:
        if (m_style.nameAuto & 1)
            DrawName(dc, m_strMerged);
        else
            DrawPlainText(dc, m_strMerged);
        break;
    case 3: DrawAddress(dc, 0, m_strMerged); break;
    case 4: DrawAddress(dc, 1, m_strMerged); break;
    default: DrawPlainText(dc, m_strMerged); break;
    }
}

void CTxFrameParts::DrawAddress(CDC* dc, int line, const std::string& text)
{
    if (!dc || text.empty())
        return;
    // With halfToFull off the address isn't rearranged at all and takes the path of ordinary text.
    if (!m_style.halfToFull) {
        DrawPlainText(dc, text);
        return;
    }
    // The shadow goes first so that the main pass paints over it. The lambda holds text by
    // reference, so it must not be kept beyond this call.
    DrawTextWithEffect(dc, [this, line, &text](CDC& to) {
        DrawAddressPass(&to, line, text, 1);
        DrawAddressPass(&to, line, text, 0);
    });
}

// One pass is complete in itself: LayoutAddress fills the cache of dc, one of the two token
// methods draws from it, and the cache is freed. Layout and drawing must get the same text and
// line, because the drawing methods split the address again and match tokens to cached boxes
// purely by position.
void CTxFrameParts::DrawAddressPass(CDC* dc, int line, const std::string& text, int shadow)
{
    if (shadow && !m_style.shadow)
        return;
    const FrameTextFill& fill = shadow ? m_style.shadowFill : m_style.fill;
    const FrameTextPaint& paint = shadow ? m_style.shadowPaint : m_style.paint;
    // An offset of 254 is one full inch, so shadowX and shadowY count tenths of a millimetre: 10
    // at 1440 units per inch moves the shadow by about 56.7 units.
    const DPoint origin = shadow ? DPoint{m_style.shadowX * m_dUnitsPerInch / 254.0,
                                          m_style.shadowY * m_dUnitsPerInch / 254.0}
                                 : DPoint{0.0, 0.0};
    // LayoutAddress empties the cache before it measures, so nothing is left to free when it
    // answers 0.
    if (!LayoutAddress(dc, line, text))
        return;
    // Kind 3 is seen through a clip path made of the glyph outlines; that method takes no
    // underline flag. The other kinds are drawn directly, and just the main pass asks for the
    // underline.
    if (fill.kind == 3)
        DrawAddressTokensFilled(dc, line, text, paint, origin);
    else
        DrawAddressTokens(dc, line, text, fill, origin, shadow ? 0 : 1);
    FreeLayoutCache(dc);
}

// ---- Text processing ---------------------------------------------------------------------------

void CTxFrameParts::ProcessAddressText(const std::string& text, std::vector<std::string>& lines,
                                       int line) const
{
    // Works in two rounds: the first line is split and its digits examined, then everything is
    // joined again and split with the line break taken into account. Since the number and tail of
    // the second split can differ from those of the first, the digit and dash conversions are
    // applied to the second set.
    lines.clear();
    std::string t = KanaToFullWidth(text);
    // The first non-empty line, and the further lines run together.
    std::string first, rest;
    // Blank lines before the first text are skipped and that line is trimmed. The last line has no
    // CR LF after it and is taken as it stands, leaving rest empty.
    for (std::size_t pos = 0;;) {
        const std::size_t crlf = t.find("\r\n", pos);
        if (crlf == std::string::npos) {
            first = t.substr(pos);
            break;
        }
        const std::string lineText = TrimBlanks(t.substr(pos, crlf - pos));
        if (!lineText.empty()) {
            first = lineText;
            rest = t.substr(crlf + 2);
            RemoveLineBreaksFrom(rest);
            break;
        }
        pos = crlf + 2;
    }
    std::string head, number, tail;
    SplitAddress(first, head, number, tail);
    const bool kanji = (line == 0 ? m_style.kanjiDigits : m_style.kanjiDigits2) != 0;
    const bool vertical = !Horizontal();
    // kanjiVerticalOnly holds the numerals back in horizontal writing. Then kanji is still set, so
    // the ASCII branches below are not taken either and the digits keep the form they have.
    const bool kanjiHere = vertical || !m_style.kanjiVerticalOnly;

    // Short digit runs set upright in vertical writing.
    bool numberAscii = false, tailAscii = false, restAscii = false;
    if (vertical && !kanji && m_style.blockNumbersUpright) {
        const auto upright = [](std::string& s) {
            // Runs of two to four digits are set upright: "12" and "1234" qualify, while "5" and
            // "12345" leave the string unchanged. The longest run decides for the whole string, so
            // a lone digit beside "12" is converted too.
            const int n = LongestDigitRun(s);
            if (n < 2 || n > 4)
                return false;
            DigitsToAscii(s);
            return true;
        };
        numberAscii = upright(number);
        tailAscii = upright(tail);
        restAscii = upright(rest);
    }
    t = head + number + tail;
    // The remaining lines return as a single second line behind one CR LF, which is the break the
    // next split looks for.
    if (!rest.empty())
        t += "\r\n" + rest;
    t = KanaToFullWidth(t);

    SplitAddressAtLineBreak(t, head, number, tail);
    number = KanaToFullWidth(number);
    const std::string separator = m_style.useSeparatorWord ? m_strSeparator : kHyphen;
    NormalizeDashes(number, separator.c_str());
    // numberAscii can be set only when kanji is off, so with kanji on this branch is the one
    // taken. If kanjiHere is false, the number keeps its line breaks as well as its digits.
    if (kanji && !numberAscii) {
        if (kanjiHere) {
            RemoveLineBreaksFrom(number);
            NormalizeDashes(number, separator.c_str());
            DigitsToKanji(number);
        }
    } else {
        RemoveLineBreaksFrom(number);
        NormalizeDashes(number, separator.c_str());
        // The number was rebuilt from the joined text and went through KanaToFullWidth again, so
        // the earlier decision is carried out once more on the final string.
        if (numberAscii)
            DigitsToAscii(number);
    }
    tail = KanaToFullWidth(tail);
    NormalizeDashes(tail, separator.c_str());
    if (kanji) {
        if (kanjiHere) {
            // A second line exists here, so the digits of the number are converted along with the
            // tail and the block number has one style on both sides of the break.
            if (!rest.empty())
                DigitsToKanji(number);
            DigitsToKanji(tail);
        }
    } else if (tailAscii || restAscii) {
        if (!rest.empty())
            DigitsToAscii(number);
        DigitsToAscii(tail);
    }
    t = head + number + tail;
    // Cuts at each CR LF and drops empty pieces, so lines never holds an empty string. At the last
    // piece crlf is the text size, pos moves two past it and the loop ends.
    for (std::size_t pos = 0; pos <= t.size();) {
        std::size_t crlf = t.find("\r\n", pos);
        if (crlf == std::string::npos)
            crlf = t.size();
        if (crlf > pos)
            lines.push_back(t.substr(pos, crlf - pos));
        pos = crlf + 2;
    }
}

// ---- Tokens ------------------------------------------------------------------------------------

const char* CTxFrameParts::TakeToken(const char* pos, std::string& token, int* run)
{
    // Answers the position after the token, or null at the end of the text or for a null pos. For
    // example, two kanji followed by "12" give three tokens with run 0, 0 and 1.
    token.clear();
    if (!pos || !*pos)
        return nullptr;
    // Both bytes have to fit. A lead byte without a valid trail byte counts as single-byte and
    // joins the run instead of swallowing the byte after it.
    const auto twoByte = [](const char* p) {
        return cp932::IsLeadByte(static_cast<unsigned char>(p[0])) &&
            cp932::IsTrailByte(static_cast<unsigned char>(p[1]));
    };
    if (twoByte(pos)) {
        token.assign(pos, 2);
        if (run)
            *run = 0;
        return pos + 2;
    }
    const char* p = pos;
    // The first byte is known not to start a two-byte character, so the loop takes at least one
    // byte; no token is empty and the callers' loops move forward.
    while (*p && !twoByte(p))
        ++p;
    token.assign(pos, std::size_t(p - pos));
    if (run)
        *run = 1;
    return p;
}

int CTxFrameParts::CountTokens(const std::string& text)
{
    return int(Tokens(text, nullptr).size());
}

int CTxFrameParts::CountListTokens(const std::vector<std::string>& lines)
{
    int n = 0;
    for (const std::string& line : lines)
        n += CountTokens(line);
    return n;
}

// Length of one line along the writing direction. Null fonts stand for the two faces of the style;
// the second one measures the single-byte runs.
double CTxFrameParts::MeasureTokens(CDC* dc, const std::string& text, const LOGFONT* first,
                                    const LOGFONT* second, double h, double w, double spacing)
{
    if (!dc)
        return 0.0;
    const LOGFONT r1 = first ? *first : FaceRecord(m_style.face1, m_style.face1Style);
    const LOGFONT r2 = second ? *second : FaceRecord(m_style.face2, m_style.face2Style);
    CFont f1, f2;
    CreateTextFont(dc, f1, r1, h, w, 0.0, 0);
    CreateTextFont(dc, f2, r2, h, w, 0.0, 0);
    CFont* old = dc->SelectObject(&f1);
    std::vector<int> runs;
    const std::vector<std::string> tokens = Tokens(text, &runs);
    double total = 0.0, base = 0.0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        dc->SelectObject(runs[i] ? &f2 : &f1);
        const SIZE e = dc->GetTextExtent(tokens[i]);
        // A run in a vertical column stands upright and so takes up its height. A two-byte
        // character takes up its extent along the text, which is cx for the unrotated font used
        // here.
        const double advance = runs[i] && !Horizontal() ? e.cy : e.cx;
        total += advance;
        // The last token has no gap after it, so it stays out of the base for the spacing
        // percentage. Three tokens of 100 with spacing 10 give 300 + 10 * 200 / 100 = 320.
        if (i + 1 < tokens.size())
            base += advance;
    }
    // Both fonts are destroyed on leaving the method, so the previous font must be selected again
    // before that.
    if (old)
        dc->SelectObject(old);
    return total + spacing * base / 100.0;
}

// ---- Fitting and layout ------------------------------------------------------------------------

void CTxFrameParts::FitAddress(CDC* dc, int line, const std::string& text,
                               std::vector<std::string>& lines)
{
    lines.clear();
    if (text.empty())
        return;
    const LOGFONT first = FaceRecord(m_style.face1, m_style.face1Style);
    // The lines are made once, before fitting; FitMeasured then tries sizes through the callback
    // on the same lines. They are also the result handed back to PrepareAddressLayout.
    ProcessAddressText(text, lines, line);
    if (lines.empty())
        return;
    // Every line is fitted, so that a second line stays inside the frame too.
    FitMeasured(int(lines.size()), [&](double h, double w, double s) {
        double longest = 0.0;
        for (const std::string& l : lines)
            longest = std::max(longest, MeasureTokens(dc, l, &first, &first, h, w, s));
        return longest;
    });
}

void CTxFrameParts::PrepareAddressLayout(CDC* dc, int line, const std::string& text,
                                         std::vector<std::string>& lines)
{
    const std::int16_t before = m_style.fontSize;
    FitAddress(dc, line, text, lines);
    // In kSetSize mode the fit may reduce the chosen font size but not raise it. The cap must come
    // before TextHeightUnits is read below.
    if (m_style.sizeMode == FrameTextStyle::kSetSize && m_style.fontSize > before)
        m_style.fontSize = before;
    m_layout.lineSpacing = m_style.lineSpacing;
    // For kFitFrame the spacing in m_layout is left as it stands after the fit; the other modes
    // take it from the style.
    if (m_style.sizeMode != FrameTextStyle::kFitFrame)
        m_layout.charSpacing = m_style.charSpacing;
    m_layout.widthPercent = m_style.widthPercent;
    m_layout.charHeight = TextHeightUnits();
    m_layout.alongX = m_layout.alongY = 0.0;
    std::fill(std::begin(m_layout.names), std::end(m_layout.names), 0.0);
    if (lines.empty())
        return;
    const DRect box = GetPointsBox();
    const double along = Horizontal() ? box.Width() : box.Height();
    const double cross = Horizontal() ? box.Height() : box.Width();
    // The block of lines is placed across the frame and aligned along it as a whole.
    const int n = int(lines.size());
    // Two lines of height 100 with lineSpacing 50 make a block of (2 + 0.5) * 100 = 250. In a
    // frame 400 across, 150 is left: linePosition 1 uses half of it, 75, and other values except 2
    // use all of it.
    const double block = (n + (n - 1) * m_layout.lineSpacing / 100.0) * m_layout.charHeight;
    m_layout.crossOffset = 0.0;
    if (m_style.linePosition != 2 && cross - block > 0.0) {
        const double d = cross - block;
        m_layout.crossOffset = m_style.linePosition == 1 ? d / 2.0 : d;
    }
    // Alignment 3 computes its own spacing from the free length, so the lines are measured without
    // any.
    const double spacing = m_style.alignment == 3 ? 0.0 : m_style.charSpacing;
    double L = 0.0;
    for (const std::string& l : lines)
        L = std::max(L,
                     MeasureTokens(dc, l, nullptr, nullptr, m_layout.charHeight,
                                   m_layout.widthPercent, spacing));
    // A line longer than the frame leaves no free length, so the offset can't become negative and
    // the text starts at the frame's edge.
    const double free = std::max(0.0, along - L);
    double offset = 0.0;
    if (m_style.alignment == 1)
        offset = free / 2.0;
    else if (m_style.alignment == 2)
        offset = free;
    else if (m_style.alignment == 3) {
        const int n = CountTokens(lines.front());
        // Spreads the free length over the n - 1 gaps, as a percentage of the mean token length L
        // / n. With five tokens, L = 500 and 100 free, this gives 5 * 100 / (4 * 500) * 100 = 25,
        // which is 25 units in each of four gaps.
        if (n > 1 && L > 0.0)
            m_layout.charSpacing = n * free / ((n - 1) * L) * 100.0;
    }
    (Horizontal() ? m_layout.alongX : m_layout.alongY) = offset;
}

// Places one token relative to the first frame point and moves pen past it. pen sums the bare
// advances, and the spacing is applied to that sum when the start is computed. The caller must
// reset pen and the previous extents to 0 for each line.
DRect CTxFrameParts::PlaceToken(double& pen, double cx, double cy, double previousCx,
                                double previousCy, int line, int run) const
{
    DRect frame = GetPointsBox();
    if (!m_points.empty())
        Shift(frame, -m_points[0].x, -m_points[0].y);
    // Columns run from right to left, so vertical writing counts from the right edge, and the left
    // of a two-byte cell is the column's right edge, where the rotated glyph hangs.
    const double ox = Horizontal() ? frame.left : frame.right;
    const double oy = frame.top;
    const double h = m_layout.charHeight;
    // Lines are as far apart as the lines of ordinary text.
    const double gap = line * h * (1.0 + m_layout.lineSpacing / 100.0);
    const double along = previousCx != 0.0 ? pen * (1.0 + m_layout.charSpacing / 100.0) : 0.0;
    if (Horizontal()) {
        pen += cx;
        return DRect{ox + along, oy + gap, ox + along + cx, oy + gap + cy};
    }
    double x = -gap;
    // Centres the run on a column as wide as the previous token's cy. With cx 30, previousCy 40
    // and no gap, x is -30 + (30 - 40) / 2 = -35, so the run covers -35 to -5, centred on -20.
    if (run)
        x = x - cx + (cx - previousCy) / 2.0;
    pen += run ? cy : cx;
    return DRect{ox + x, oy + along, ox + x + cx, oy + along + cy};
}

namespace {

// The font of a token: an upright run in a vertical column is squeezed into one character's
// width. Answers the height and width used.
void MakeTokenFont(CTxFrameParts& frame, CDC* dc, CFont& font, const std::string& token, int run,
                   double angle)
{
    const auto& layout = frame.m_layout;
    double h = layout.charHeight, w = layout.widthPercent;
    const bool vertical = frame.m_style.horizontal == 0;
    if (vertical && run) {
        // The height follows the width percentage, and the run's natural width at that height
        // gives the scale. With charHeight 100 and 80 percent, h is 80; if "12" is then 80 wide, w
        // becomes 125 and the run is 100 wide.
        h = w * layout.charHeight / 100.0;
        CFont natural;
        frame.CreateFaceFont(dc, natural, frame.m_style.face1, frame.m_style.face1Style, h, 100.0,
                             0.0, 1);
        CFont* old = dc->SelectObject(&natural);
        const double cx0 = dc->GetTextExtent(token).cx;
        if (old)
            dc->SelectObject(old);
        w = cx0 > 0.0 ? layout.charHeight / cx0 * 100.0 : 100.0;
    }
    frame.CreateFaceFont(dc, font, frame.m_style.face1, frame.m_style.face1Style, h, w, angle, run);
}

} // namespace

int CTxFrameParts::LayoutAddress(CDC* dc, int line, const std::string& text)
{
    if (!dc)
        return 0;
    FreeLayoutCache(dc);
    // The rotation is taken off while measuring. Both ways out below must restore the DC state and
    // hand saved back to AttachRotation, so a new return in between has to do the same.
    const std::vector<DPoint> saved = DetachRotation(nullptr);
    const int state = dc->SaveDC();
    if (!dc->IsPrinting()) {
        // On screen, one inch of logical units is mapped to one inch of device pixels, so the
        // extents don't depend on the mapping the caller had set.
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(int(std::lround(m_dUnitsPerInch)), int(std::lround(m_dUnitsPerInch)));
        dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
        dc->SetWindowOrg(-4000, -4000);
    }
    std::vector<std::string> lines;
    PrepareAddressLayout(dc, line, text, lines);
    const int n = CountListTokens(lines);
    if (n == 0) {
        dc->RestoreDC(state);
        AttachRotation(saved, nullptr);
        return 0;
    }
    // Boxes are stored line after line, token after token. The drawing methods walk them with one
    // running index, so this order must not change.
    LayoutCache& cache = GetLayoutCache(dc);
    cache.reserve(std::size_t(n));
    const double dx = Horizontal() ? m_layout.alongX : m_layout.alongX - m_layout.crossOffset;
    const double dy = Horizontal() ? m_layout.alongY + m_layout.crossOffset : m_layout.alongY;
    for (int i = 0; i < int(lines.size()); ++i) {
        double pen = 0.0, pcx = 0.0, pcy = 0.0;
        std::vector<int> runs;
        const std::vector<std::string> tokens = Tokens(lines[std::size_t(i)], &runs);
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            CFont font;
            MakeTokenFont(*this, dc, font, tokens[k], runs[k], 0.0);
            CFont* old = dc->SelectObject(&font);
            const SIZE e = dc->GetTextExtent(tokens[k]);
            if (old)
                dc->SelectObject(old);
            DRect box = PlaceToken(pen, e.cx, e.cy, pcx, pcy, i, runs[k]);
            pcx = e.cx;
            pcy = e.cy;
            // The alignment offset is rounded once to whole units, so all tokens move by the same
            // amount and keep their distances.
            Shift(box, double(RoundHalfAway(dx)), double(RoundHalfAway(dy)));
            cache.push_back(box);
        }
    }
    dc->RestoreDC(state);
    AttachRotation(saved, nullptr);
    return 1;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CTxFrameParts::DrawAddressTokens(CDC* dc, int line, const std::string& text,
                                      const FrameTextFill& fill, DPoint origin, int underline)
{
    // The boxes are copied from the cache, and ProcessAddressText produces the lines again; the
    // token order is what ties the two together.
    const LayoutCache cache = GetLayoutCache(dc);
    if (cache.empty() || m_points.empty())
        return;
    std::vector<std::string> lines;
    ProcessAddressText(text, lines, line);
    const int state = dc->SaveDC();
    CBrush hatch(GetHatchStyle(fill.hatch), fill.color);
    // In opaque mode the background colour fills the space between the hatch lines. The brush is
    // released from the DC by RestoreDC before hatch is destroyed.
    if (fill.kind == 2) {
        dc->SelectObject(&hatch);
        dc->SetBkColor(fill.hatchBack);
        dc->SetBkMode(OPAQUE);
    } else {
        dc->SetTextColor(fill.color);
        dc->SetBkMode(TRANSPARENT);
    }
    dc->SelectStockObject(NULL_PEN);
    const DPoint first = m_points[0];
    const DPoint centre = GetPointsBox().Center();
    const double radians = PartDegreesToRadians(m_dAngle);
    // Turns a point about the centre of the frame's box. The cached boxes are unrotated, so
    // position and font angle both have to be applied here.
    const auto turned = [&](double x, double y) {
        DPoint p{x, y};
        if (radians != 0.0)
            RotatePoints(radians, centre.x, centre.y, &p, 1);
        return POINT{LONG(RoundHalfAway(p.x)), LONG(RoundHalfAway(p.y))};
    };
    std::size_t k = 0;
    for (const std::string& l : lines) {
        std::vector<int> runs;
        const std::vector<std::string> tokens = Tokens(l, &runs);
        DRect firstBox, lastBox;
        bool any = false;
        // The bound on k keeps a token without a cached box from being drawn.
        for (std::size_t t = 0; t < tokens.size() && k < cache.size(); ++t, ++k) {
            DRect box = cache[k];
            Shift(box, first.x + origin.x, first.y + origin.y);
            if (!any)
                firstBox = box;
            lastBox = box;
            any = true;
            CFont font;
            MakeTokenFont(*this, dc, font, tokens[t], runs[t], m_dAngle);
            CFont* oldFont = dc->SelectObject(&font);
            if (fill.kind == 2) {
                if (runs[t]) {
                    // DrawGlyphOutline reads two or more bytes as one two-byte code, so a run has
                    // to go to it byte by byte. Each byte gets an equal share of the box: "12" in
                    // a box 100 wide starts at 0 and 50.
                    const double step = box.Width() / double(tokens[t].size());
                    for (std::size_t b = 0; b < tokens[t].size(); ++b)
                        DrawGlyphOutline(dc, tokens[t].substr(b, 1),
                                         turned(box.left + b * step, box.top), centre, 0);
                } else {
                    DrawGlyphOutline(dc, tokens[t], turned(box.left, box.top), centre, 0);
                }
            } else {
                const POINT p = turned(box.left, box.top);
                dc->TextOut(p.x, p.y, tokens[t]);
            }
            if (oldFont)
                dc->SelectObject(oldFont);
        }
        // The underline spans the first to the last box of the line; the boxes are passed
        // unturned.
        if (any && underline && (m_style.face1Style & 4))
            DrawUnderline(dc, firstBox, lastBox, 0.0);
    }
    dc->RestoreDC(state);
}

void CTxFrameParts::DrawAddressTokensFilled(CDC* dc, int line, const std::string& text,
                                            const FrameTextPaint& paint, DPoint origin)
{
    const LayoutCache cache = GetLayoutCache(dc);
    if (cache.empty() || m_points.empty())
        return;
    std::vector<std::string> lines;
    ProcessAddressText(text, lines, line);
    const int state = dc->SaveDC();
    const DPoint first = m_points[0];
    const DPoint centre = GetPointsBox().Center();
    const double radians = PartDegreesToRadians(m_dAngle);
    const auto turned = [&](double x, double y) {
        DPoint p{x, y};
        if (radians != 0.0)
            RotatePoints(radians, centre.x, centre.y, &p, 1);
        return POINT{LONG(RoundHalfAway(p.x)), LONG(RoundHalfAway(p.y))};
    };
    // A single path collects the outlines of the whole address, and the gradient is painted once
    // through it. DrawGlyphOutline therefore gets openPath 1 and must not begin or end a path
    // itself.
    if (dc->BeginPath()) {
        std::size_t k = 0;
        for (const std::string& l : lines) {
            std::vector<int> runs;
            const std::vector<std::string> tokens = Tokens(l, &runs);
            for (std::size_t t = 0; t < tokens.size() && k < cache.size(); ++t, ++k) {
                DRect box = cache[k];
                Shift(box, first.x + origin.x, first.y + origin.y);
                CFont font;
                MakeTokenFont(*this, dc, font, tokens[t], runs[t], m_dAngle);
                CFont* oldFont = dc->SelectObject(&font);
                if (runs[t]) {
                    const double step = box.Width() / double(tokens[t].size());
                    for (std::size_t b = 0; b < tokens[t].size(); ++b)
                        DrawGlyphOutline(dc, tokens[t].substr(b, 1),
                                         turned(box.left + b * step, box.top), centre, 1);
                } else {
                    DrawGlyphOutline(dc, tokens[t], turned(box.left, box.top), centre, 1);
                }
                if (oldFont)
                    dc->SelectObject(oldFont);
            }
        }
        dc->EndPath();
        if (dc->SelectClipPath(RGN_AND)) {
            const PaintStyle style = BuildPaintStyle(dc, paint);
            CTxFDC fdc(dc->GetSafeHdc());
            fdc.SetPrinting(m_bPrintInvert);
            fdc.SetStyle(nullptr, nullptr, &style);
            DRect box = GetPointsBox();
            // The box grows on the side the pass is shifted to, so the shifted glyphs are still
            // covered: an origin of (20, -10) adds 20 on the right and 10 at the top.
            box.Inflate(origin.x < 0 ? -origin.x : 0, origin.y < 0 ? -origin.y : 0,
                        origin.x > 0 ? origin.x : 0, origin.y > 0 ? origin.y : 0);
            fdc.DrawRect(box, m_dAngle, centre.x, centre.y);
        } else {
            dc->AbortPath();
        }
    }
    // Also removes the clip region, which would otherwise cut off whatever is drawn next.
    dc->RestoreDC(state);
}
