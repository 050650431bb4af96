// Internals shared by the files of the metafile player (MetafilePlayer*.cpp): the checked copy
// of a DIB out of a record, the object table's slots, the metafile's own mapping, and the
// player itself, whose record handlers and helpers are defined in those files. Nothing outside
// platform/MetafilePlayer*.cpp includes this file.
#pragma once

#include "CDC.h"
#include "MetafileReader.h"

#include <QRegion>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace metafileplayerdetail {

using metafile::ByteReader;

// ---- Bitmaps carried in records -------------------------------------------------------------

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
bool CopyDib(const ByteReader& header, const ByteReader* bits, UINT usage, DibCopy& out);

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

inline COLORREF Colour(DWORD c)
{
    return c & 0x00FFFFFF;
}

constexpr std::size_t kMaxObjects = 65536;
constexpr int kMaxSaveDepth = 1024;

class Player {
public:
    Player(CDC& dc, bool enhanced) : m_dc(dc), m_enhanced(enhanced) { }

    void Begin(const RECT& dest);
    void End();

    // ---- Windows metafiles ------------------------------------------------------------------

    void InitWindows(const RECT& box, WORD objectCount);
    void Windows(const metafile::WmfRecord& rec);
    bool WindowsMappingAndState(const metafile::WmfRecord& rec);
    bool WindowsObjects(const metafile::WmfRecord& rec);
    bool WindowsDrawing(const metafile::WmfRecord& rec);
    bool WindowsText(const metafile::WmfRecord& rec);
    bool WindowsRegions(const metafile::WmfRecord& rec);
    bool WindowsBitmaps(const metafile::WmfRecord& rec);

    // ---- Enhanced metafiles ------------------------------------------------------------------

    void InitEnhanced(const metafile::EmfHeader& h);
    void Enhanced(const metafile::EmfRecord& rec);
    bool EnhancedDrawing(const metafile::EmfRecord& rec);
    bool EnhancedMappingAndState(const metafile::EmfRecord& rec);
    bool EnhancedObjects(const metafile::EmfRecord& rec);
    bool EnhancedPaths(const metafile::EmfRecord& rec);
    bool EnhancedRegions(const metafile::EmfRecord& rec);
    bool EnhancedBitmaps(const metafile::EmfRecord& rec);
    bool EnhancedText(const metafile::EmfRecord& rec);

private:
    struct DRectF {
        double l = 0, t = 0, r = 0, b = 0;
    };

    // ---- Mapping -----------------------------------------------------------------------------

    void MetricExtents(int mode, double& wx, double& wy, double& vx, double& vy) const;
    void ApplyMapping();
    static LONG Extent(std::int64_t side);
    static LONG Offset(LONG value, int delta);
    static void Isotropic(double& ax, double& ay);
    static void Extents(double a, int& window, int& viewport);
    static int ClampInt(double v);
    void ScaleExtent(LONG& x, LONG& y, LONG xNum, LONG xDenom, LONG yNum, LONG yDenom);

    // ---- States --------------------------------------------------------------------------------

    void SaveDC();
    void RestoreDC(int which);

    // ---- Objects -------------------------------------------------------------------------------

    std::unique_ptr<Slot> MakeBrush(UINT style, COLORREF colour, ULONG_PTR hatch);
    std::unique_ptr<Slot> MakeFont(const LOGFONT& lf);
    void AddWindowsObject(std::unique_ptr<Slot> slot);
    void PutSlot(DWORD index, std::unique_ptr<Slot> slot);
    Slot* At(DWORD index) { return index < m_objects.size() ? m_objects[index].get() : nullptr; }
    Slot* BrushSlot(DWORD index);
    static CBrush* StockBrush(DWORD index, CBrush& brush);
    void SelectSlot(DWORD index);
    void SelectEnhanced(DWORD index);
    void DeleteSlot(DWORD index);
    std::unique_ptr<Slot> ReadWindowsRegion(const ByteReader& p);
    static bool ReadRegionData(const ByteReader& p, std::vector<RECT>& rects);
    QRegion LogicalRegion(const std::vector<RECT>& rects) const;
    QRegion ReferenceRegion(const std::vector<RECT>& rects) const;
    static QRect DeviceRect(double l, double t, double r, double b);

    // ---- Clipping ------------------------------------------------------------------------------
    // The context's clip region at the start stays the outer limit of every clip.

    void ResetClip();
    void ClipToRegion(const QRegion& region, int mode);
    void ClipToPath(int mode);

    // ---- Drawing helpers -------------------------------------------------------------------------

    static bool Points16(const ByteReader& p, std::size_t at, std::size_t n,
                         std::vector<POINT>& out);
    static bool Points32(const ByteReader& p, std::size_t at, std::size_t n,
                         std::vector<POINT>& out);
    static int BezierCount(int n, bool withStart);
    void PolyDraw(const std::vector<POINT>& pts, const BYTE* types);
    void AngleArc(int cx, int cy, DWORD radius, float start, float sweep);
    void DrawBytes(int x, int y, UINT options, const RECT* rect, const BYTE* s, int len,
                   const int* dx);

    // ---- Bitmaps -------------------------------------------------------------------------------

    bool SensibleSize(int w, int h) const;
    void StretchDib(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const DibCopy& dib,
                    DWORD rop);
    void SetDibToDevice(int x, int y, int w, int h, int sx, int sy, UINT startScan, UINT lines,
                        const DibCopy& dib);
    static bool DibAt(const ByteReader& whole, DWORD offBmi, DWORD cbBmi, DWORD offBits,
                      DWORD cbBits, DWORD usage, DibCopy& out);

    // ---- World transforms ----------------------------------------------------------------------

    static bool ReadXform(const ByteReader& p, std::size_t at, XFORM& x);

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

} // namespace metafileplayerdetail
