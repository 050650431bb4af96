/*
 * Turns one code page 932 character of a LOGFONT into glyph metrics and a block of polygon
 * records. BuildNativeGlyphOutline finds the font file, takes its FreeType face from a
 * process-wide cache, loads the glyph at the wanted em size and changes that outline in place:
 * first bold, then the upright turn, last one matrix for width, slant and escapement. The metrics
 * are measured on the finished outline, which NativeWriter then converts contour by contour. A
 * face's size and glyph slot are shared state, so the cache mutex is held from the face lookup
 * until the return.
 */
#include "NativeGlyphOutline.h"

#include "Cp932.h"
#include "FaceNames.h"
#include "VerticalText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <string>
#include <utility>

namespace {

// The FreeType library and the faces opened so far, by file and face index.
class FaceCache {
public:
    ~FaceCache()
    {
        // Faces go before the library, because FT_Done_FreeType also destroys the faces it still
        // owns and their handles would then dangle. Null entries stand for files that failed to
        // open.
        for (auto& entry : m_faces)
            if (entry.second)
                FT_Done_Face(entry.second);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    // The caller must hold mutex during this call and for as long as it uses the face. The cache
    // keeps ownership, so the caller must not free the result.
    FT_Face Face(const QString& file, int index)
    {
        if (!m_library && FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return nullptr;
        }
        const auto key = std::make_pair(file.toStdString(), index);
        auto it = m_faces.find(key);
        if (it != m_faces.end())
            return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_library, key.first.c_str(), index, &face) != 0)
            face = nullptr;
        // A failure is stored as null too, so a file that cannot be opened is tried only once. A
        // failed library start is not remembered and is tried again on the next call.
        m_faces.emplace(key, face);
        return face;
    }
    std::mutex mutex;

private:
    FT_Library m_library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> m_faces;
};

FaceCache& Cache()
{
    static FaceCache cache;
    return cache;
}

// 26.6 to 16.16.
POINTFX ToPointFx(FT_Pos x, FT_Pos y)
{
    auto fixed = [](FT_Pos v) {
        // 26.6 has 6 fraction bits and 16.16 has 16, hence the factor 1024. 1.5 is 96, which
        // becomes 0x18000: value 1, fract 0x8000. Negative numbers round value down: -0.5 becomes
        // 0xFFFF8000, so value is -1 and fract 0x8000.
        const std::int32_t f = std::int32_t(v * 1024);
        FIXED r;
        r.fract = WORD(std::uint32_t(f) & 0xFFFF);
        r.value = SHORT(std::uint16_t(std::uint32_t(f) >> 16));
        return r;
    };
    return {fixed(x), fixed(y)};
}

// Writes the contours of an outline in the native layout.
class NativeWriter {
public:
    explicit NativeWriter(std::vector<BYTE>& out) : m_out(out) { }

    // Walks the points first to last, both inclusive, and collects curve records before anything
    // is written, since the polygon header needs the total size. m_type is the kind of record
    // being filled and m_awaitingEnd says that its current curve still lacks an end point. On,
    // off, off, on gives the first point as start and one quadratic record with the other three.
    void Contour(const FT_Outline& outline, int first, int last)
    {
        const int n = last - first + 1;
        if (n < 2)
            return;
        auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + i]); };
        auto pt = [&](int i) { return outline.points[first + i]; };

        // Start on an on-curve point; with off points at both ends, at their midpoint.
        FT_Vector start;
        int from, to; // indices walked after the start point
        if (tag(0) != FT_CURVE_TAG_CONIC) {
            start = pt(0);
            from = 1;
            to = n - 1;
        } else if (tag(n - 1) != FT_CURVE_TAG_CONIC) {
            start = pt(n - 1);
            from = 0;
            to = n - 2;
        } else {
            // The exact midpoint: 16.16 has room for the half unit of 26.6.
            start = {pt(n - 1).x + pt(0).x, pt(n - 1).y + pt(0).y};
            m_halfStart = true;
            from = 0;
            to = n - 1;
        }
        m_start = start;
        m_records.clear();
        m_type = 0;
        m_awaitingEnd = false;
        for (int i = from; i <= to; ++i) {
            const FT_Vector p = pt(i);
            const POINTFX fx = ToPointFx(p.x, p.y);
            switch (tag(i)) {
            case FT_CURVE_TAG_CONIC:
                // Consecutive off points share one record, their on-curve midpoints being implied.
                // An on point ends the record, so the next off point opens another.
                if (!(m_type == TT_PRIM_QSPLINE && m_awaitingEnd))
                    Open(TT_PRIM_QSPLINE);
                m_records.back().second.push_back(fx);
                m_awaitingEnd = true;
                break;
            case FT_CURVE_TAG_CUBIC:
                if (m_type != TT_PRIM_CSPLINE)
                    Open(TT_PRIM_CSPLINE);
                m_records.back().second.push_back(fx);
                // A cubic segment is three points, so a count that is not a multiple of 3 means a
                // segment is unfinished. Successive cubic segments stay in the same record.
                m_awaitingEnd = m_records.back().second.size() % 3 != 0;
                break;
            default: // on the curve
                if (m_awaitingEnd) {
                    m_records.back().second.push_back(fx);
                    m_awaitingEnd =
                        m_records.back().second.size() % 3 != 0 && m_type == TT_PRIM_CSPLINE;
                    if (m_type == TT_PRIM_QSPLINE)
                        m_type = 0; // the spline is complete; a new one starts a new record
                } else {
                    if (m_type != TT_PRIM_LINE)
                        Open(TT_PRIM_LINE);
                    m_records.back().second.push_back(fx);
                }
                break;
            }
        }
        const POINTFX startFx = StartFx();
        // Curves still open at the end run back to the start point.
        while (m_awaitingEnd) {
            m_records.back().second.push_back(startFx);
            m_awaitingEnd = m_type == TT_PRIM_CSPLINE && m_records.back().second.size() % 3 != 0;
        }
        Emit(startFx);
        m_halfStart = false;
    }

private:
    POINTFX StartFx() const
    {
        if (!m_halfStart)
            return ToPointFx(m_start.x, m_start.y);
        // start holds the sum of two 26.6 values: halve in 16.16.
        auto fixed = [](FT_Pos sum) {
            // 512 is half of the usual 1024, so this converts and halves in one step: 10 and 13
            // sum to 23, and 23 * 512 = 11776 is exactly 11.5 * 1024.
            const std::int32_t f = std::int32_t(sum * 512);
            FIXED r;
            r.fract = WORD(std::uint32_t(f) & 0xFFFF);
            r.value = SHORT(std::uint16_t(std::uint32_t(f) >> 16));
            return r;
        };
        return {fixed(m_start.x), fixed(m_start.y)};
    }
    void Open(WORD type)
    {
        m_records.emplace_back(type, std::vector<POINTFX>{});
        m_type = type;
        m_awaitingEnd = false;
    }
    void Emit(const POINTFX& start)
    {
        std::size_t bytes = sizeof(TTPOLYGONHEADER);
        for (const auto& r : m_records)
            if (!r.second.empty())
                bytes += 4 + r.second.size() * sizeof(POINTFX);
        if (bytes == sizeof(TTPOLYGONHEADER))
            return;
        TTPOLYGONHEADER header;
        header.cb = DWORD(bytes);
        header.dwType = TT_POLYGON_TYPE;
        header.pfxStart = start;
        Append(&header, sizeof header);
        for (const auto& r : m_records) {
            if (r.second.empty())
                continue;
            const WORD head[2] = {r.first, WORD(r.second.size())};
            Append(head, sizeof head);
            Append(r.second.data(), r.second.size() * sizeof(POINTFX));
        }
    }
    void Append(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const BYTE*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }

    std::vector<BYTE>& m_out;
    std::vector<std::pair<WORD, std::vector<POINTFX>>> m_records;
    FT_Vector m_start{};
    bool m_halfStart = false;
    WORD m_type = 0;
    bool m_awaitingEnd = false;
};

// The character of a code page 932 code as a Unicode code point; 0 when it has none.
char32_t CodeToUnicode(UINT code)
{
    std::string bytes;
    // Codes above 0xFF split into lead and trail byte: 0x82A0 becomes 82 A0, which is U+3042.
    // Counting in UCS-4 keeps a surrogate pair as one character, and a replacement character
    // counts as no mapping.
    if (code > 0xFF) {
        bytes.push_back(char(code >> 8));
        bytes.push_back(char(code & 0xFF));
    } else {
        bytes.push_back(char(code));
    }
    const QList<uint> ucs = cp932::ToQString(bytes).toUcs4();
    if (ucs.size() != 1 || ucs[0] == 0xFFFD)
        return 0;
    return char32_t(ucs[0]);
}

FT_Fixed ToFt(double v)
{
    return FT_Fixed(std::lround(v * 65536.0));
}

} // namespace

bool BuildNativeGlyphOutline(const LOGFONT& font, UINT code, GLYPHMETRICS& metrics,
                             std::vector<BYTE>& native)
{
    // Both outputs are cleared first, and every false return comes before they are filled, so a
    // failure leaves them blank.
    metrics = GLYPHMETRICS{};
    native.clear();

    // The name may fill the whole array without a terminator, so its length is bounded.
    const std::string face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    const bool vertical = IsVerticalFace(face);
    const bool wantBold = font.lfWeight >= FW_SEMIBOLD;
    const bool wantItalic = font.lfItalic != 0;
    int faceIndex = 0;
    const QString file = FindFontFile(MapFaceName(face), font.lfWeight ? int(font.lfWeight) : 400,
                                      wantItalic, &faceIndex);
    if (file.isEmpty())
        return false;
    const char32_t ch = CodeToUnicode(code);
    if (ch == 0)
        return false;

    FaceCache& cache = Cache();
    // Held to the end of the function: another thread loading a glyph from the same face would
    // overwrite the size and the outline being changed here.
    std::lock_guard<std::mutex> lock(cache.mutex);
    FT_Face ft = cache.Face(file, faceIndex);
    if (!ft || !FT_IS_SCALABLE(ft))
        return false;
    // Index 0 is the font's missing-glyph shape, which is refused rather than drawn.
    FT_UInt glyph = FT_Get_Char_Index(ft, FT_ULong(ch));
    if (glyph == 0)
        return false;
    // Upright characters of a vertical face: the vertical alternate, placed by its vertical
    // origin and advance.
    verticaltext::GlyphPlacement upright;
    const bool turnUpright = vertical && verticaltext::IsUpright(ch) &&
        verticaltext::Font(file, faceIndex).Place(ch, upright) && upright.upright;
    if (turnUpright)
        glyph = upright.glyph;

    // Em size in pixels from the requested height.
    const double upem = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    double em;
    if (font.lfHeight < 0) {
        em = -double(font.lfHeight);
    } else if (font.lfHeight > 0) {
        double cell = os2 ? double(os2->usWinAscent) + os2->usWinDescent : 0.0;
        if (cell <= 0)
            cell = double(ft->ascender) - ft->descender;
        // Scales the em so that ascent plus descent fills the requested height. With 2048 units
        // per em and a cell of 2400 units, a height of 24 gives an em of 20.48. The fallback
        // subtracts descender because FreeType stores it as a negative number.
        em = cell > 0 ? font.lfHeight * upem / cell : font.lfHeight;
    } else {
        em = 16.0;
    }
    // Written as a negated range so that a NaN would fail too.
    if (!(em >= 0.5 && em <= 16384.0))
        return false;
    // At 72 dpi one point is one pixel, so the em can be passed as a size in 26.6 points.
    if (FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72) != 0)
        return false;
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_Outline& outline = ft->glyph->outline;
    double advance = ft->glyph->advance.x / 64.0;

    if (wantBold && !(ft->style_flags & FT_STYLE_FLAG_BOLD)) {
        // The strength is 1/24 of the em in 26.6 units: an em of 24 pixels gives 64, one pixel,
        // and the advance grows by the same amount.
        const FT_Pos strength = FT_Pos(std::lround(em * 64 / 24));
        FT_Outline_EmboldenXY(&outline, strength, strength);
        advance += strength / 64.0;
    }
    if (turnUpright) {
        // A quarter turn counter-clockwise about the vertical origin, which goes to the start of
        // the advance on the middle line of the cell, so that the line turned downwards shows
        // the character upright.
        const double k = em / upem;
        const double asc = ft->size->metrics.ascender / 64.0;
        const double desc = -ft->size->metrics.descender / 64.0;
        // The shift must come before the turn, which rotates about (0, 0). The matrix maps (x, y)
        // to (-y, x), so (10, 0) goes to (0, 10). The last shift raises the result to the middle
        // of the cell: ascent 20 and descent 4 give 8 pixels.
        FT_Outline_Translate(&outline, FT_Pos(std::lround(upright.offsetX * k * 64)),
                             FT_Pos(std::lround(upright.offsetY * k * 64)));
        FT_Matrix turn{0, -0x10000, 0x10000, 0};
        FT_Outline_Transform(&outline, &turn);
        FT_Outline_Translate(&outline, 0, FT_Pos(std::lround((asc - desc) / 2 * 64)));
        advance = upright.advance * k;
    }
    // Width, slant and escapement as one matrix on the outline and the advance.
    double sx = 1.0;
    if (font.lfWidth > 0 && os2 && os2->xAvgCharWidth > 0)
        sx = font.lfWidth / (os2->xAvgCharWidth * em / upem);
    const double shear = (wantItalic && !(ft->style_flags & FT_STYLE_FLAG_ITALIC)) ? 0.2126 : 0.0;
    const double angle = font.lfEscapement / 10.0 * std::numbers::pi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    // [c -s; s c] x [sx shear; 0 1]
    const double xx = c * sx, xy = c * shear - s, yx = s * sx, yy = s * shear + c;
    FT_Matrix m{ToFt(xx), ToFt(xy), ToFt(yx), ToFt(yy)};
    FT_Outline_Transform(&outline, &m);
    // The advance is the vector (advance, 0), so only the first matrix column matters. With no
    // stretch, an escapement of 900 turns an advance of 10 into (0, 10).
    const double advX = xx * advance, advY = yx * advance;

    FT_BBox box;
    // The control box also encloses off-curve points, so it can be larger than the visible shape.
    FT_Outline_Get_CBox(&outline, &box);
    metrics.gmCellIncX = SHORT(std::lround(advX));
    metrics.gmCellIncY = SHORT(std::lround(advY));
    if (outline.n_points == 0) {
        metrics.gmBlackBoxX = metrics.gmBlackBoxY = 1;
        return true;
    }
    // Edges round outwards to whole pixels: an xMin of 70 and xMax of 130 in 26.6 give 1 and 3, a
    // width of 2. The origin takes y1, the top edge, as y points up here.
    const long x0 = long(std::floor(box.xMin / 64.0)), x1 = long(std::ceil(box.xMax / 64.0));
    const long y0 = long(std::floor(box.yMin / 64.0)), y1 = long(std::ceil(box.yMax / 64.0));
    metrics.gmBlackBoxX = UINT(std::max(1L, x1 - x0));
    metrics.gmBlackBoxY = UINT(std::max(1L, y1 - y0));
    metrics.gmptGlyphOrigin = {LONG(x0), LONG(y1)};

    NativeWriter writer(native);
    int first = 0;
    for (int i = 0; i < outline.n_contours; ++i) {
        // contours holds the index of each contour's last point, so the next contour starts one
        // after it. An index that runs backwards or past the points ends the loop, keeping the
        // contours already written.
        const int last = outline.contours[i];
        if (last < first || last >= outline.n_points)
            break;
        writer.Contour(outline, first, last);
        first = last + 1;
    }
    return true;
}
