#include "MetafilePlayer.h"

#include "CDC.h"
#include "Cp932.h"
#include "MetafileReader.h"

#include <QRegion>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using metafile::ByteReader;

namespace {

// ---- Bitmaps carried in records -------------------------------------------------------------

constexpr std::int64_t kMaxDibSide = 0x10000;
constexpr std::int64_t kMaxDibBytes = std::int64_t(256) << 20;

// A checked copy of a DIB out of a record: a 40-byte header, the masks or colour table in RGB
// form, and the rows, in one aligned block.
struct DibCopy {
    std::vector<DWORD> block;
    std::size_t bitsOffset = 0;
    LONG width = 0;
    LONG height = 0;

    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(block.data()); }
    const void* Bits() const { return reinterpret_cast<const BYTE*>(block.data()) + bitsOffset; }
    const BYTE* Packed() const { return reinterpret_cast<const BYTE*>(block.data()); }
};

// Reads the header and colour table from header (a BITMAPINFOHEADER or larger, or the old
// 12-byte core header) and the rows from bits, or, when bits is null, from header right after
// the table. usage DIB_PAL_COLORS tables (16-bit indices) become a grey ramp. False for a
// bitmap that does not add up or that the context cannot draw (compressed rows).
bool CopyDib(const ByteReader& header, const ByteReader* bits, UINT usage, DibCopy& out)
{
    const DWORD infoSize = header.U32(0);
    if (!header.Ok())
        return false;
    std::int64_t width, height;
    int bpp;
    DWORD compression = BI_RGB, clrUsed = 0;
    std::size_t entrySize = usage == DIB_PAL_COLORS ? 2 : 4;
    std::size_t tableAt = infoSize;
    if (infoSize == 12) {
        width = header.U16(4);
        height = header.U16(6);
        bpp = header.U16(10);
        if (usage != DIB_PAL_COLORS)
            entrySize = 3;
    } else if (infoSize >= 40 && infoSize <= 1024) {
        width = header.S32(4);
        height = header.S32(8);
        bpp = header.U16(14);
        compression = header.U32(16);
        clrUsed = header.U32(32);
    } else {
        return false;
    }
    if (!header.Ok() || width <= 0 || width > kMaxDibSide || height == 0 ||
        std::abs(height) > kMaxDibSide)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    DWORD masks[3] = {0, 0, 0};
    bool bitfields = false;
    if (compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
        bitfields = true;
        // In a 40-byte header the masks follow it; larger headers hold them.
        for (int i = 0; i < 3; ++i)
            masks[i] = header.U32(40 + 4 * i);
        if (infoSize == 40)
            tableAt += 12;
    } else if (compression != BI_RGB) {
        return false;
    }
    std::size_t entries = 0;
    if (bpp <= 8) {
        const std::size_t full = std::size_t(1) << bpp;
        entries = (clrUsed == 0 || clrUsed > full) ? full : clrUsed;
    }
    const std::int64_t stride = ((width * bpp + 31) / 32) * 4;
    const std::int64_t rowBytes = stride * std::abs(height);
    if (rowBytes > kMaxDibBytes)
        return false;
    const BYTE* table = header.Bytes(tableAt, entries * entrySize);
    if (!table && entries)
        return false;
    const BYTE* rows;
    if (bits)
        rows = bits->Bytes(0, std::size_t(rowBytes));
    else
        rows = header.Bytes(tableAt + entries * entrySize, std::size_t(rowBytes));
    if (!rows || !header.Ok())
        return false;

    const std::size_t tableBytes = bitfields ? 12 : entries * 4;
    const std::size_t total = 40 + tableBytes + std::size_t(rowBytes);
    out.block.assign((total + 3) / 4, 0);
    BYTE* p = reinterpret_cast<BYTE*>(out.block.data());
    BITMAPINFOHEADER h;
    h.biSize = 40;
    h.biWidth = LONG(width);
    h.biHeight = LONG(height);
    h.biPlanes = 1;
    h.biBitCount = WORD(bpp);
    h.biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = DWORD(rowBytes);
    h.biClrUsed = DWORD(entries);
    std::memcpy(p, &h, sizeof h);
    BYTE* t = p + 40;
    if (bitfields) {
        std::memcpy(t, masks, 12);
    } else {
        for (std::size_t i = 0; i < entries; ++i) {
            BYTE* e = t + 4 * i;
            if (usage == DIB_PAL_COLORS) {
                const int index = table[2 * i] | (table[2 * i + 1] << 8);
                const BYTE grey = BYTE(entries > 1 ? (index % entries) * 255 / (entries - 1) : 0);
                e[0] = e[1] = e[2] = grey;
            } else {
                std::memcpy(e, table + entrySize * i, entrySize == 3 ? 3 : 4);
                e[3] = 0;
            }
        }
    }
    out.bitsOffset = 40 + tableBytes;
    std::memcpy(p + out.bitsOffset, rows, std::size_t(rowBytes));
    out.width = LONG(width);
    out.height = LONG(height);
    return true;
}

// ---- Objects --------------------------------------------------------------------------------

enum class Kind { Pen, Brush, Font, Region, Palette };

struct Slot {
    explicit Slot(Kind k) : kind(k) { }
    Kind kind;
    CPen pen;
    CBrush brush;
    CFont font;
    BYTE charSet = DEFAULT_CHARSET;
    std::vector<RECT> rects; // regions: logical rectangles (Windows metafiles), or device ones
};

// The metafile's own mapping, kept beside the context's so that it can be combined with the
// placement of the picture.
struct MapState {
    int mode = MM_TEXT;
    LONG winOrgX = 0, winOrgY = 0;
    LONG winExtX = 1, winExtY = 1;
    LONG vpOrgX = 0, vpOrgY = 0;
    LONG vpExtX = 1, vpExtY = 1;
};

COLORREF Colour(DWORD c)
{
    return c & 0x00FFFFFF;
}

constexpr std::size_t kMaxObjects = 65536;
constexpr int kMaxSaveDepth = 1024;

class Player {
public:
    Player(CDC& dc, bool enhanced) : m_dc(dc), m_enhanced(enhanced) { }

    // Saves the context, works out where the picture goes, and sets the playing defaults.
    void Begin(const RECT& dest)
    {
        double l, t, r, b;
        m_dc.LPtoDPF(dest.left, dest.top, &l, &t);
        m_dc.LPtoDPF(dest.right, dest.bottom, &r, &b);
        m_dest = {l, t, r, b};
        m_level = m_dc.SaveDC();
        m_hasInitialClip = m_dc.GetClipRgn(&m_initialClip) == 1;
        XFORM identity;
        m_dc.ModifyWorldTransform(&identity, MWT_IDENTITY);
        m_dc.SetGraphicsMode(GM_COMPATIBLE);
        m_dc.SelectStockObject(BLACK_PEN);
        m_dc.SelectStockObject(WHITE_BRUSH);
        m_dc.SelectStockObject(SYSTEM_FONT);
        m_dc.SetTextColor(RGB(0, 0, 0));
        m_dc.SetBkColor(RGB(255, 255, 255));
        m_dc.SetBkMode(OPAQUE);
        m_dc.SetROP2(R2_COPYPEN);
        m_dc.SetPolyFillMode(ALTERNATE);
        m_dc.SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
        m_dc.SetArcDirection(AD_COUNTERCLOCKWISE);
        m_dc.MoveTo(0, 0);
    }
    void End()
    {
        if (m_level > 0)
            m_dc.RestoreDC(m_level);
    }

    // ---- Windows metafiles ------------------------------------------------------------------

    void InitWindows(const RECT& box, WORD objectCount)
    {
        m_map.winOrgX = box.left;
        m_map.winOrgY = box.top;
        m_map.winExtX = Extent(std::int64_t(box.right) - box.left);
        m_map.winExtY = Extent(std::int64_t(box.bottom) - box.top);
        m_map.mode = MM_ANISOTROPIC;
        m_objects.resize(objectCount);
        ApplyMapping();
    }

    // Each record goes to the handler of its family; the rest (escapes, old bitmaps, flood
    // fills ...) are not drawn here.
    void Windows(const metafile::WmfRecord& rec)
    {
        for (auto handler :
             {&Player::WindowsMappingAndState, &Player::WindowsObjects, &Player::WindowsDrawing,
              &Player::WindowsText, &Player::WindowsRegions, &Player::WindowsBitmaps})
            if ((this->*handler)(rec))
                return;
    }

    // Mapping modes, origins and extents, saved states and attributes.
    bool WindowsMappingAndState(const metafile::WmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.function) {
        case 0x0103: // set map mode
            m_map.mode = p.U16(0);
            ApplyMapping();
            break;
        case 0x020B: // set window origin
            if (p.Has(0, 4)) {
                m_map.winOrgY = p.S16(0);
                m_map.winOrgX = p.S16(2);
                ApplyMapping();
            }
            break;
        case 0x020C: // set window extent
            if (p.Has(0, 4) && p.S16(0) != 0 && p.S16(2) != 0) {
                m_map.winExtY = p.S16(0);
                m_map.winExtX = p.S16(2);
                ApplyMapping();
            }
            break;
        case 0x020F: // offset window origin
            if (p.Has(0, 4)) {
                m_map.winOrgY = Offset(m_map.winOrgY, p.S16(0));
                m_map.winOrgX = Offset(m_map.winOrgX, p.S16(2));
                ApplyMapping();
            }
            break;
        case 0x0410: // scale window extent
            if (p.Has(0, 8))
                ScaleExtent(m_map.winExtX, m_map.winExtY, p.S16(6), p.S16(4), p.S16(2), p.S16(0));
            break;
        case 0x020D:
        case 0x020E:
        case 0x0211:
        case 0x0412:
            // The viewport belongs to the place the picture is played into.
            break;
        case 0x001E: SaveDC(); break;
        case 0x0127: RestoreDC(p.S16(0)); break;
        case 0x0102: m_dc.SetBkMode(p.U16(0)); break;
        case 0x0201:
            if (p.Has(0, 4))
                m_dc.SetBkColor(Colour(p.U32(0)));
            break;
        case 0x0209:
            if (p.Has(0, 4))
                m_dc.SetTextColor(Colour(p.U32(0)));
            break;
        case 0x012E: m_dc.SetTextAlign(p.U16(0)); break;
        case 0x0104: m_dc.SetROP2(p.U16(0)); break;
        case 0x0106: m_dc.SetPolyFillMode(p.U16(0)); break;
        case 0x0107: m_dc.SetStretchBltMode(p.U16(0)); break;
        case 0x0108: m_dc.SetTextCharacterExtra(p.S16(0)); break;
        default: return false;
        }
        return true;
    }

    // Pens, brushes, fonts, palettes and regions: made, selected and deleted.
    bool WindowsObjects(const metafile::WmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.function) {
        case 0x02FA: { // create pen
            if (!p.Has(0, 10)) {
                AddWindowsObject(nullptr);
                break;
            }
            auto slot = std::make_unique<Slot>(Kind::Pen);
            LOGPEN lp;
            lp.lopnStyle = p.U16(0);
            lp.lopnWidth.x = p.S16(2);
            lp.lopnColor = Colour(p.U32(6));
            slot->pen.CreatePenIndirect(&lp);
            AddWindowsObject(std::move(slot));
            break;
        }
        case 0x02FC: { // create brush
            if (!p.Has(0, 8)) {
                AddWindowsObject(nullptr);
                break;
            }
            AddWindowsObject(MakeBrush(p.U16(0), Colour(p.U32(2)), p.U16(6)));
            break;
        }
        case 0x02FB: { // create font
            if (!p.Has(0, 18)) {
                AddWindowsObject(nullptr);
                break;
            }
            LOGFONT lf;
            lf.lfHeight = p.S16(0);
            lf.lfWidth = p.S16(2);
            lf.lfEscapement = p.S16(4);
            lf.lfOrientation = p.S16(6);
            lf.lfWeight = p.S16(8);
            lf.lfItalic = p.U8(10);
            lf.lfUnderline = p.U8(11);
            lf.lfStrikeOut = p.U8(12);
            lf.lfCharSet = p.U8(13);
            lf.lfOutPrecision = p.U8(14);
            lf.lfClipPrecision = p.U8(15);
            lf.lfQuality = p.U8(16);
            lf.lfPitchAndFamily = p.U8(17);
            for (std::size_t i = 0; i + 1 < LF_FACESIZE && p.Has(18 + i, 1); ++i) {
                const BYTE c = p.U8(18 + i);
                if (!c)
                    break;
                lf.lfFaceName[i] = char(c);
            }
            AddWindowsObject(MakeFont(lf));
            break;
        }
        case 0x00F7: // create palette
            AddWindowsObject(std::make_unique<Slot>(Kind::Palette));
            break;
        case 0x01F9: // pattern brush of an old device-dependent bitmap: drawn as grey
            AddWindowsObject(MakeBrush(BS_SOLID, RGB(128, 128, 128), 0));
            break;
        case 0x0142: { // DIB pattern brush
            auto slot = std::make_unique<Slot>(Kind::Brush);
            DibCopy dib;
            if (CopyDib(p.Sub(4, p.Size() >= 4 ? p.Size() - 4 : 0), nullptr, p.U16(2), dib))
                slot->brush.CreateDIBPatternBrush(dib.Packed(), DIB_RGB_COLORS);
            else
                slot->brush.CreateSolidBrush(RGB(128, 128, 128));
            AddWindowsObject(std::move(slot));
            break;
        }
        case 0x06FF: // create region
            AddWindowsObject(ReadWindowsRegion(p));
            break;
        case 0x012D: SelectSlot(p.U16(0)); break;
        case 0x01F0: DeleteSlot(p.U16(0)); break;
        case 0x012C: { // select clip region
            const Slot* s = At(p.U16(0));
            if (s && s->kind == Kind::Region)
                ClipToRegion(LogicalRegion(s->rects), RGN_COPY);
            break;
        }
        case 0x0234:
        case 0x0035:
        case 0x0037:
        case 0x0139:
        case 0x0436: break; // palettes
        default: return false;
        }
        return true;
    }

    // Lines, polygons, boxes, arcs and pixels.
    bool WindowsDrawing(const metafile::WmfRecord& rec)
    {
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
            const std::size_t polys = p.U16(0);
            std::vector<int> counts;
            std::size_t total = 0;
            for (std::size_t i = 0; i < polys; ++i) {
                const int c = p.U16(2 + 2 * i);
                counts.push_back(c);
                total += std::size_t(c);
            }
            std::vector<POINT> pts;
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
    bool WindowsText(const metafile::WmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.function) {
        case 0x0521: { // text out
            const int len = p.S16(0);
            if (len <= 0)
                break;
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
            const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
            if (hasRect) {
                if (!p.Has(8, 8))
                    break;
                rc = {p.S16(8), p.S16(10), p.S16(12), p.S16(14)};
                at += 8;
            }
            if (len <= 0) {
                if (hasRect && (options & ETO_OPAQUE))
                    m_dc.ExtTextOut(x, y, options, &rc, "", 0, nullptr);
                break;
            }
            const BYTE* s = p.Bytes(at, std::size_t(len));
            if (!s)
                break;
            const std::size_t dxAt = at + ((std::size_t(len) + 1) & ~std::size_t(1));
            std::vector<int> dx;
            if (p.Has(dxAt, std::size_t(len) * 2))
                for (int i = 0; i < len; ++i)
                    dx.push_back(p.S16(dxAt + 2 * std::size_t(i)));
            DrawBytes(x, y, options, hasRect ? &rc : nullptr, s, len,
                      dx.empty() ? nullptr : dx.data());
            break;
        }
        default: return false;
        }
        return true;
    }

    // Clip rectangles and filled, framed, painted and inverted regions.
    bool WindowsRegions(const metafile::WmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.function) {
        case 0x0416: // intersect clip rectangle
            if (p.Has(0, 8))
                m_dc.IntersectClipRect(p.S16(6), p.S16(4), p.S16(2), p.S16(0));
            break;
        case 0x0415: // exclude clip rectangle
            if (p.Has(0, 8))
                m_dc.ExcludeClipRect(p.S16(6), p.S16(4), p.S16(2), p.S16(0));
            break;
        case 0x0228: { // fill region
            const Slot* r = At(p.U16(0));
            Slot* b = At(p.U16(2));
            if (r && b && r->kind == Kind::Region && b->kind == Kind::Brush) {
                CRgn rgn;
                rgn.SetRegion(LogicalRegion(r->rects));
                m_dc.FillRgn(&rgn, &b->brush);
            }
            break;
        }
        case 0x0429: { // frame region
            const Slot* r = At(p.U16(0));
            Slot* b = At(p.U16(2));
            if (r && b && r->kind == Kind::Region && b->kind == Kind::Brush && p.Has(0, 8)) {
                CRgn rgn;
                rgn.SetRegion(LogicalRegion(r->rects));
                m_dc.FrameRgn(&rgn, &b->brush, p.S16(6), p.S16(4));
            }
            break;
        }
        case 0x012B:
        case 0x012A: { // paint region, invert region
            const Slot* r = At(p.U16(0));
            if (r && r->kind == Kind::Region) {
                CRgn rgn;
                rgn.SetRegion(LogicalRegion(r->rects));
                if (rec.function == 0x012B)
                    m_dc.PaintRgn(&rgn);
                else
                    m_dc.InvertRgn(&rgn);
            }
            break;
        }
        default: return false;
        }
        return true;
    }

    // Pattern blits and device-independent bitmaps.
    bool WindowsBitmaps(const metafile::WmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.function) {
        case 0x061D: // pattern blit
            if (p.Has(0, 12))
                m_dc.PatBlt(p.S16(10), p.S16(8), p.S16(6), p.S16(4), p.U32(0));
            break;
        case 0x0940: {            // DIB bit blit
            if (p.Size() == 18) { // without a bitmap: a pattern blit
                m_dc.PatBlt(p.S16(16), p.S16(14), p.S16(10), p.S16(8), p.U32(0));
                break;
            }
            if (!p.Has(0, 16))
                break;
            DibCopy dib;
            if (!CopyDib(p.Sub(16, p.Size() - 16), nullptr, DIB_RGB_COLORS, dib))
                break;
            const int w = p.S16(10), h = p.S16(8);
            StretchDib(p.S16(14), p.S16(12), w, h, p.S16(6), p.S16(4), w, h, dib, p.U32(0));
            break;
        }
        case 0x0B41: { // DIB stretch blit
            if (p.Size() == 22) {
                m_dc.PatBlt(p.S16(20), p.S16(18), p.S16(16), p.S16(14), p.U32(0));
                break;
            }
            if (!p.Has(0, 20))
                break;
            DibCopy dib;
            if (!CopyDib(p.Sub(20, p.Size() - 20), nullptr, DIB_RGB_COLORS, dib))
                break;
            StretchDib(p.S16(18), p.S16(16), p.S16(14), p.S16(12), p.S16(10), p.S16(8), p.S16(6),
                       p.S16(4), dib, p.U32(0));
            break;
        }
        case 0x0F43: { // stretch DIB
            if (!p.Has(0, 22))
                break;
            DibCopy dib;
            if (!CopyDib(p.Sub(22, p.Size() - 22), nullptr, p.U16(4), dib))
                break;
            StretchDib(p.S16(20), p.S16(18), p.S16(16), p.S16(14), p.S16(12), p.S16(10), p.S16(8),
                       p.S16(6), dib, p.U32(0));
            break;
        }
        case 0x0D33: { // set DIB to device
            if (!p.Has(0, 18))
                break;
            DibCopy dib;
            if (!CopyDib(p.Sub(18, p.Size() - 18), nullptr, p.U16(0), dib))
                break;
            SetDibToDevice(p.S16(16), p.S16(14), p.S16(12), p.S16(10), p.S16(8), p.S16(6), p.U16(4),
                           p.U16(2), dib);
            break;
        }
        default: return false;
        }
        return true;
    }

    // ---- Enhanced metafiles ------------------------------------------------------------------

    void InitEnhanced(const metafile::EmfHeader& h)
    {
        m_pxPerMmX = h.deviceSize.cx > 0 && h.deviceMillimeters.cx > 0
            ? double(h.deviceSize.cx) / h.deviceMillimeters.cx
            : 96 / 25.4;
        m_pxPerMmY = h.deviceSize.cy > 0 && h.deviceMillimeters.cy > 0
            ? double(h.deviceSize.cy) / h.deviceMillimeters.cy
            : 96 / 25.4;
        // The frame (hundredths of a millimetre, inclusive) in reference-device pixels.
        m_frame = {h.frame.left * m_pxPerMmX / 100.0, h.frame.top * m_pxPerMmY / 100.0,
                   h.frame.right * m_pxPerMmX / 100.0, h.frame.bottom * m_pxPerMmY / 100.0};
        if (m_frame.r - m_frame.l == 0 || m_frame.b - m_frame.t == 0)
            m_frame = {double(h.bounds.left), double(h.bounds.top), h.bounds.right + 1.0,
                       h.bounds.bottom + 1.0};
        if (m_frame.r - m_frame.l == 0)
            m_frame.r = m_frame.l + 1;
        if (m_frame.b - m_frame.t == 0)
            m_frame.b = m_frame.t + 1;
        m_objects.resize(std::min<std::size_t>(h.handleCount, kMaxObjects));
        m_map = MapState{};
        ApplyMapping();
    }

    // Each record goes to the handler of its family; the rest (comments, colour management,
    // escapes ...) are not drawn here.
    void Enhanced(const metafile::EmfRecord& rec)
    {
        for (auto handler :
             {&Player::EnhancedDrawing, &Player::EnhancedMappingAndState, &Player::EnhancedObjects,
              &Player::EnhancedPaths, &Player::EnhancedRegions, &Player::EnhancedBitmaps,
              &Player::EnhancedText})
            if ((this->*handler)(rec))
                return;
    }

    // Lines, polygons, Beziers, boxes, arcs and pixels.
    bool EnhancedDrawing(const metafile::EmfRecord& rec)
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
            if (!p.Ok() || polys == 0 || !p.Has(24, std::size_t(polys) * 4))
                break;
            std::vector<int> counts(polys);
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

    // Mapping modes, origins and extents, attributes, saved states and the world
    // transform.
    bool EnhancedMappingAndState(const metafile::EmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.type) {
        case 9:
            if (p.Has(0, 8) && p.S32(0) && p.S32(4)) {
                m_map.winExtX = p.S32(0);
                m_map.winExtY = p.S32(4);
                ApplyMapping();
            }
            break;
        case 10:
            if (p.Has(0, 8)) {
                m_map.winOrgX = p.S32(0);
                m_map.winOrgY = p.S32(4);
                ApplyMapping();
            }
            break;
        case 11:
            if (p.Has(0, 8) && p.S32(0) && p.S32(4)) {
                m_map.vpExtX = p.S32(0);
                m_map.vpExtY = p.S32(4);
                ApplyMapping();
            }
            break;
        case 12:
            if (p.Has(0, 8)) {
                m_map.vpOrgX = p.S32(0);
                m_map.vpOrgY = p.S32(4);
                ApplyMapping();
            }
            break;
        case 31: // scale viewport extent
            if (p.Has(0, 16))
                ScaleExtent(m_map.vpExtX, m_map.vpExtY, p.S32(0), p.S32(4), p.S32(8), p.S32(12));
            break;
        case 32: // scale window extent
            if (p.Has(0, 16))
                ScaleExtent(m_map.winExtX, m_map.winExtY, p.S32(0), p.S32(4), p.S32(8), p.S32(12));
            break;
        case 17:
            if (p.Has(0, 4)) {
                m_map.mode = int(p.U32(0));
                ApplyMapping();
            }
            break;
        case 18:
            if (p.Has(0, 4))
                m_dc.SetBkMode(int(p.U32(0)));
            break;
        case 19:
            if (p.Has(0, 4))
                m_dc.SetPolyFillMode(int(p.U32(0)));
            break;
        case 20:
            if (p.Has(0, 4))
                m_dc.SetROP2(int(p.U32(0)));
            break;
        case 21:
            if (p.Has(0, 4))
                m_dc.SetStretchBltMode(int(p.U32(0)));
            break;
        case 22:
            if (p.Has(0, 4))
                m_dc.SetTextAlign(p.U32(0));
            break;
        case 24:
            if (p.Has(0, 4))
                m_dc.SetTextColor(Colour(p.U32(0)));
            break;
        case 25:
            if (p.Has(0, 4))
                m_dc.SetBkColor(Colour(p.U32(0)));
            break;
        case 57:
            if (p.Has(0, 4))
                m_dc.SetArcDirection(int(p.U32(0)));
            break;
        case 33: SaveDC(); break;
        case 34:
            if (p.Has(0, 4))
                RestoreDC(p.S32(0));
            break;
        case 35: { // set world transform
            XFORM x;
            if (ReadXform(p, 0, x)) {
                m_dc.SetGraphicsMode(GM_ADVANCED);
                m_dc.SetWorldTransform(&x);
            }
            break;
        }
        case 36: { // modify world transform
            XFORM x;
            const DWORD mode = p.U32(24);
            if (mode == MWT_IDENTITY) {
                XFORM identity;
                m_dc.ModifyWorldTransform(&identity, MWT_IDENTITY);
            } else if (ReadXform(p, 0, x)) {
                m_dc.SetGraphicsMode(GM_ADVANCED);
                if (mode == 4)
                    m_dc.SetWorldTransform(&x);
                else if (mode == MWT_LEFTMULTIPLY || mode == MWT_RIGHTMULTIPLY)
                    m_dc.ModifyWorldTransform(&x, mode);
            }
            break;
        }
        default: return false;
        }
        return true;
    }

    // Pens, brushes, fonts and palettes: made, selected and deleted.
    bool EnhancedObjects(const metafile::EmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.type) {
        case 37:
            if (p.Has(0, 4))
                SelectEnhanced(p.U32(0));
            break;
        case 40:
            if (p.Has(0, 4))
                DeleteSlot(p.U32(0));
            break;
        case 38: { // create pen
            if (!p.Has(0, 20))
                break;
            auto slot = std::make_unique<Slot>(Kind::Pen);
            LOGPEN lp;
            lp.lopnStyle = p.U32(4);
            lp.lopnWidth.x = p.S32(8);
            lp.lopnColor = Colour(p.U32(16));
            slot->pen.CreatePenIndirect(&lp);
            PutSlot(p.U32(0), std::move(slot));
            break;
        }
        case 95: { // extended pen
            if (!p.Has(0, 44))
                break;
            auto slot = std::make_unique<Slot>(Kind::Pen);
            const DWORD style = p.U32(20);
            const DWORD width = p.U32(24);
            LOGBRUSH lb;
            lb.lbStyle = p.U32(28);
            lb.lbColor = Colour(p.U32(32));
            lb.lbHatch = p.U32(36);
            if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL)
                lb.lbStyle = BS_SOLID; // bitmap pens draw in their colour
            const DWORD entries = p.U32(40);
            std::vector<DWORD> dashes;
            if ((style & PS_STYLE_MASK) == PS_USERSTYLE && entries <= 16 &&
                p.Has(44, std::size_t(entries) * 4))
                for (DWORD i = 0; i < entries; ++i)
                    dashes.push_back(p.U32(44 + 4 * std::size_t(i)));
            if (!slot->pen.CreatePen(int(style), int(std::min<DWORD>(width, 0x7FFFFFFF)), &lb,
                                     int(dashes.size()),
                                     dashes.empty() ? nullptr : dashes.data())) {
                LOGPEN lp;
                lp.lopnStyle = style & PS_STYLE_MASK;
                lp.lopnWidth.x = LONG(std::min<DWORD>(width, 0x7FFFFFFF));
                lp.lopnColor = lb.lbColor;
                slot->pen.CreatePenIndirect(&lp);
            }
            PutSlot(p.U32(0), std::move(slot));
            break;
        }
        case 39: // create brush
            if (p.Has(0, 16))
                PutSlot(p.U32(0), MakeBrush(p.U32(4), Colour(p.U32(8)), p.U32(12)));
            break;
        case 93:
        case 94: { // mono and DIB pattern brushes
            if (!p.Has(0, 24))
                break;
            auto slot = std::make_unique<Slot>(Kind::Brush);
            DibCopy dib;
            if (DibAt(rec.whole, p.U32(8), p.U32(12), p.U32(16), p.U32(20),
                      rec.type == 93 ? DIB_RGB_COLORS : p.U32(4), dib))
                slot->brush.CreateDIBPatternBrush(dib.Packed(), DIB_RGB_COLORS);
            else
                slot->brush.CreateSolidBrush(RGB(128, 128, 128));
            PutSlot(p.U32(0), std::move(slot));
            break;
        }
        case 82: { // font
            if (!p.Has(0, 32))
                break;
            LOGFONT lf;
            lf.lfHeight = p.S32(4);
            lf.lfWidth = p.S32(8);
            lf.lfEscapement = p.S32(12);
            lf.lfOrientation = p.S32(16);
            lf.lfWeight = p.S32(20);
            lf.lfItalic = p.U8(24);
            lf.lfUnderline = p.U8(25);
            lf.lfStrikeOut = p.U8(26);
            lf.lfCharSet = p.U8(27);
            lf.lfOutPrecision = p.U8(28);
            lf.lfClipPrecision = p.U8(29);
            lf.lfQuality = p.U8(30);
            lf.lfPitchAndFamily = p.U8(31);
            QString face;
            for (std::size_t i = 0; i < LF_FACESIZE && p.Has(32 + 2 * i, 2); ++i) {
                const WORD c = p.U16(32 + 2 * i);
                if (!c)
                    break;
                face.append(QChar(c));
            }
            const std::string bytes = cp932::FromQString(face);
            std::memcpy(lf.lfFaceName, bytes.data(),
                        std::min<std::size_t>(bytes.size(), LF_FACESIZE - 1));
            PutSlot(p.U32(0), MakeFont(lf));
            break;
        }
        case 49: // palette
            if (p.Has(0, 4))
                PutSlot(p.U32(0), std::make_unique<Slot>(Kind::Palette));
            break;
        case 48:
        case 50:
        case 51:
        case 52: break; // palettes
        default: return false;
        }
        return true;
    }

    // Paths: recorded, drawn, flattened or made the clip region.
    bool EnhancedPaths(const metafile::EmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.type) {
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

    // Clip rectangles, the clip region and filled, framed, painted and inverted regions.
    bool EnhancedRegions(const metafile::EmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.type) {
        case 29:
            if (p.Has(0, 16))
                m_dc.ExcludeClipRect(p.S32(0), p.S32(4), p.S32(8), p.S32(12));
            break;
        case 30:
            if (p.Has(0, 16))
                m_dc.IntersectClipRect(p.S32(0), p.S32(4), p.S32(8), p.S32(12));
            break;
        case 75: { // select clip region (device units of the reference device)
            const DWORD cb = p.U32(0);
            const int mode = int(p.U32(4));
            if (!p.Ok())
                break;
            if (cb == 0) {
                if (mode == RGN_COPY)
                    ResetClip();
                break;
            }
            std::vector<RECT> rects;
            if (ReadRegionData(p.Sub(8, std::min<std::size_t>(cb, p.Size() - 8)), rects))
                ClipToRegion(ReferenceRegion(rects), mode);
            break;
        }
        case 71:
        case 72:
        case 73:
        case 74: { // fill, frame, invert, paint region
            const std::size_t dataAt = rec.type == 71 ? 24 : rec.type == 72 ? 32 : 20;
            const DWORD cb = p.U32(16);
            std::vector<RECT> rects;
            if (!p.Ok() || !ReadRegionData(p.Sub(dataAt, cb), rects))
                break;
            CRgn rgn;
            rgn.SetRegion(LogicalRegion(rects));
            if (rec.type == 73) {
                m_dc.InvertRgn(&rgn);
            } else if (rec.type == 74) {
                m_dc.PaintRgn(&rgn);
            } else {
                Slot* b = BrushSlot(p.U32(20));
                CBrush stock;
                CBrush* brush = b ? &b->brush : StockBrush(p.U32(20), stock);
                if (!brush)
                    break;
                if (rec.type == 71)
                    m_dc.FillRgn(&rgn, brush);
                else
                    m_dc.FrameRgn(&rgn, brush, p.S32(24), p.S32(28));
            }
            break;
        }
        default: return false;
        }
        return true;
    }

    // Blits and device-independent bitmaps.
    bool EnhancedBitmaps(const metafile::EmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.type) {
        case 76:
        case 77: { // bit blit, stretch blit
            if (!p.Has(0, rec.type == 76 ? 92 : 100))
                break;
            const int x = p.S32(16), y = p.S32(20), cx = p.S32(24), cy = p.S32(28);
            const DWORD rop = p.U32(32);
            const DWORD cbBmi = p.U32(80);
            if (cbBmi == 0) {
                m_dc.PatBlt(x, y, cx, cy, rop);
                break;
            }
            DibCopy dib;
            if (!DibAt(rec.whole, p.U32(76), cbBmi, p.U32(84), p.U32(88), p.U32(72), dib))
                break;
            const int sw = rec.type == 77 ? p.S32(92) : cx;
            const int sh = rec.type == 77 ? p.S32(96) : cy;
            StretchDib(x, y, cx, cy, p.S32(36), p.S32(40), sw, sh, dib, rop);
            break;
        }
        case 81: { // stretch DIB bits
            if (!p.Has(0, 64))
                break;
            DibCopy dib;
            if (!DibAt(rec.whole, p.U32(40), p.U32(44), p.U32(48), p.U32(52), p.U32(56), dib))
                break;
            StretchDib(p.S32(16), p.S32(20), p.S32(64), p.S32(68), p.S32(24), p.S32(28), p.S32(32),
                       p.S32(36), dib, p.U32(60));
            break;
        }
        case 80: { // set DIB bits to device
            if (!p.Has(0, 60))
                break;
            DibCopy dib;
            if (!DibAt(rec.whole, p.U32(40), p.U32(44), p.U32(48), p.U32(52), p.U32(56), dib))
                break;
            SetDibToDevice(p.S32(16), p.S32(20), p.S32(32), p.S32(36), p.S32(24), p.S32(28),
                           p.U32(60), p.U32(64), dib);
            break;
        }
        default: return false;
        }
        return true;
    }

    // Text out, one byte or two bytes a character.
    bool EnhancedText(const metafile::EmfRecord& rec)
    {
        const ByteReader& p = rec.params;
        switch (rec.type) {
        case 83:
        case 84: { // text out, one byte or two bytes a character
            if (!p.Has(0, 60))
                break;
            const int x = p.S32(28), y = p.S32(32);
            const DWORD n = p.U32(36);
            const DWORD offString = p.U32(40);
            const UINT options = p.U32(44);
            RECT rc{p.S32(48), p.S32(52), p.S32(56), p.S32(60)};
            const DWORD offDx = p.U32(64);
            const bool wide = rec.type == 84;
            if (options & 0x0010) // glyph indices: no characters to draw
                break;
            if (n == 0 || n > 0x100000)
                break;
            const BYTE* s = rec.whole.Bytes(offString, std::size_t(n) * (wide ? 2 : 1));
            if (!s)
                break;
            std::vector<int> dx;
            if (offDx && !(options & 0x2000) && rec.whole.Has(offDx, std::size_t(n) * 4))
                for (DWORD i = 0; i < n; ++i)
                    dx.push_back(rec.whole.S32(offDx + 4 * std::size_t(i)));
            const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
            const UINT drawOptions = options & (ETO_OPAQUE | ETO_CLIPPED);
            if (wide) {
                QString text;
                for (DWORD i = 0; i < n; ++i)
                    text.append(QChar(WORD(s[2 * i] | (s[2 * i + 1] << 8))));
                m_dc.ExtTextOutW(x, y, drawOptions, hasRect ? &rc : nullptr, text,
                                 dx.empty() ? nullptr : dx.data());
            } else {
                DrawBytes(x, y, drawOptions, hasRect ? &rc : nullptr, s, int(n),
                          dx.empty() ? nullptr : dx.data());
            }
            break;
        }
        default: return false;
        }
        return true;
    }

private:
    struct DRectF {
        double l = 0, t = 0, r = 0, b = 0;
    };

    // ---- Mapping -----------------------------------------------------------------------------

    // Extents of the metric modes on the reference device (enhanced metafiles).
    void MetricExtents(int mode, double& wx, double& wy, double& vx, double& vy) const
    {
        double unitsPerMm = 0;
        switch (mode) {
        case MM_LOMETRIC: unitsPerMm = 10; break;
        case MM_HIMETRIC: unitsPerMm = 100; break;
        case MM_LOENGLISH: unitsPerMm = 100 / 25.4; break;
        case MM_HIENGLISH: unitsPerMm = 1000 / 25.4; break;
        case MM_TWIPS: unitsPerMm = 1440 / 25.4; break;
        }
        wx = unitsPerMm;
        wy = unitsPerMm;
        vx = m_pxPerMmX;
        vy = -m_pxPerMmY;
    }

    // Programs the context so that metafile logical units land where the picture is placed.
    void ApplyMapping()
    {
        const double dw = m_dest.r - m_dest.l, dh = m_dest.b - m_dest.t;
        double ax, ay, bx, by;
        const MapState& m = m_map;
        if (!m_enhanced) {
            ax = dw / m.winExtX;
            ay = dh / m.winExtY;
            if (m.mode == MM_ISOTROPIC)
                Isotropic(ax, ay);
            bx = m_dest.l;
            by = m_dest.t;
        } else {
            double wx = 1, wy = 1, vx = 1, vy = 1;
            if (m.mode == MM_ISOTROPIC || m.mode == MM_ANISOTROPIC) {
                wx = m.winExtX;
                wy = m.winExtY;
                vx = m.vpExtX;
                vy = m.vpExtY;
            } else if (m.mode != MM_TEXT) {
                MetricExtents(m.mode, wx, wy, vx, vy);
            }
            double sx = vx / wx, sy = vy / wy;
            if (m.mode == MM_ISOTROPIC)
                Isotropic(sx, sy);
            const double fx = dw / (m_frame.r - m_frame.l);
            const double fy = dh / (m_frame.b - m_frame.t);
            ax = sx * fx;
            ay = sy * fy;
            bx = (m.vpOrgX - m_frame.l) * fx + m_dest.l;
            by = (m.vpOrgY - m_frame.t) * fy + m_dest.t;
        }
        int wex, vex, wey, vey;
        Extents(ax, wex, vex);
        Extents(ay, wey, vey);
        m_dc.SetMapMode(MM_ANISOTROPIC);
        m_dc.SetWindowOrg(m.winOrgX, m.winOrgY);
        m_dc.SetWindowExt(wex, wey);
        m_dc.SetViewportExt(vex, vey);
        m_dc.SetViewportOrg(ClampInt(bx), ClampInt(by));
    }

    // A box side as a window extent: never 0, within 32 bits.
    static LONG Extent(std::int64_t side)
    {
        if (side == 0)
            return 1;
        return LONG(std::clamp<std::int64_t>(side, -0x7FFFFFFF, 0x7FFFFFFF));
    }
    static LONG Offset(LONG value, int delta)
    {
        return LONG(std::clamp<std::int64_t>(std::int64_t(value) + delta, -0x7FFFFFFF, 0x7FFFFFFF));
    }

    static void Isotropic(double& ax, double& ay)
    {
        const double s = std::min(std::fabs(ax), std::fabs(ay));
        ax = std::copysign(s, ax);
        ay = std::copysign(s, ay);
    }

    // Integer window and viewport extents whose ratio is a, as closely as 32 bits allow.
    static void Extents(double a, int& window, int& viewport)
    {
        constexpr double kRange = 1073741824.0; // 2^30
        const double mag = std::fabs(a);
        if (!std::isfinite(a) || mag < 1e-9 || mag > 1e9) {
            window = 1 << 30;
            viewport = 1;
            return;
        }
        const double w = mag <= 1 ? kRange : std::max(1.0, std::floor(kRange / mag));
        window = int(w);
        viewport = int(std::lround(a * w));
        if (viewport == 0)
            viewport = a < 0 ? -1 : 1;
    }

    static int ClampInt(double v)
    {
        if (!(v > -1e9))
            return -1000000000;
        if (v > 1e9)
            return 1000000000;
        return int(std::lround(v));
    }

    void ScaleExtent(LONG& x, LONG& y, LONG xNum, LONG xDenom, LONG yNum, LONG yDenom)
    {
        if (xDenom == 0 || yDenom == 0)
            return;
        const std::int64_t nx = std::int64_t(x) * xNum / xDenom;
        const std::int64_t ny = std::int64_t(y) * yNum / yDenom;
        if (nx == 0 || ny == 0 || std::llabs(nx) > 0x7FFFFFFF || std::llabs(ny) > 0x7FFFFFFF)
            return;
        x = LONG(nx);
        y = LONG(ny);
        ApplyMapping();
    }

    // ---- States --------------------------------------------------------------------------------

    void SaveDC()
    {
        if (int(m_saved.size()) >= kMaxSaveDepth)
            return;
        if (m_dc.SaveDC() > 0)
            m_saved.push_back(m_map);
    }

    void RestoreDC(int which)
    {
        // Only the states the metafile saved itself can be restored.
        int count;
        if (which < 0)
            count = -which;
        else
            count = int(m_saved.size()) - which + 1;
        if (count <= 0 || count > int(m_saved.size()))
            return;
        m_dc.RestoreDC(-count);
        m_map = m_saved[m_saved.size() - std::size_t(count)];
        m_saved.resize(m_saved.size() - std::size_t(count));
    }

    // ---- Objects -------------------------------------------------------------------------------

    std::unique_ptr<Slot> MakeBrush(UINT style, COLORREF colour, ULONG_PTR hatch)
    {
        auto slot = std::make_unique<Slot>(Kind::Brush);
        LOGBRUSH lb;
        lb.lbStyle = style;
        lb.lbColor = colour;
        lb.lbHatch = hatch;
        if (style == BS_HATCHED && hatch > ULONG_PTR(HS_DIAGCROSS))
            lb.lbStyle = BS_SOLID;
        if (style != BS_SOLID && style != BS_NULL && style != BS_HATCHED)
            lb.lbStyle = BS_SOLID;
        slot->brush.CreateBrushIndirect(&lb);
        return slot;
    }

    std::unique_ptr<Slot> MakeFont(const LOGFONT& lf)
    {
        auto slot = std::make_unique<Slot>(Kind::Font);
        slot->font.CreateFontIndirect(&lf);
        slot->charSet = lf.lfCharSet;
        return slot;
    }

    // Windows metafiles: a new object takes the lowest free slot.
    void AddWindowsObject(std::unique_ptr<Slot> slot)
    {
        if (!slot)
            slot = std::make_unique<Slot>(Kind::Palette); // keeps the numbering
        for (auto& s : m_objects)
            if (!s) {
                s = std::move(slot);
                return;
            }
        if (m_objects.size() < kMaxObjects)
            m_objects.push_back(std::move(slot));
    }

    void PutSlot(DWORD index, std::unique_ptr<Slot> slot)
    {
        if (index == 0 || index >= kMaxObjects || (index & 0x80000000u))
            return;
        if (index >= m_objects.size())
            m_objects.resize(index + 1);
        m_objects[index] = std::move(slot);
    }

    Slot* At(DWORD index) { return index < m_objects.size() ? m_objects[index].get() : nullptr; }

    Slot* BrushSlot(DWORD index)
    {
        Slot* s = At(index);
        return s && s->kind == Kind::Brush ? s : nullptr;
    }

    static CBrush* StockBrush(DWORD index, CBrush& brush)
    {
        if (!(index & 0x80000000u))
            return nullptr;
        static const COLORREF greys[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                         RGB(64, 64, 64), RGB(0, 0, 0)};
        const DWORD i = index & 0x7FFFFFFF;
        if (i > BLACK_BRUSH)
            return nullptr;
        brush.CreateSolidBrush(greys[i]);
        return &brush;
    }

    void SelectSlot(DWORD index)
    {
        Slot* s = At(index);
        if (!s)
            return;
        switch (s->kind) {
        case Kind::Pen: m_dc.SelectObject(&s->pen); break;
        case Kind::Brush: m_dc.SelectObject(&s->brush); break;
        case Kind::Font:
            m_dc.SelectObject(&s->font);
            m_charSet = s->charSet;
            break;
        case Kind::Region:
            ClipToRegion(m_enhanced ? ReferenceRegion(s->rects) : LogicalRegion(s->rects),
                         RGN_COPY);
            break;
        case Kind::Palette: break;
        }
    }

    void SelectEnhanced(DWORD index)
    {
        if (index & 0x80000000u) {
            const int stock = int(index & 0x7FFFFFFF);
            if (stock <= DEFAULT_GUI_FONT && stock != DEFAULT_PALETTE && stock != 9) {
                m_dc.SelectStockObject(stock);
                if (stock >= OEM_FIXED_FONT)
                    m_charSet = DEFAULT_CHARSET;
            }
            return;
        }
        SelectSlot(index);
    }

    void DeleteSlot(DWORD index)
    {
        if (index < m_objects.size())
            m_objects[index].reset();
    }

    std::unique_ptr<Slot> ReadWindowsRegion(const ByteReader& p)
    {
        auto slot = std::make_unique<Slot>(Kind::Region);
        const int scans = p.S16(10);
        std::size_t at = 22;
        for (int i = 0; i < scans && p.Ok(); ++i) {
            const int count = p.U16(at);
            const int top = p.S16(at + 2), bottom = p.S16(at + 4);
            if (!p.Has(at + 6, std::size_t(count) * 2 + 2))
                break;
            for (int k = 0; k + 1 < count; k += 2)
                slot->rects.push_back({p.S16(at + 6 + 2 * std::size_t(k)), top,
                                       p.S16(at + 8 + 2 * std::size_t(k)), bottom});
            at += 6 + std::size_t(count) * 2 + 2;
        }
        if (slot->rects.empty() && p.Has(14, 8) && scans == 0) {
            // A region given only by its box.
            const RECT box{p.S16(14), p.S16(16), p.S16(18), p.S16(20)};
            if (box.right > box.left && box.bottom > box.top)
                slot->rects.push_back(box);
        }
        return slot;
    }

    // RGNDATA: a 32-byte header (size, type, count, bytes, bounds) and count rectangles.
    static bool ReadRegionData(const ByteReader& p, std::vector<RECT>& rects)
    {
        const DWORD headerSize = p.U32(0);
        const DWORD count = p.U32(8);
        if (!p.Ok() || headerSize < 32 || !p.Has(headerSize, std::size_t(count) * 16))
            return false;
        rects.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            const std::size_t at = headerSize + 16 * std::size_t(i);
            rects.push_back({p.S32(at), p.S32(at + 4), p.S32(at + 8), p.S32(at + 12)});
        }
        return true;
    }

    // Logical rectangles to a device region through the context's mapping.
    QRegion LogicalRegion(const std::vector<RECT>& rects) const
    {
        QRegion region;
        for (const RECT& r : rects) {
            double l, t, rr, b;
            m_dc.LPtoDPF(r.left, r.top, &l, &t);
            m_dc.LPtoDPF(r.right, r.bottom, &rr, &b);
            region += DeviceRect(l, t, rr, b);
        }
        return region;
    }

    // Rectangles in reference-device pixels to a device region of the target.
    QRegion ReferenceRegion(const std::vector<RECT>& rects) const
    {
        const double fx = (m_dest.r - m_dest.l) / (m_frame.r - m_frame.l);
        const double fy = (m_dest.b - m_dest.t) / (m_frame.b - m_frame.t);
        QRegion region;
        for (const RECT& r : rects)
            region += DeviceRect(
                (r.left - m_frame.l) * fx + m_dest.l, (r.top - m_frame.t) * fy + m_dest.t,
                (r.right - m_frame.l) * fx + m_dest.l, (r.bottom - m_frame.t) * fy + m_dest.t);
        return region;
    }

    static QRect DeviceRect(double l, double t, double r, double b)
    {
        int x0 = ClampInt(l), y0 = ClampInt(t), x1 = ClampInt(r), y1 = ClampInt(b);
        if (x0 > x1)
            std::swap(x0, x1);
        if (y0 > y1)
            std::swap(y0, y1);
        constexpr int kLimit = 1 << 24;
        x0 = std::clamp(x0, -kLimit, kLimit);
        x1 = std::clamp(x1, -kLimit, kLimit);
        y0 = std::clamp(y0, -kLimit, kLimit);
        y1 = std::clamp(y1, -kLimit, kLimit);
        return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
    }

    // ---- Clipping ------------------------------------------------------------------------------
    // The context's clip region at the start stays the outer limit of every clip.

    void ResetClip()
    {
        if (m_hasInitialClip)
            m_dc.SelectClipRgn(&m_initialClip);
        else
            m_dc.SelectClipRgn(nullptr);
    }

    void ClipToRegion(const QRegion& region, int mode)
    {
        constexpr int kLimit = 1 << 24;
        const QRegion everything(QRect(-kLimit, -kLimit, 2 * kLimit, 2 * kLimit));
        CRgn current;
        QRegion now = m_dc.GetClipRgn(&current) == 1 ? current.Region() : everything;
        QRegion result;
        switch (mode) {
        case RGN_AND: result = now & region; break;
        case RGN_OR: result = now | region; break;
        case RGN_XOR: result = now ^ region; break;
        case RGN_DIFF: result = now - region; break;
        case RGN_COPY: result = region; break;
        default: return;
        }
        if (m_hasInitialClip)
            result &= m_initialClip.Region();
        CRgn rgn;
        rgn.SetRegion(result);
        m_dc.SelectClipRgn(&rgn);
    }

    void ClipToPath(int mode)
    {
        if (mode == RGN_COPY) {
            ResetClip();
            m_dc.SelectClipPath(m_hasInitialClip ? RGN_AND : RGN_COPY);
            return;
        }
        if (mode < RGN_AND || mode > RGN_DIFF)
            return;
        m_dc.SelectClipPath(mode);
        if (m_hasInitialClip) {
            CRgn current;
            if (m_dc.GetClipRgn(&current) == 1) {
                CRgn rgn;
                rgn.SetRegion(current.Region() & m_initialClip.Region());
                m_dc.SelectClipRgn(&rgn);
            }
        }
    }

    // ---- Drawing helpers -------------------------------------------------------------------------

    static bool Points16(const ByteReader& p, std::size_t at, std::size_t n,
                         std::vector<POINT>& out)
    {
        if (n > 0x7FFFFFFF / 4 || !p.Has(at, n * 4))
            return false;
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = {p.S16(at + 4 * i), p.S16(at + 4 * i + 2)};
        return true;
    }

    static bool Points32(const ByteReader& p, std::size_t at, std::size_t n,
                         std::vector<POINT>& out)
    {
        if (n > 0x7FFFFFFF / 8 || !p.Has(at, n * 8))
            return false;
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = {p.S32(at + 8 * i), p.S32(at + 8 * i + 4)};
        return true;
    }

    // Whole Bezier segments only: 3n + 1 points with a start point, 3n without.
    static int BezierCount(int n, bool withStart)
    {
        if (withStart)
            return n < 4 ? 0 : n - (n - 1) % 3;
        return n - n % 3;
    }

    void PolyDraw(const std::vector<POINT>& pts, const BYTE* types)
    {
        constexpr BYTE kClose = 0x01, kLine = 0x02, kBezier = 0x04, kMove = 0x06;
        POINT figureStart = m_dc.GetCurrentPosition();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const BYTE t = types[i] & ~kClose;
            if (t == kMove) {
                m_dc.MoveTo(pts[i]);
                figureStart = pts[i];
            } else if (t == kLine) {
                m_dc.LineTo(pts[i]);
            } else if (t == kBezier && i + 2 < pts.size()) {
                m_dc.PolyBezierTo(&pts[i], 3);
                i += 2;
            } else {
                return; // a bad type ends the figure list
            }
            if (types[i] & kClose) {
                m_dc.CloseFigure();
                m_dc.LineTo(figureStart);
            }
        }
    }

    void AngleArc(int cx, int cy, DWORD radius, float start, float sweep)
    {
        if (!std::isfinite(start) || !std::isfinite(sweep) || radius > 0x3FFFFFFF)
            return;
        const double a0 = start * std::numbers::pi / 180,
                     da = std::clamp<double>(sweep, -3600, 3600) * std::numbers::pi / 180;
        const int steps = std::clamp(int(std::fabs(da) / (std::numbers::pi / 32)) + 1, 1, 400);
        std::vector<POINT> pts;
        for (int i = 0; i <= steps; ++i) {
            const double a = a0 + da * i / steps;
            pts.push_back({LONG(std::lround(cx + radius * std::cos(a))),
                           LONG(std::lround(cy - radius * std::sin(a)))});
        }
        m_dc.PolylineTo(pts.data(), int(pts.size()));
    }

    // Text of one byte per character (two-byte characters of code page 932 as two bytes);
    // other single-byte character sets are taken as Latin-1.
    void DrawBytes(int x, int y, UINT options, const RECT* rect, const BYTE* s, int len,
                   const int* dx)
    {
        const UINT drawOptions = options & (ETO_OPAQUE | ETO_CLIPPED);
        const bool japanese = m_charSet == SHIFTJIS_CHARSET || m_charSet == DEFAULT_CHARSET;
        bool high = false;
        for (int i = 0; i < len; ++i)
            high = high || s[i] >= 0x80;
        if (!japanese && high) {
            const QString text = QString::fromLatin1(reinterpret_cast<const char*>(s), len);
            m_dc.ExtTextOutW(x, y, drawOptions, rect, text, dx);
            return;
        }
        m_dc.ExtTextOut(x, y, drawOptions, rect, reinterpret_cast<const char*>(s), len, dx);
    }

    // A bitmap's copy goes only where its device size is sensible.
    bool SensibleSize(int w, int h) const
    {
        double x0, y0, x1, y1;
        m_dc.LPtoDPF(0, 0, &x0, &y0);
        m_dc.LPtoDPF(w, h, &x1, &y1);
        return std::fabs(x1 - x0) <= 65536 && std::fabs(y1 - y0) <= 65536;
    }

    void StretchDib(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const DibCopy& dib,
                    DWORD rop)
    {
        if (w == 0 || h == 0 || sw == 0 || sh == 0 || !SensibleSize(w, h))
            return;
        m_dc.StretchDIBits(x, y, w, h, sx, sy, sw, sh, dib.Bits(), dib.Info(), DIB_RGB_COLORS, rop);
    }

    void SetDibToDevice(int x, int y, int w, int h, int sx, int sy, UINT startScan, UINT lines,
                        const DibCopy& dib)
    {
        if (w <= 0 || h <= 0 || !SensibleSize(w, h))
            return;
        // The rows held are those of the whole bitmap: only what they hold is copied.
        const UINT total = UINT(std::abs(dib.height));
        if (startScan >= total)
            return;
        lines = std::min(lines, total - startScan);
        m_dc.SetDIBitsToDevice(x, y, DWORD(w), DWORD(h), sx, sy, startScan, lines, dib.Bits(),
                               dib.Info(), DIB_RGB_COLORS);
    }

    // A DIB whose header and rows lie at offsets inside the record.
    static bool DibAt(const ByteReader& whole, DWORD offBmi, DWORD cbBmi, DWORD offBits,
                      DWORD cbBits, DWORD usage, DibCopy& out)
    {
        if (!whole.Has(offBmi, cbBmi) || !whole.Has(offBits, cbBits) || cbBmi < 12)
            return false;
        const ByteReader header = whole.Sub(offBmi, cbBmi);
        const ByteReader bits = whole.Sub(offBits, cbBits);
        return CopyDib(header, &bits, usage, out);
    }

    static bool ReadXform(const ByteReader& p, std::size_t at, XFORM& x)
    {
        x.eM11 = p.F32(at);
        x.eM12 = p.F32(at + 4);
        x.eM21 = p.F32(at + 8);
        x.eM22 = p.F32(at + 12);
        x.eDx = p.F32(at + 16);
        x.eDy = p.F32(at + 20);
        const float v[] = {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
        for (float f : v)
            if (!std::isfinite(f) || std::fabs(f) > 1e9f)
                return false;
        const double det = double(x.eM11) * x.eM22 - double(x.eM12) * x.eM21;
        return p.Ok() && std::fabs(det) > 1e-12;
    }

    CDC& m_dc;
    bool m_enhanced;
    DRectF m_dest;
    DRectF m_frame;
    double m_pxPerMmX = 96 / 25.4, m_pxPerMmY = 96 / 25.4;
    int m_level = 0;
    bool m_hasInitialClip = false;
    CRgn m_initialClip;
    MapState m_map;
    std::vector<MapState> m_saved;
    std::vector<std::unique_ptr<Slot>> m_objects;
    BYTE m_charSet = DEFAULT_CHARSET;
};

} // namespace

bool CMetafilePlayer::PlayWindowsMetafile(CDC& dc, const BYTE* data, std::size_t size,
                                          const RECT& dest, const RECT& box)
{
    metafile::WmfRecordWalker walker(data, size);
    if (!walker.HeaderOk())
        return false;
    Player player(dc, false);
    player.Begin(dest);
    player.InitWindows(box, walker.Header().objectCount);
    metafile::WmfRecord rec;
    while (walker.Next(rec))
        player.Windows(rec);
    player.End();
    return !walker.Broken();
}

bool CMetafilePlayer::PlayEnhancedMetafile(CDC& dc, const BYTE* data, std::size_t size,
                                           const RECT& dest)
{
    metafile::EmfRecordWalker walker(data, size);
    if (!walker.HeaderOk())
        return false;
    Player player(dc, true);
    player.Begin(dest);
    player.InitEnhanced(walker.Header());
    metafile::EmfRecord rec;
    while (walker.Next(rec))
        if (rec.type != 1)
            player.Enhanced(rec);
    player.End();
    return !walker.Broken();
}
