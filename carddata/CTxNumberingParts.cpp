/*
 * Formats a running number by a picture such as "No.0##,###" and draws it as text or as a barcode.
 * Drawing asks the site for the current number, formats it into m_strFormatted and passes it to
 * the text or the barcode branch; a negative symbology in the embedded barcode part means text.
 * That shared text is also what fitting measures, so a resize works with the number formatted
 * last. Geometry changes go through the base part first, and scaling or dragging then refits font
 * size, width and spacing to the new content size.
 */
#include "CTxNumberingParts.h"

#include "CBarcodeCheckSub.h"
#include "CodePartGeometry.h"
#include "model/MirrorGeometry.h"

#include "graphics/CArchive.h"
#include "graphics/CGlyphOutline.h"
#include "model/CTxEditSite.h"
#include "model/CTxFeedbackDC.h"
#include "model/PartAttributes.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CPen.h"
#include "platform/Cp932.h"
#include "platform/DecimalText.h"
#include "platform/WinGdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

QUORVI_IMPLEMENT_SERIAL(CTxNumberingParts, CTxRectParts, CTxParts::kSchema)

namespace {

// Decimals of a start or step text: the characters after its first '.'.
int Decimals(const std::string& text)
{
    const std::size_t dot = text.find('.');
    return dot == std::string::npos ? 0 : int(text.size() - dot - 1);
}

// Counts a two-byte character as one, because spacing is distributed between characters and not
// between bytes.
int CountChars(const std::string& text)
{
    int n = 0;
    for (std::size_t i = 0; i < text.size(); i += cp932::CharLength(text, i))
        ++n;
    return n;
}

} // namespace

// Splits a picture into prefix, digit field and suffix. "No.0##,###" gives the prefix "No.", zero
// padding, 5 digits and one mark after 2 digits. A picture without '#' returns at once with
// hasDigits unset and none of its text kept.
NumberPicture NumberPicture::Parse(const std::string& picture)
{
    NumberPicture p;
    const std::size_t first = picture.find('#');
    if (first == std::string::npos)
        return p;
    p.hasDigits = true;
    // A '0' directly before the first '#' is a padding sign and not part of the prefix; it adds no
    // digit to the field.
    p.zeroPad = first > 0 && picture[first - 1] == '0';
    p.prefix = picture.substr(0, p.zeroPad ? first - 1 : first);
    std::size_t i = first;
    for (; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '#') {
            // Positions beyond the cap still belong to the field but add no width.
            if (p.digits < kMaxDigits)
                ++p.digits;
        } else if (c == ',' && picture[i - 1] != ',') {
            // Marks beyond the table are ignored.
            if (p.markCount < kMaxMarks)
                p.marks[p.markCount++] = p.digits;
        } else {
            break;
        }
    }
    p.suffix = picture.substr(i);
    return p;
}

std::string CTxNumberingParts::FormatNumberText(const std::string& picture,
                                                const std::string& start, const std::string& step,
                                                const std::string& value)
{
    const NumberPicture pic = NumberPicture::Parse(picture);
    // Decimals come from files: keep them to what a double can show.
    const int p = std::min(std::max(Decimals(start), Decimals(step)), 20);
    const double x = ParseDecimal(value);
    // d becomes the number of integer digits: the characters before the point, or the whole text
    // without one, less a leading minus sign.
    std::size_t d = std::min(value.find('.'), value.size());
    if (!value.empty() && value[0] == '-' && d > 0)
        --d;
    const int w = pic.digits;

    std::string core;
    // A double cannot represent every integer of 16 digits or more, so such a number without
    // decimals is taken over as text instead of being converted and changed in its last digits.
    if (p == 0 && d >= 16)
        core = value;
    else if (pic.zeroPad)
        core = FormatFixedC(x, p, w, true);
    else if (pic.markCount > 0 || pic.prefix.empty())
        core = FormatFixedC(x, p, 1);
    else
        core = FormatFixedC(x, p, w);

    // Group marks are placed by counting from the right end of the integer part, so a short number
    // gets just the marks it reaches. For "##,###" and 1234 the mark goes to 4 - (5 - 2) = 1,
    // giving 1,234.
    if (pic.markCount > 0) {
        const std::size_t dot = core.find('.');
        std::string integer = core.substr(0, dot);
        const std::string tail = dot == std::string::npos ? std::string() : core.substr(dot);
        const int length = int(integer.size());
        // Going from the last mark to the first keeps the remaining positions valid, since each
        // insertion shifts only what lies to its right.
        for (int m = pic.markCount - 1; m >= 0; --m) {
            const int pos = length - (w - pic.marks[m]);
            // No mark between a minus sign and the digits ("-,123" would misread).
            if (pos > 0 && pos < int(integer.size()) && integer[pos - 1] != ' ' &&
                integer[pos - 1] != '-')
                integer.insert(std::size_t(pos), 1, ',');
        }
        core = integer + tail;
    }

    if (pic.zeroPad) {
        // The field is W digits and its group marks wide. A number that needs more is shown
        // whole: cutting it would print a different number.
        const std::size_t n = std::size_t(w + pic.markCount);
        // A mark that found no place leaves the core too short, and blanks in front make up the
        // width: with the picture "0###," a core of 007 becomes a blank and 007.
        if (core.size() < n)
            core.insert(0, n - core.size(), ' ');
    }
    return pic.prefix + core + pic.suffix;
}

CTxNumberingParts::CTxNumberingParts()
{
    m_barcode.m_nSymbology = CTxBarcodeParts::kText;
}

// The formatted text is not copied and the barcode's data is emptied; both come from the current
// number and are set again when the copy is drawn.
CTxNumberingParts::CTxNumberingParts(const CTxNumberingParts& other)
    : CTxRectParts(other), m_nContentWidth(other.m_nContentWidth),
      m_nContentHeight(other.m_nContentHeight), m_strStep(other.m_strStep),
      m_strStart(other.m_strStart), m_strPicture(other.m_strPicture), m_nSpacing(other.m_nSpacing),
      m_nStartOffset(other.m_nStartOffset), m_style(other.m_style), m_barcode(other.m_barcode)
{
    m_barcode.m_strData.clear();
}

CTxNumberingParts::~CTxNumberingParts() = default;

// Reading and writing must keep the same field order, as the stream has no tags. The base part
// comes first in both directions.
void CTxNumberingParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    CTxBarcodeParts& b = m_barcode;
    if (ar.IsStoring()) {
        ar << m_nContentWidth << m_nContentHeight << m_strStep << m_strStart << m_strPicture
           << m_nSpacing << m_nStartOffset;
        // The style block is written as its memory image, so its size and member layout are part
        // of the file format; the Code 128 block below works the same way.
        ar.Write(&m_style, sizeof m_style);
        ar << b.m_nRequestWidth << b.m_nRequestHeight << b.m_nSymbology << b.m_strBarHeight
           << b.m_strModule << b.m_bCheckChar << b.m_bQuietZone << b.m_bShowDigits << b.m_strRatio
           << b.m_nDigitSize << b.m_bTooSmall << b.m_nReserved << b.m_nCode128Cursor;
        ar.Write(b.m_szDigitFace, sizeof b.m_szDigitFace);
        // This block follows only for Code 128, so the symbology must already have been written,
        // and read back, before it.
        if (b.m_nSymbology == CTxBarcodeParts::kCode128)
            ar.Write(&b.m_code128, sizeof b.m_code128);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    ar.SetObjectSchema(schema);
    ar >> m_nContentWidth >> m_nContentHeight >> m_strStep >> m_strStart >> m_strPicture >>
        m_nSpacing >> m_nStartOffset;
    ar.ReadExact(&m_style, sizeof m_style);
    // A damaged file may hold a face without its terminator, or sizes no font can have.
    m_style.face[sizeof m_style.face - 1] = '\0';
    m_style.size = WORD(std::clamp<int>(m_style.size, 1, 9990));
    // These texts are derived from the number and not stored; whatever they held before loading is
    // dropped.
    m_strFormatted.clear();
    b.m_strData.clear();
    // Schema 0 ends here without a barcode block, so such a part is plain text.
    if (schema == 0) {
        b.m_nSymbology = CTxBarcodeParts::kText;
        return;
    }
    ar >> b.m_nRequestWidth >> b.m_nRequestHeight >> b.m_nSymbology >> b.m_strBarHeight >>
        b.m_strModule >> b.m_bCheckChar >> b.m_bQuietZone >> b.m_bShowDigits >> b.m_strRatio >>
        b.m_nDigitSize >> b.m_bTooSmall;
    // Files up to version 0x400 lack this field and get 0. Reading it anyway would shift each
    // field after it.
    b.m_nReserved = 0;
    if (ar.GetFileVersion() > 0x400)
        ar >> b.m_nReserved;
    ar >> b.m_nCode128Cursor;
    ar.ReadExact(b.m_szDigitFace, sizeof b.m_szDigitFace);
    b.m_szDigitFace[sizeof b.m_szDigitFace - 1] = '\0';
    b.m_nDigitSize = std::clamp(b.m_nDigitSize, 1, 9990);
    if (b.m_nSymbology == CTxBarcodeParts::kCode128) {
        ar.ReadExact(&b.m_code128, sizeof b.m_code128);
        // The count comes from the file and is later used in checking the text, so it is held
        // between 0 and 32.
        b.m_code128.count = std::clamp(b.m_code128.count, 0, 32);
    }
}

CTxParts* CTxNumberingParts::Clone(int)
{
    return new CTxNumberingParts(*this);
}

// Answers only the request for face names and appends this part's face to the caller's list,
// keeping what is already there. Other requests or a null target give 0.
int CTxNumberingParts::GetAttribute(int id, void* out, std::intptr_t)
{
    if (id != kAttrFaces || !out)
        return 0;
    static_cast<FaceNameList*>(out)->push_back(m_style.face);
    return 1;
}

// Replaces the face if the list has an entry for it. The result is 1 even when nothing matched: it
// tells that the request was understood, not that the face changed.
int CTxNumberingParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    if (id != kAttrFaces || !in)
        return 0;
    const std::string* face =
        FindFaceReplacement(*static_cast<const FaceReplacementList*>(in), m_style.face);
    if (face) {
        // Clearing the field first and copying at most 31 bytes leaves a terminator after the name
        // and no remains of a longer former one.
        std::memset(m_style.face, 0, sizeof m_style.face);
        std::memcpy(m_style.face, face->data(), std::min<std::size_t>(face->size(), 31));
    }
    return 1;
}

// A picture without any '#' is cleared in the part itself, so from then on the number appears
// without prefix or suffix, and is saved that way.
void CTxNumberingParts::FormatNumber(const std::string& value)
{
    if (m_strPicture.find('#') == std::string::npos)
        m_strPicture.clear();
    m_strFormatted = FormatNumberText(m_strPicture, m_strStart, m_strStep, value);
}

// Converts tenths of a point into tenths of a millimetre: an inch has 720 of the former and 254 of
// the latter. Size 120, which is 12 points, gives 42.
int CTxNumberingParts::FontHeight() const
{
    return MulDiv(254, m_style.size, 720);
}

void CTxNumberingParts::CreateNumberFont(CDC*, CFont& font, int width, int escapement)
{
    // The negative height asks for the character height without internal leading, and width 0 for
    // the face's natural proportions. The escapement is in tenths of a degree and also serves as
    // the orientation, so glyphs turn with their base line.
    font.CreateFont(-FontHeight(), width, escapement, escapement,
                    (m_style.style & 1) ? FW_BOLD : FW_NORMAL, (m_style.style & 2) ? 1 : 0, 0, 0,
                    SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, m_style.face);
}

// Returns the size of the text with the given spacing between characters. With a barcode it also
// stores the text as the barcode's data, an effect DrawBarcodeForm relies on. A null device
// context is replaced by the screen's.
SIZE CTxNumberingParts::MeasureText(CDC* dc, const std::string& text, int spacing)
{
    if (m_barcode.m_nSymbology >= 0) {
        m_barcode.m_strData = text;
        return m_barcode.GetCodeSize(dc);
    }
    if (!dc)
        dc = GetScreenDC();
    int width = 0;
    // Width mode 1 sets the font width as a percentage of the natural average width, which must be
    // measured with an unchanged font first: 75 percent of 21 gives 15.
    if (m_style.widthMode == 1) {
        CFont plain;
        CreateNumberFont(dc, plain, 0);
        CFont* old = dc->SelectObject(&plain);
        TEXTMETRIC tm{};
        dc->GetTextMetrics(&tm);
        dc->SelectObject(old);
        width = int(m_style.widthPercent * tm.tmAveCharWidth * 0.01);
    }
    CFont font;
    CreateNumberFont(dc, font, width);
    CFont* old = dc->SelectObject(&font);
    const SIZE t = dc->GetTextExtent(text);
    // Characters are drawn one at a time, so the sum of their single advances can exceed the
    // extent of the whole string; the larger one counts.
    int sum = 0, last = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = cp932::CharLength(text, i);
        last = dc->GetTextExtent(text.substr(i, len)).cx;
        sum += last;
        i += len;
    }
    dc->SelectObject(old);
    SIZE s{std::max<LONG>(t.cx, sum), t.cy};
    // Slanted and bold strokes reach past the last character's advance. A last advance of 20 adds
    // 10 for italic and 4 for bold.
    if (m_style.style & 2)
        s.cx += last / 2;
    if (m_style.style & 1)
        s.cx += last / 5;
    s.cx += (CountChars(text) - 1) * spacing;
    return s;
}

// Stores its result in m_nSpacing and m_nStartOffset. Text that fits and has alignment 0, 1 or 2
// is shifted as a block. Otherwise the difference is spread over the gaps: 4 characters of width
// 130 in 100 get -30 / 3 = -10 each. A single character has no gap and gets 0.
void CTxNumberingParts::AlignText(int n, int targetWidth, int, int textWidth, int)
{
    const int slack = targetWidth - textWidth;
    m_nSpacing = 0;
    m_nStartOffset = 0;
    if (slack >= 0 && m_style.alignment >= 0 && m_style.alignment <= 2) {
        m_nStartOffset = m_style.alignment == 1 ? slack / 2 : m_style.alignment == 2 ? slack : 0;
        return;
    }
    m_nSpacing = n > 1 ? slack / (n - 1) : 0;
}

// Makes the content fill the target size. The font size follows the height and the width is
// narrowed if the text is still too long. A text target without width or height returns 0 and
// changes nothing.
int CTxNumberingParts::FitToSize(CDC* dc, SIZE target)
{
    if (m_barcode.m_nSymbology >= 0) {
        int w = int(target.cx), h = int(target.cy);
        // The barcode decides itself which size it takes; the content size follows its requested
        // width and height rather than the target.
        m_barcode.FitToRect(dc, w, h);
        m_nContentWidth = m_barcode.m_nRequestWidth;
        m_nContentHeight = m_barcode.m_nRequestHeight;
        return 1;
    }
    if (target.cx == 0 || target.cy == 0)
        return 0;
    if (m_nContentHeight > 0) {
        // The size changes in proportion to the height: from 50 to 75, size 120 becomes 180. The
        // result is rounded to a whole tenth of a point and held within 1 to 9990.
        const double size = double(target.cy) / m_nContentHeight * m_style.size;
        m_style.size = WORD(std::clamp(int(ParseDecimal(FormatFixed(size, 0))), 1, 9990));
    }
    // Spacing and width are reset before measuring, otherwise the narrowing of an earlier fit
    // would enter the new one.
    m_nSpacing = 0;
    m_style.widthMode = 0;
    m_style.widthPercent = 0;
    const int n = CountChars(m_strFormatted);
    SIZE s = MeasureText(dc, m_strFormatted, 0);
    AlignText(n, int(target.cx), int(target.cy), int(s.cx), int(s.cy));
    // Negative spacing would push characters into each other, so the font is narrowed instead: a
    // text of 100 in a target of 80 gets 80 percent, with 10 as the minimum. A single character
    // needs its own test because AlignText gives it spacing 0 even when it is too wide.
    if ((m_nSpacing < 0 || (m_strFormatted.size() == 1 && s.cx > target.cx)) && s.cx > 0) {
        m_style.widthMode = 1;
        m_style.widthPercent =
            WORD(std::max(10, int(ParseDecimal(FormatFixed(double(target.cx) / s.cx * 100, 0)))));
        // The narrowed font rarely hits the target exactly, so measuring and aligning again
        // spreads what is left.
        s = MeasureText(dc, m_strFormatted, 0);
        AlignText(n, int(target.cx), int(target.cy), int(s.cx), int(s.cy));
    }
    m_nContentWidth = int(target.cx);
    m_nContentHeight = int(target.cy);
    return 1;
}

void CTxNumberingParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || GetPointCount() < 2)
        return;
    std::string value;
    if (site)
        site->GetNumberText(dc->IsPrinting(), m_strStart, m_strStep, value);
    // Without a site, or with an empty answer from it, the number is drawn as 0.
    if (value.empty())
        value.push_back('0'); // not = "0": gcc 12 reports a false overlap in its inlined copy
    FormatNumber(value);
    // The plain number is drawn with the label; a barcode in the codes' own pass of a printed
    // label (CDC::m_nCodePass).
    if (m_barcode.m_nSymbology < 0) {
        if (dc->DrawsNonCodes())
            DrawNumberText(dc);
    } else if (dc->DrawsCodes()) {
        DrawBarcodeForm(dc, site);
    }
}

void CTxNumberingParts::DrawNumberText(CDC* dc)
{
    // Numbers differ in length from label to label, so spacing and offset are worked out anew for
    // this one and the stored values put back at the end. They belong to the last fit and are
    // saved with the part.
    const int savedSpacing = m_nSpacing, savedOffset = m_nStartOffset;
    const int n = CountChars(m_strFormatted);
    SIZE s = MeasureText(dc, m_strFormatted, 0);
    AlignText(n, m_nContentWidth, m_nContentHeight, int(s.cx), int(s.cy));
    // The first measurement has no spacing and serves to find it; this one includes it and gives
    // the real width. The frame then takes the larger of text and content size, so a long number
    // extends it.
    s = MeasureText(dc, m_strFormatted, m_nSpacing);
    const int w = std::max(int(s.cx), m_nContentWidth);
    const int h = std::max(int(s.cy), m_nContentHeight);
    m_bMirrorH = m_wFlags & 1;
    m_bMirrorV = (m_wFlags >> 1) & 1;

    // The content frame (0, 0)-(w, h) at the box's top-left corner, turned about its centre and
    // mirrored as the part is.
    const DRect r = GetRect();
    const double left = std::trunc(r.left), top = std::trunc(r.top);
    const DRect box{left, top, left + w, top + h};
    const mirror::ContentTransform t = mirror::MakeContentTransform(box, m_dAngle, m_wFlags);
    const bool mirrored = (m_wFlags & 3) != 0;

    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_style.color);
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->SetPolyFillMode(WINDING); // glyph contours are drawn for the non-zero rule
    int width = 0;
    if (m_style.widthMode == 1) {
        CFont plain;
        CreateNumberFont(dc, plain, 0);
        CFont* old = dc->SelectObject(&plain);
        TEXTMETRIC tm{};
        dc->GetTextMetrics(&tm);
        dc->SelectObject(old);
        width = int(m_style.widthPercent * tm.tmAveCharWidth * 0.01);
    }
    // Measuring uses the unturned font; unmirrored characters are drawn with the turned one.
    CFont font, turned;
    CreateNumberFont(dc, font, width);
    CreateNumberFont(dc, turned, width, int(m_dAngle * 10));
    CFont* oldFont = dc->SelectObject(&font);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    CBrush ink;
    ink.CreateSolidBrush(m_style.color);
    int x = m_nStartOffset, lastX = x;
    for (std::size_t i = 0; i < m_strFormatted.size();) {
        const std::size_t len = cp932::CharLength(m_strFormatted, i);
        const std::string ch = m_strFormatted.substr(i, len);
        const int advance = int(dc->GetTextExtent(ch).cx);
        if (!mirrored) {
            // The mapping turns the character's position and the turned font its shape. The
            // unturned font is selected again right after, because the next advance is measured
            // with it.
            const DPoint at = t.Map(left + x, top);
            dc->SelectObject(&turned);
            dc->TextOut(int(at.x), int(at.y), ch);
            dc->SelectObject(&font);
        } else {
            // A mirrored character: its outline, placed on the base line and mapped point by
            // point. A character without outline is left out.
            const UINT code = len == 2 ? UINT((BYTE(ch[0]) << 8) | BYTE(ch[1])) : BYTE(ch[0]);
            CGlyphOutline outline;
            const GlyphContour* c = nullptr;
            const int contours = outline.GetOutline(*dc, code, &c);
            if (contours > 0) {
                dc->BeginPath();
                for (int k = 0; k < contours; ++k, c = c->Next()) {
                    std::vector<DPoint> pts(c->count);
                    // Outline points count from the base line, which lies tmAscent below the top
                    // of the character cell.
                    CGlyphOutline::ToLogicalPointsF(*dc, *c, pts.data(), left + x,
                                                    top + tm.tmAscent);
                    std::vector<POINT> out(c->count);
                    for (std::size_t j = 0; j < pts.size(); ++j) {
                        const DPoint m = t.Map(pts[j].x, pts[j].y);
                        out[j] = POINT{LONG(std::lround(m.x)), LONG(std::lround(m.y))};
                    }
                    dc->PolyBezier(out.data(), int(out.size()));
                    dc->CloseFigure();
                }
                dc->EndPath();
                CBrush* oldBrush = dc->SelectObject(&ink);
                dc->SelectStockObject(NULL_PEN);
                // Filling waits until the path holds all contours of the character, so that inner
                // contours leave their holes open.
                dc->FillPath();
                dc->SelectObject(oldBrush);
            }
        }
        // Remembers where the last character starts; the underline ends one average character
        // width after it.
        lastX = x;
        x += advance + m_nSpacing;
        i += len;
    }
    if (m_style.style & 4) {
        // The underline bar below the base line, in the middle of the descent, turned and
        // mirrored with the characters; at least one pixel high.
        const double barTop = top + (tm.tmHeight + tm.tmAscent) / 2;
        // The bar is 6 percent of the font height: size 240 gives a height of 85 and a bar of 5.
        const double barBottom = barTop + std::max(1, int(FontHeight() * 0.06));
        const double corners[4][2] = {{left + m_nStartOffset, barTop},
                                      {left + lastX + tm.tmAveCharWidth, barTop},
                                      {left + lastX + tm.tmAveCharWidth, barBottom},
                                      {left + m_nStartOffset, barBottom}};
        POINT poly[4];
        for (int k = 0; k < 4; ++k) {
            const DPoint m = t.Map(corners[k][0], corners[k][1]);
            poly[k] = POINT{LONG(std::lround(m.x)), LONG(std::lround(m.y))};
        }
        CBrush* oldBrush = dc->SelectObject(&ink);
        CPen pen(PS_SOLID, 0, m_style.color); // keeps a thin bar at least one pixel high
        CPen* oldPen = dc->SelectObject(&pen);
        dc->Polygon(poly, 4);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    dc->SelectObject(oldFont);
    dc->RestoreDC(saved);
    // Puts back the spacing and offset of the last fit, saved on entry.
    m_nSpacing = savedSpacing;
    m_nStartOffset = savedOffset;
}

void CTxNumberingParts::DrawBarcodeForm(CDC* dc, CTxEditSite* site)
{
    CBarcodeCheckSub check;
    // A reference, so shortening the text below changes m_strFormatted itself, and the shortened
    // text is what gets encoded.
    std::string& text = m_strFormatted;
    const int sym = m_barcode.m_nSymbology;
    bool ok = !text.empty();
    if (ok) {
        switch (sym) {
        case CTxBarcodeParts::kJan8:
        case CTxBarcodeParts::kJan13: {
            // The check digit of these two codes is not taken from the number, so 7 or 12 digits
            // are needed and anything longer is cut: 4901234567894 becomes 490123456789. A shorter
            // number is refused.
            const std::size_t need = sym == CTxBarcodeParts::kJan8 ? 7 : 12;
            ok = text.size() >= need;
            if (ok) {
                text.resize(need);
                ok = check.IsDigits(text);
            }
            break;
        }
        case CTxBarcodeParts::kCode39: ok = text.size() <= 32 && check.IsCode39Text(text); break;
        case CTxBarcodeParts::kCode128:
            ok = text.size() <= 32 && check.IsCode128Text(text, m_barcode.m_code128.count);
            break;
        // The UPC codes need exactly 11 or 6 digits; unlike the JAN codes, a longer number is
        // refused and not cut.
        case CTxBarcodeParts::kUpcA: ok = text.size() == 11 && check.IsDigits(text); break;
        case CTxBarcodeParts::kUpcE: ok = text.size() == 6 && check.IsDigits(text); break;
        case CTxBarcodeParts::kNw7: ok = text.size() <= 32 && check.IsNw7Text(text, 0); break;
        case CTxBarcodeParts::kItf: ok = text.size() <= 32 && check.IsDigits(text); break;
        default: break;
        }
    }
    DPoint corners[4];
    GetBoundingPolygon(corners, 0.0);
    // A number the code cannot carry, or bars that are too small, show as a blue crossed box on
    // the part's outline. A site that suppresses outlines gets nothing drawn.
    if (!ok || m_barcode.m_bTooSmall) {
        if (!(site && site->SuppressesOutlines()))
            codepart::DrawCrossedBox(dc, corners, RGB(0, 0, 255));
        return;
    }
    MeasureText(dc, text, 0); // the text becomes the barcode's data
    // The bars through the embedded part, placed on this part's box.
    m_barcode.SetRect(GetRect());
    // The embedded part has no placement of its own that counts here: box, mirror flags and angle
    // are copied from this part before each drawing, so it follows every move.
    m_barcode.SetFlags(m_wFlags);
    m_barcode.SetAngle(m_dAngle);
    m_barcode.Draw(dc, site);
}

// Multiplies the content size by the two factors and fits the text or barcode to it. Fractions are
// cut: 101 at 0.5 gives 50.
void CTxNumberingParts::Refit(CDC* dc, double fx, double fy)
{
    FitToSize(dc ? dc : GetScreenDC(),
              SIZE{LONG(m_nContentWidth * fx), LONG(m_nContentHeight * fy)});
}

void CTxNumberingParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (m_bLock)
        return;
    // The factors start as the requested ones, and ScaleReporting receives their addresses so that
    // it can report others. The content is refitted with what stands there afterwards.
    double ax = sx, ay = sy;
    ScaleReporting(site, sx, sy, cx, cy, &ax, &ay);
    Refit(GetScreenDC(), ax, ay);
}

void CTxNumberingParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (m_bLock)
        return;
    double sx = 1.0, sy = 1.0;
    // A drag that was not carried out, or that left both factors at 1, needs no refit; refitting
    // anyway would only round the font size again.
    if (!mirror::DragHandleMirrored(*this, site, handle, dx, dy, &sx, &sy) ||
        (sx == 1.0 && sy == 1.0))
        return;
    CTxFeedbackDC view(site);
    // A handle dragged across the opposite side can give a negative factor. The content size must
    // stay positive, hence the absolute values.
    Refit(view.IsValid() ? view.Get() : GetScreenDC(), std::fabs(sx), std::fabs(sy));
}

void CTxNumberingParts::Rotate(double degrees, const DPoint* centre)
{
    RotateMirrorAware(degrees, centre);
}

// Brings the box back to the content size found by the last fit; font and spacing already match it
// and stay unchanged.
void CTxNumberingParts::RestoreAspectRatio()
{
    ResizeKeepingOutlineCorner(m_nContentWidth, m_nContentHeight);
}

void CTxNumberingParts::SetNaturalSize(const DPoint*, CTxEditSite*)
{
    if (m_points.size() < 2)
        return;
    // Only the second corner moves; the first one stays where it is. The display points are
    // derived from these corners and have to be updated after them.
    m_points[1] = DPoint{m_points[0].x + m_nContentWidth, m_points[0].y + m_nContentHeight};
    UpdateDisplayPoints();
}

void CTxNumberingParts::Flip(CTxEditSite*, int horizontal)
{
    if (m_bLock)
        return;
    // 1 and 2 are the same two flag bits DrawNumberText tests for mirroring. The content itself is
    // not refitted, since mirroring does not change its size.
    ToggleMirrorBit(horizontal ? 1 : 2);
}

int CTxNumberingParts::CanRotate()
{
    return 1;
}

// Writes the four corners of the turned and mirrored box, so out must have room for four points.
void CTxNumberingParts::GetBoundingPolygon(DPoint* out, double margin)
{
    mirror::BoundingPolygon(GetRect(), m_dAngle, m_wFlags, margin, out);
}
