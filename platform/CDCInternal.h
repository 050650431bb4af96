// Internals shared by the files of the drawing context (CDC*.cpp): the state behind a handle,
// the colour and raster-operation arithmetic, and the helpers one part of the context lends
// another (mapping, geometry clipping, brushes and figures). Nothing outside platform/CDC*.cpp
// includes this file.
#pragma once

#include "CDC.h"
#include "CScreenBuffer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QRegion>
#include <QTransform>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace cdcdetail {

enum class Target { Memory, Image, Screen, Printer };

struct FontMeasures; // CDCText.cpp

// Device coordinates are kept within this range; anything further out is clipped away first.
constexpr double kCoordLimit = double(1 << 26);
// Geometry is clipped to the surface grown by this margin (plus the pen width).
constexpr int kGuard = 64;

struct DcState {
    int mapMode = MM_TEXT;
    POINT winOrg{0, 0};
    POINT vpOrg{0, 0};
    SIZE winExt{1, 1};
    SIZE vpExt{1, 1};
    int graphicsMode = GM_COMPATIBLE;
    QTransform world;
    std::shared_ptr<GdiObjectData> pen;
    std::shared_ptr<GdiObjectData> brush;
    std::shared_ptr<GdiObjectData> font;
    std::shared_ptr<GdiObjectData> bitmap;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    UINT textAlign = TA_LEFT | TA_TOP;
    int charExtra = 0;
    int rop2 = R2_COPYPEN;
    int polyFill = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    POINT brushOrg{0, 0};
    bool hasClip = false;
    QRegion clip; // device pixels
    bool hasMeta = false;
    QRegion meta; // device pixels; bounds the clip region (SetMetaRgn)
    POINT current{0, 0};
};

inline double RoundHalfAway(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

inline int ClampToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v > kCoordLimit)
        return int(kCoordLimit);
    if (v < -kCoordLimit)
        return -int(kCoordLimit);
    return int(v);
}

inline int Sign(int v)
{
    return v < 0 ? -1 : 1;
}

inline QRgb ToRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline COLORREF ToColorRef(QRgb c)
{
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

inline QRgb Rop2(int rop, QRgb p, QRgb d)
{
    switch (rop) {
    case R2_COPYPEN: return p | 0xFF000000u;
    case R2_XORPEN: return (p ^ d) | 0xFF000000u;
    case R2_NOTXORPEN: return ~(p ^ d) | 0xFF000000u;
    case R2_NOT: return ~d | 0xFF000000u;
    case R2_NOP: return d;
    default: break;
    }
    const unsigned code = unsigned(rop - 1) & 15u;
    QRgb r = 0;
    if (code & 1)
        r |= ~p & ~d;
    if (code & 2)
        r |= ~p & d;
    if (code & 4)
        r |= p & ~d;
    if (code & 8)
        r |= p & d;
    return r | 0xFF000000u;
}

inline QRgb Rop3(DWORD rop, QRgb p, QRgb s, QRgb d)
{
    const unsigned code = (rop >> 16) & 0xFF;
    switch (code) {
    case 0xCC: return s | 0xFF000000u;
    case 0x66: return (s ^ d) | 0xFF000000u;
    case 0x88: return (s & d) | 0xFF000000u;
    case 0xEE: return (s | d) | 0xFF000000u;
    case 0x33: return ~s | 0xFF000000u;
    case 0x55: return ~d | 0xFF000000u;
    case 0x5A: return (p ^ d) | 0xFF000000u;
    case 0xF0: return p | 0xFF000000u;
    case 0x00: return 0xFF000000u;
    case 0xFF: return 0xFFFFFFFFu;
    default: break;
    }
    QRgb r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(code & (1u << i)))
            continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r | 0xFF000000u;
}

inline bool RopUsesSource(DWORD rop)
{
    const unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

inline bool RopUsesPattern(DWORD rop)
{
    const unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// 8 x 8 hatch patterns: bit set = line pixel.
inline bool HatchBit(int style, int x, int y)
{
    x &= 7;
    y &= 7;
    switch (style) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

inline int PositiveMod(int a, int m)
{
    const int r = a % m;
    return r < 0 ? r + m : r;
}
} // namespace cdcdetail

// ---- The state behind a handle -------------------------------------------------------------

struct DcData {
    cdcdetail::Target kind = cdcdetail::Target::Memory;
    cdcdetail::DcState s;
    std::vector<cdcdetail::DcState> saved;

    QImage* image = nullptr;         // Target::Image
    CScreenBuffer* screen = nullptr; // Target::Screen
    QPrinter* printer = nullptr;     // Target::Printer
    std::unique_ptr<QPainter> printPainter;
    bool printerClipOn = false; // the clip set on printPainter (ClippedPrinter)
    QRegion printerClip;
    CPrintedPictures* printedPictures = nullptr; // stand-ins of pictures and shapes (not owned)
    bool printerSolidFill = false; // pen and brush set on printPainter (SolidFillPrinter)
    QRgb printerFillColor = 0;
    bool docStarted = false;
    int pagesStarted = 0;
    // Pictures sent to the printer lately: a picture sent again is the same image, which a PDF
    // file then holds once (the same card picture on every label of a job).
    struct PrintedImage {
        std::size_t hash = 0;
        QImage image;
    };
    std::vector<PrintedImage> printedImages;
    // DIBs sent to the printer lately and the images made of them (converted once).
    struct PrintedDib {
        std::size_t hash = 0;
        std::vector<BYTE> bytes; // header, table and bits
        QImage image;
    };
    std::vector<PrintedDib> printedDibs;

    int dpiX = 96;
    int dpiY = 96;
    int refBits = 32;          // depth of the device a memory DC is compatible with
    QSize refSize{1920, 1080}; // size reported for memory DCs
    int refTechnology = DT_RASDISPLAY;

    // Path recording.
    bool pathOpen = false;
    bool pathDone = false;
    QPainterPath path;

    // Position within the dash pattern of cosmetic styled pens (pixels).
    int dashPhase = 0;

    // Objects handed back by SelectObject whose maker is gone.
    std::map<const GdiObjectData*, std::unique_ptr<CGdiObject>> temps;

    // The selected font, prepared for the device.
    struct FontCache {
        std::shared_ptr<GdiObjectData> ref; // keeps the address from being reused
        const GdiObjectData* data = nullptr;
        double sx = 0, sy = 0;
        QFont font;
        std::shared_ptr<cdcdetail::FontMeasures> measures; // shared with the thread's prepared font
        double ascent = 0, descent = 0, leading = 0, em = 0;
        bool vertical = false;
        bool syntheticBold = false; // bold asked of a face without a bold form
    } fontCache;

    QImage* TargetImage() const
    {
        switch (kind) {
        case cdcdetail::Target::Memory:
            return s.bitmap ? &static_cast<BitmapData*>(s.bitmap.get())->image : nullptr;
        case cdcdetail::Target::Image: return image;
        case cdcdetail::Target::Screen: return screen ? &screen->Image() : nullptr;
        case cdcdetail::Target::Printer: return nullptr;
        }
        return nullptr;
    }

    bool Mono() const
    {
        return kind == cdcdetail::Target::Memory && s.bitmap &&
            static_cast<BitmapData*>(s.bitmap.get())->bitsPixel == 1;
    }

    QRect Surface() const
    {
        if (kind == cdcdetail::Target::Printer) {
            if (!printer)
                return QRect();
            const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
            return QRect(0, 0, page.width(), page.height());
        }
        const QImage* img = TargetImage();
        return img ? img->rect() : QRect();
    }

    // Whether a clip or meta region limits drawing.
    bool Clipped() const { return s.hasClip || s.hasMeta; }
    // The region drawing may touch: clip and meta regions and surface.
    QRegion Visible() const
    {
        QRegion visible(Surface());
        if (s.hasMeta)
            visible = visible.intersected(s.meta);
        if (s.hasClip)
            visible = visible.intersected(s.clip);
        return visible;
    }

    // The printer's painter holding the DC's clip. The clip stays on the painter from one
    // drawing call to the next and is set again only when the DC's clip has changed: a PDF page
    // would otherwise repeat the clip's path before every fill (a code's modules, one by one).
    // Drawing calls take the painter through this, outside their own save and restore.
    QPainter* ClippedPrinter()
    {
        QPainter* p = Printer();
        if (!p)
            return nullptr;
        if (Clipped()) {
            QRegion visible = Visible();
            if (!printerClipOn || visible != printerClip) {
                p->setClipRegion(visible);
                printerClip = std::move(visible);
                printerClipOn = true;
            }
        } else if (printerClipOn) {
            p->setClipping(false);
            printerClip = QRegion();
            printerClipOn = false;
        }
        return p;
    }

    // The printer's painter with the DC's clip, set to fill with a solid colour and no outline.
    // Like the clip, pen and brush stay on the painter between fills (every other drawing call
    // sets its own inside a save and restore): fills of one colour one after the other (a
    // code's modules) each add only their shape to a PDF page.
    QPainter* SolidFillPrinter(QRgb color)
    {
        QPainter* p = ClippedPrinter();
        if (p && (!printerSolidFill || printerFillColor != color)) {
            p->setPen(Qt::NoPen);
            p->setBrush(QColor::fromRgb(color));
            printerSolidFill = true;
            printerFillColor = color;
        }
        return p;
    }

    // Where shapes drawn again and again go on a printer with printed pictures: null for other
    // contexts and for a job in grey (shapes are given their colour in RGB).
    CPrintedPictures* PrintedShapes() const
    {
        return kind == cdcdetail::Target::Printer && printer && printedPictures &&
                printer->colorMode() == QPrinter::Color
            ? printedPictures
            : nullptr;
    }

    QPainter* Printer()
    {
        if (kind != cdcdetail::Target::Printer || !printer)
            return nullptr;
        if (!printPainter) {
            printPainter = std::make_unique<QPainter>();
            printerClipOn = false;
            printerClip = QRegion();
            printerSolidFill = false;
            if (!printPainter->begin(printer)) {
                printPainter.reset();
                return nullptr;
            }
            docStarted = true;
            pagesStarted = std::max(pagesStarted, 1);
        }
        return printPainter.get();
    }

    void Touch(const QRect& rect)
    {
        if (kind == cdcdetail::Target::Screen && screen)
            screen->Invalidate(rect.intersected(Surface()));
    }

    // Colours as they land on the target (black or white on a monochrome bitmap).
    QRgb Color(COLORREF c) const
    {
        const QRgb rgb = cdcdetail::ToRgb(c & 0x00FFFFFF);
        if (!Mono())
            return rgb;
        return qGray(rgb) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
};

namespace cdcdetail {

// ---- Mapping (CDC.cpp) ---------------------------------------------------------------------

bool WorldIsIdentity(const DcState& s);
QPointF ToDeviceF(const DcState& s, double x, double y);
// Device pixel of a logical point: the scaled offset from the origins rounded half away from
// zero (so rounding is symmetric about the viewport origin).
QPoint ToDevice(const DcState& s, double x, double y);
// Logical point of a device point (unrounded); with a world transform, through its inverse.
QPointF ToLogicalF(const DcState& s, double dx, double dy);
// Device pixels per logical unit along x and y (absolute).
double ScaleX(const DcState& s);
double ScaleY(const DcState& s);

// ---- Geometry and figures (CDCShapes.cpp) --------------------------------------------------

// Sutherland-Hodgman against a rectangle: keeps the winding of every point inside it.
std::vector<QPointF> ClipPolygon(const std::vector<QPointF>& polygon, const QRectF& r);
QRegion RegionFromMask(const QImage& mask, const QPoint& offset);
QRect GrownPixelBounds(const QRectF& r, int grow);
QRegion Coverage(const QPainterPath& path, const QRect& bounds);

struct BrushInfo {
    enum Kind { None, Solid, Hatch, Pattern } kind = None;
    QRgb color = 0xFF000000u;
    QRgb back = 0xFFFFFFFFu;
    bool opaque = true;
    int hatch = 0;
    QImage pattern; // RGB32
    QPoint origin;

    bool Pixel(int x, int y, QRgb* out) const
    {
        switch (kind) {
        case Solid: *out = color; return true;
        case Hatch:
            if (HatchBit(hatch, x - origin.x(), y - origin.y())) {
                *out = color;
                return true;
            }
            if (!opaque)
                return false;
            *out = back;
            return true;
        case Pattern:
            *out = pattern.pixel(PositiveMod(x - origin.x(), pattern.width()),
                                 PositiveMod(y - origin.y(), pattern.height())) |
                0xFF000000u;
            return true;
        case None: break;
        }
        return false;
    }

    QBrush ToQBrush() const
    {
        switch (kind) {
        case Solid: return QBrush(QColor::fromRgb(color));
        case Hatch: {
            QImage tile(8, 8, QImage::Format_ARGB32);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    tile.setPixel(x, y, HatchBit(hatch, x, y) ? color : (opaque ? back : 0u));
            QBrush brush(tile);
            brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
            return brush;
        }
        case Pattern: {
            QBrush brush(pattern);
            brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
            return brush;
        }
        case None: break;
        }
        return QBrush();
    }
};

BrushInfo MakeBrush(const DcData* d, const GdiObjectData* data);
BrushInfo SolidBrush(QRgb color);
void ApplyClip(QPainter& p, const DcData* d);

// One figure of a drawing call, in device coordinates (integers are pixel centres).
struct Figure {
    std::vector<QPointF> points;
    bool closed = false;
};

// Fills (when fill is set and a brush is selected) and outlines the figures with the DC's
// pen and brush through ROP2; records them instead while a path is open.
void DrawFigures(DcData* d, const std::vector<Figure>& figures, bool fill,
                 bool continuePhase = false);
// Device rectangle (exclusive right and bottom) of two logical corners.
QRect DeviceRect(const DcState& s, int left, int top, int right, int bottom);

} // namespace cdcdetail
