// The metafile player's drawing: lines, polylines, polygons, shapes, arcs, Beziers, poly-draw,
// paths, pixels and text out of the records of both kinds of metafile, and the point and text
// helpers they share.

#include "MetafilePlayerInternal.h"

#include "Cp932.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace metafileplayerdetail {

// Lines, polygons, boxes, arcs and pixels.
bool Player::WindowsDrawing(const metafile::WmfRecord& rec)
{
    // Single arguments are stored last to first, y before x, but the point lists read by Points16
    // hold x before y.
    const ByteReader& p = rec.params;
    switch (rec.function) {
    case 0x0214:
        if (p.Has(0, 4))
            m_dc.MoveTo(p.S16(2), p.S16(0));
        break;
    case 0x0213:
        if (p.Has(0, 4))
            m_dc.LineTo(p.S16(2), p.S16(0));
        break;
    case 0x0325:   // polyline
    case 0x0324: { // polygon
        // The count is signed, so a negative one is refused before it is widened to size_t.
        const int n = p.S16(0);
        std::vector<POINT> pts;
        if (n <= 0 || !Points16(p, 2, std::size_t(n), pts))
            break;
        if (rec.function == 0x0325)
            m_dc.Polyline(pts.data(), n);
        else
            m_dc.Polygon(pts.data(), n);
        break;
    }
    case 0x0538: { // poly-polygon
        // The record holds the number of polygons, the point count of each, then all points in one
        // run. For two polygons the counts stand at 2 and 4 and the points begin at 6.
        const std::size_t polys = p.U16(0);
        std::vector<int> counts;
        std::size_t total = 0;
        for (std::size_t i = 0; i < polys; ++i) {
            const int c = p.U16(2 + 2 * i);
            counts.push_back(c);
            total += std::size_t(c);
        }
        std::vector<POINT> pts;
        // The counts were read without a check of their own; p.Ok() covers them all at once before
        // any is used.
        if (!p.Ok() || polys == 0 || !Points16(p, 2 + 2 * polys, total, pts))
            break;
        m_dc.PolyPolygon(pts.data(), counts.data(), int(polys));
        break;
    }
    case 0x041B: // rectangle
        if (p.Has(0, 8))
            m_dc.Rectangle(p.S16(6), p.S16(4), p.S16(2), p.S16(0));
        break;
    case 0x061C: // round rectangle
        if (p.Has(0, 12))
            m_dc.RoundRect(p.S16(10), p.S16(8), p.S16(6), p.S16(4), p.S16(2), p.S16(0));
        break;
    case 0x0418: // ellipse
        if (p.Has(0, 8))
            m_dc.Ellipse(p.S16(6), p.S16(4), p.S16(2), p.S16(0));
        break;
    case 0x0817:
    case 0x081A:
    case 0x0830: { // arc, pie, chord
        if (!p.Has(0, 16))
            break;
        // The arc runs from the ray through x3, y3 to the ray through x4, y4. The end point is
        // stored first and the bounding box last.
        const int x4 = p.S16(2), y4 = p.S16(0), x3 = p.S16(6), y3 = p.S16(4);
        const int l = p.S16(14), t = p.S16(12), r = p.S16(10), b = p.S16(8);
        if (rec.function == 0x0817)
            m_dc.Arc(l, t, r, b, x3, y3, x4, y4);
        else if (rec.function == 0x081A)
            m_dc.Pie(l, t, r, b, x3, y3, x4, y4);
        else
            m_dc.Chord(l, t, r, b, x3, y3, x4, y4);
        break;
    }
    case 0x041F: // set pixel
        if (p.Has(0, 8))
            m_dc.SetPixelV(p.S16(6), p.S16(4), Colour(p.U32(0)));
        break;
    default: return false;
    }
    return true;
}

// Text out, plain and extended.
bool Player::WindowsText(const metafile::WmfRecord& rec)
{
    const ByteReader& p = rec.params;
    switch (rec.function) {
    case 0x0521: { // text out
        const int len = p.S16(0);
        if (len <= 0)
            break;
        // The string is padded to an even length and the position follows it: 5 characters take 6
        // bytes, so y is at 8 and x at 10.
        const std::size_t at = 2 + ((std::size_t(len) + 1) & ~std::size_t(1));
        const BYTE* s = p.Bytes(2, std::size_t(len));
        if (!s || !p.Has(at, 4))
            break;
        DrawBytes(p.S16(at + 2), p.S16(at), 0, nullptr, s, len, nullptr);
        break;
    }
    case 0x0A32: { // extended text out
        if (!p.Has(0, 8))
            break;
        const int y = p.S16(0), x = p.S16(2), len = p.S16(4);
        const UINT options = p.U16(6);
        std::size_t at = 8;
        RECT rc{};
        // The rectangle is present only with one of these two options, and it moves the string
        // from 8 to 16.
        const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (hasRect) {
            if (!p.Has(8, 8))
                break;
            rc = {p.S16(8), p.S16(10), p.S16(12), p.S16(14)};
            at += 8;
        }
        // Without text an opaque record still fills its rectangle.
        if (len <= 0) {
            if (hasRect && (options & ETO_OPAQUE))
                m_dc.ExtTextOut(x, y, options, &rc, "", 0, nullptr);
            break;
        }
        const BYTE* s = p.Bytes(at, std::size_t(len));
        if (!s)
            break;
        // The advances follow the padded string: 5 characters at 16 put them at 22. If they do not
        // all fit, dx stays empty and the font's own spacing is used.
        const std::size_t dxAt = at + ((std::size_t(len) + 1) & ~std::size_t(1));
        std::vector<int> dx;
        if (p.Has(dxAt, std::size_t(len) * 2))
            for (int i = 0; i < len; ++i)
                dx.push_back(p.S16(dxAt + 2 * std::size_t(i)));
        DrawBytes(x, y, options, hasRect ? &rc : nullptr, s, len, dx.empty() ? nullptr : dx.data());
        break;
    }
    default: return false;
    }
    return true;
}

// Lines, polygons, Beziers, boxes, arcs and pixels.
bool Player::EnhancedDrawing(const metafile::EmfRecord& rec)
{
    const ByteReader& p = rec.params;
    switch (rec.type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: // Beziers, polygon, polyline (32-bit points)
    case 85:
    case 86:
    case 87:
    case 88:
    case 89: { // the same with 16-bit points
        // The 16-bit records follow the order of the 32-bit ones, so subtracting 83 maps 85 to 89
        // onto 2 to 6 and one switch serves both. The count at 16 comes after the 16-byte bounds.
        const bool small = rec.type >= 85;
        const DWORD n = p.U32(16);
        std::vector<POINT> pts;
        if (!p.Ok() || n == 0 || !(small ? Points16(p, 20, n, pts) : Points32(p, 20, n, pts)))
            break;
        switch (small ? rec.type - 83 : rec.type) {
        case 2: m_dc.PolyBezier(pts.data(), BezierCount(int(n), true)); break;
        case 3: m_dc.Polygon(pts.data(), int(n)); break;
        case 4: m_dc.Polyline(pts.data(), int(n)); break;
        case 5: m_dc.PolyBezierTo(pts.data(), BezierCount(int(n), false)); break;
        case 6: m_dc.PolylineTo(pts.data(), int(n)); break;
        }
        break;
    }
    case 7:
    case 8:
    case 90:
    case 91: { // poly-polyline, poly-polygon
        const bool small = rec.type >= 90;
        const DWORD polys = p.U32(16);
        const DWORD total = p.U32(20);
        // The room for the counts is checked before the vector is made, so an absurd number of
        // polygons cannot cause a huge allocation.
        if (!p.Ok() || polys == 0 || !p.Has(24, std::size_t(polys) * 4))
            break;
        std::vector<int> counts(polys);
        // A 64-bit sum cannot wrap. It must equal the stated total, because only that many points
        // are loaded and the drawing calls trust the counts.
        std::uint64_t sum = 0;
        for (DWORD i = 0; i < polys; ++i) {
            counts[i] = int(std::min<DWORD>(p.U32(24 + 4 * std::size_t(i)), 0x7FFFFFFF));
            sum += DWORD(counts[i]);
        }
        if (sum != total)
            break;
        std::vector<POINT> pts;
        const std::size_t at = 24 + std::size_t(polys) * 4;
        if (!(small ? Points16(p, at, total, pts) : Points32(p, at, total, pts)))
            break;
        if (rec.type == 8 || rec.type == 91) {
            m_dc.PolyPolygon(pts.data(), counts.data(), int(polys));
        } else {
            std::vector<DWORD> dcounts(counts.begin(), counts.end());
            m_dc.PolyPolyline(pts.data(), dcounts.data(), int(polys));
        }
        break;
    }
    case 56:
    case 92: { // poly-draw
        const bool small = rec.type == 92;
        const DWORD n = p.U32(16);
        std::vector<POINT> pts;
        if (!p.Ok() || n == 0 || !(small ? Points16(p, 20, n, pts) : Points32(p, 20, n, pts)))
            break;
        // One type byte per point follows the points: three 16-bit points end at 20 + 12 = 32,
        // where the types begin.
        const BYTE* types = p.Bytes(20 + std::size_t(n) * (small ? 4 : 8), n);
        if (types)
            PolyDraw(pts, types);
        break;
    }
    case 15:
        if (p.Has(0, 12))
            m_dc.SetPixelV(p.S32(0), p.S32(4), Colour(p.U32(8)));
        break;
    case 27:
        if (p.Has(0, 8))
            m_dc.MoveTo(p.S32(0), p.S32(4));
        break;
    case 54:
        if (p.Has(0, 8))
            m_dc.LineTo(p.S32(0), p.S32(4));
        break;
    case 42:
        if (p.Has(0, 16))
            m_dc.Ellipse(p.S32(0), p.S32(4), p.S32(8), p.S32(12));
        break;
    case 43:
        if (p.Has(0, 16))
            m_dc.Rectangle(p.S32(0), p.S32(4), p.S32(8), p.S32(12));
        break;
    case 44:
        if (p.Has(0, 24))
            m_dc.RoundRect(p.S32(0), p.S32(4), p.S32(8), p.S32(12), p.S32(16), p.S32(20));
        break;
    case 45:
    case 46:
    case 47:
    case 55: { // arc, chord, pie, arc-to
        if (!p.Has(0, 32))
            break;
        const int l = p.S32(0), t = p.S32(4), r = p.S32(8), b = p.S32(12);
        // Start point before end point, the reverse of the Windows records.
        const int x3 = p.S32(16), y3 = p.S32(20), x4 = p.S32(24), y4 = p.S32(28);
        if (rec.type == 45)
            m_dc.Arc(l, t, r, b, x3, y3, x4, y4);
        else if (rec.type == 46)
            m_dc.Chord(l, t, r, b, x3, y3, x4, y4);
        else if (rec.type == 47)
            m_dc.Pie(l, t, r, b, x3, y3, x4, y4);
        else
            m_dc.ArcTo(l, t, r, b, x3, y3, x4, y4);
        break;
    }
    case 41: // angle arc: a line to the arc's start and the arc, as short lines
        if (p.Has(0, 20))
            AngleArc(p.S32(0), p.S32(4), p.U32(8), p.F32(12), p.F32(16));
        break;
    default: return false;
    }
    return true;
}

// Paths: recorded, drawn, flattened or made the clip region.
bool Player::EnhancedPaths(const metafile::EmfRecord& rec)
{
    const ByteReader& p = rec.params;
    switch (rec.type) {
    // The drawing handlers use the same context, so what they draw while a path is open goes into
    // that path.
    case 59: m_dc.BeginPath(); break;
    case 60: m_dc.EndPath(); break;
    case 61: m_dc.CloseFigure(); break;
    case 62: m_dc.FillPath(); break;
    case 63: m_dc.StrokeAndFillPath(); break;
    case 64: m_dc.StrokePath(); break;
    case 65: m_dc.FlattenPath(); break;
    case 68: m_dc.AbortPath(); break;
    case 67:
        if (p.Has(0, 4))
            ClipToPath(int(p.U32(0)));
        break;
    default: return false;
    }
    return true;
}

// Text out, one byte or two bytes a character.
bool Player::EnhancedText(const metafile::EmfRecord& rec)
{
    const ByteReader& p = rec.params;
    switch (rec.type) {
    case 83:
    case 84: { // text out, one byte or two bytes a character
        if (!p.Has(0, 60))
            break;
        const int x = p.S32(28), y = p.S32(32);
        const DWORD n = p.U32(36);
        // This offset and the one for the advances count from the start of the record, so both are
        // read through rec.whole and not p.
        const DWORD offString = p.U32(40);
        const UINT options = p.U32(44);
        RECT rc{p.S32(48), p.S32(52), p.S32(56), p.S32(60)};
        const DWORD offDx = p.U32(64);
        const bool wide = rec.type == 84;
        if (options & 0x0010) // glyph indices: no characters to draw
            break;
        // The limit of 1048576 characters keeps the byte counts small and the later cast to int in
        // range.
        if (n == 0 || n > 0x100000)
            break;
        const BYTE* s = rec.whole.Bytes(offString, std::size_t(n) * (wide ? 2 : 1));
        if (!s)
            break;
        std::vector<int> dx;
        // The advances are optional: a zero offset, the 0x2000 option or an array that does not
        // fit leaves dx empty, and the font's own spacing applies.
        if (offDx && !(options & 0x2000) && rec.whole.Has(offDx, std::size_t(n) * 4))
            for (DWORD i = 0; i < n; ++i)
                dx.push_back(rec.whole.S32(offDx + 4 * std::size_t(i)));
        const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        // Other option bits are dropped here, and the rectangle is passed on only if one of these
        // two uses it.
        const UINT drawOptions = options & (ETO_OPAQUE | ETO_CLIPPED);
        if (wide) {
            QString text;
            // The characters are put together from bytes, low byte first, which needs no alignment
            // in the record: 0x42 0x30 becomes U+3042.
            for (DWORD i = 0; i < n; ++i)
                text.append(QChar(WORD(s[2 * i] | (s[2 * i + 1] << 8))));
            m_dc.ExtTextOutW(x, y, drawOptions, hasRect ? &rc : nullptr, text,
                             dx.empty() ? nullptr : dx.data());
        } else {
            // One-byte text goes through DrawBytes, which picks the encoding by the current
            // character set.
            DrawBytes(x, y, drawOptions, hasRect ? &rc : nullptr, s, int(n),
                      dx.empty() ? nullptr : dx.data());
        }
        break;
    }
    default: return false;
    }
    return true;
}

// Reads n points of two signed 16-bit values, x first. The limit on n is tested before the
// multiplication so that it cannot overflow, and it lets callers cast n to int. On false, out is
// unchanged.
bool Player::Points16(const ByteReader& p, std::size_t at, std::size_t n, std::vector<POINT>& out)
{
    if (n > 0x7FFFFFFF / 4 || !p.Has(at, n * 4))
        return false;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {p.S16(at + 4 * i), p.S16(at + 4 * i + 2)};
    return true;
}

// The same for pairs of 32-bit values, 8 bytes a point, with the limit halved to match.
bool Player::Points32(const ByteReader& p, std::size_t at, std::size_t n, std::vector<POINT>& out)
{
    if (n > 0x7FFFFFFF / 8 || !p.Has(at, n * 8))
        return false;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {p.S32(at + 8 * i), p.S32(at + 8 * i + 4)};
    return true;
}

// Whole Bezier segments only: 3n + 1 points with a start point, 3n without.
int Player::BezierCount(int n, bool withStart)
{
    // Points that do not complete a segment are cut off: 6 with a start point become 6 - 5 % 3 =
    // 4, and 5 without one become 3. Fewer than 4 with a start point give 0.
    if (withStart)
        return n < 4 ? 0 : n - (n - 1) % 3;
    return n - n % 3;
}

// types must hold one byte for each point. The close flag can accompany a line or Bezier type, so
// it is masked off before the type is compared.
void Player::PolyDraw(const std::vector<POINT>& pts, const BYTE* types)
{
    constexpr BYTE kClose = 0x01, kLine = 0x02, kBezier = 0x04, kMove = 0x06;
    // Without a leading move the first figure starts at the current position.
    POINT figureStart = m_dc.GetCurrentPosition();
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const BYTE t = types[i] & ~kClose;
        if (t == kMove) {
            m_dc.MoveTo(pts[i]);
            figureStart = pts[i];
        } else if (t == kLine) {
            m_dc.LineTo(pts[i]);
        } else if (t == kBezier && i + 2 < pts.size()) {
            // A Bezier segment uses three points. Moving i on by 2 makes the close test below look
            // at the type of the segment's last point, and the loop then steps to the next one.
            m_dc.PolyBezierTo(&pts[i], 3);
            i += 2;
        } else {
            return; // a bad type ends the figure list
        }
        if (types[i] & kClose) {
            // In Win32 CloseFigure acts only inside an open path; outside one, the line back to
            // figureStart draws the closing side.
            m_dc.CloseFigure();
            m_dc.LineTo(figureStart);
        }
    }
}

// Angles are in degrees. Angles that are not finite and radii above 0x3FFFFFFF draw nothing.
void Player::AngleArc(int cx, int cy, DWORD radius, float start, float sweep)
{
    if (!std::isfinite(start) || !std::isfinite(sweep) || radius > 0x3FFFFFFF)
        return;
    // The sweep is held to ten turns either way; its sign gives the direction.
    const double a0 = start * std::numbers::pi / 180,
                 da = std::clamp<double>(sweep, -3600, 3600) * std::numbers::pi / 180;
    // A step covers at most 5.625 degrees until the cap of 400 is reached: 100 degrees give 17 + 1
    // = 18 steps. At least one step keeps the division by steps valid for a sweep of 0.
    const int steps = std::clamp(int(std::fabs(da) / (std::numbers::pi / 32)) + 1, 1, 400);
    std::vector<POINT> pts;
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + da * i / steps;
        // Sine is subtracted because y grows downwards while angles turn counterclockwise: 0
        // degrees is right of the centre, 90 degrees above it.
        pts.push_back({LONG(std::lround(cx + radius * std::cos(a))),
                       LONG(std::lround(cy - radius * std::sin(a)))});
    }
    // PolylineTo starts at the current position, which draws the joining line to the arc's start,
    // and leaves the position at the arc's end.
    m_dc.PolylineTo(pts.data(), int(pts.size()));
}

// Text of one byte per character (two-byte characters of code page 932 as two bytes);
// other single-byte character sets are taken as Latin-1.
void Player::DrawBytes(int x, int y, UINT options, const RECT* rect, const BYTE* s, int len,
                       const int* dx)
{
    // Windows records pass their options on unfiltered, so the other bits are removed here.
    const UINT drawOptions = options & (ETO_OPAQUE | ETO_CLIPPED);
    const bool japanese = m_charSet == SHIFTJIS_CHARSET || m_charSet == DEFAULT_CHARSET;
    bool high = false;
    // Bytes below 0x80 need no Latin-1 conversion, so only text with a higher byte has to be told
    // apart by character set.
    for (int i = 0; i < len; ++i)
        high = high || s[i] >= 0x80;
    if (!japanese && high) {
        // Latin-1 makes exactly one character of each byte, 0xE9 becoming U+00E9, so the advances
        // in dx still match one to one.
        const QString text = QString::fromLatin1(reinterpret_cast<const char*>(s), len);
        m_dc.ExtTextOutW(x, y, drawOptions, rect, text, dx);
        return;
    }
    m_dc.ExtTextOut(x, y, drawOptions, rect, reinterpret_cast<const char*>(s), len, dx);
}

} // namespace metafileplayerdetail
