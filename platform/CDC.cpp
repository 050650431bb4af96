// The drawing context's state and mapping: making and attaching contexts, printer documents,
// the mapping modes and world transform, selected objects, attributes, saved states and the
// device's capabilities. Drawing lives in CDCShapes.cpp (lines, shapes, regions filled),
// CDCPaths.cpp (paths and clipping), CDCBitmaps.cpp (blits and DIBs) and CDCText.cpp.

#include "CDCInternal.h"
#include "Cp932.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <limits>
#include <memory>
#include <mutex>
#include <thread>

using namespace cdcdetail;

namespace cdcdetail {

// ---- Mapping --------------------------------------------------------------------------------

bool WorldIsIdentity(const DcState& s)
{
    return s.graphicsMode != GM_ADVANCED || s.world.isIdentity();
}

// Offset from the viewport origin, in device pixels, of a page point.
void PageOffset(const DcState& s, double x, double y, double* ox, double* oy)
{
    *ox = (x - s.winOrg.x) * double(s.vpExt.cx) / double(s.winExt.cx);
    *oy = (y - s.winOrg.y) * double(s.vpExt.cy) / double(s.winExt.cy);
}

void WorldToPage(const DcState& s, double* x, double* y)
{
    if (!WorldIsIdentity(s)) {
        const QPointF w = s.world.map(QPointF(*x, *y));
        *x = w.x();
        *y = w.y();
    }
}

QPointF ToDeviceF(const DcState& s, double x, double y)
{
    WorldToPage(s, &x, &y);
    double ox, oy;
    PageOffset(s, x, y, &ox, &oy);
    return QPointF(ox + s.vpOrg.x, oy + s.vpOrg.y);
}

// Device pixel of a logical point: the scaled offset from the origins rounded half away from
// zero (so rounding is symmetric about the viewport origin).
QPoint ToDevice(const DcState& s, double x, double y)
{
    WorldToPage(s, &x, &y);
    double ox, oy;
    PageOffset(s, x, y, &ox, &oy);
    return QPoint(ClampToInt(RoundHalfAway(ox) + s.vpOrg.x),
                  ClampToInt(RoundHalfAway(oy) + s.vpOrg.y));
}

// Logical point of a device point (unrounded); with a world transform, through its inverse.
QPointF ToLogicalF(const DcState& s, double dx, double dy)
{
    double x = (dx - s.vpOrg.x) * double(s.winExt.cx) / double(s.vpExt.cx) + s.winOrg.x;
    double y = (dy - s.vpOrg.y) * double(s.winExt.cy) / double(s.vpExt.cy) + s.winOrg.y;
    if (!WorldIsIdentity(s)) {
        bool invertible = false;
        const QTransform inverse = s.world.inverted(&invertible);
        if (invertible) {
            const QPointF w = inverse.map(QPointF(x, y));
            x = w.x();
            y = w.y();
        }
    }
    return QPointF(x, y);
}

QPoint ToLogical(const DcState& s, int dx, int dy)
{
    if (!WorldIsIdentity(s)) {
        const QPointF p = ToLogicalF(s, dx, dy);
        return QPoint(ClampToInt(RoundHalfAway(p.x())), ClampToInt(RoundHalfAway(p.y())));
    }
    const double ox = (double(dx) - s.vpOrg.x) * double(s.winExt.cx) / double(s.vpExt.cx);
    const double oy = (double(dy) - s.vpOrg.y) * double(s.winExt.cy) / double(s.vpExt.cy);
    return QPoint(ClampToInt(RoundHalfAway(ox) + s.winOrg.x),
                  ClampToInt(RoundHalfAway(oy) + s.winOrg.y));
}

// Device pixels per logical unit along x and y (absolute).
double ScaleX(const DcState& s)
{
    double k = std::abs(double(s.vpExt.cx) / double(s.winExt.cx));
    if (!WorldIsIdentity(s))
        k *= std::hypot(s.world.m11(), s.world.m12());
    return k;
}

double ScaleY(const DcState& s)
{
    double k = std::abs(double(s.vpExt.cy) / double(s.winExt.cy));
    if (!WorldIsIdentity(s))
        k *= std::hypot(s.world.m21(), s.world.m22());
    return k;
}

// Shrinks the larger viewport scale so that both directions have the same unit.
void AdjustIsotropic(DcState& s)
{
    if (s.mapMode != MM_ISOTROPIC)
        return;
    const double xs = std::abs(double(s.vpExt.cx) / s.winExt.cx);
    const double ys = std::abs(double(s.vpExt.cy) / s.winExt.cy);
    if (xs > ys)
        s.vpExt.cx = Sign(s.vpExt.cx) *
            std::max(1, MulDiv(std::abs(s.winExt.cx), std::abs(s.vpExt.cy), std::abs(s.winExt.cy)));
    else if (ys > xs)
        s.vpExt.cy = Sign(s.vpExt.cy) *
            std::max(1, MulDiv(std::abs(s.winExt.cy), std::abs(s.vpExt.cx), std::abs(s.winExt.cx)));
}

// Sets a window or viewport origin; answers the old one.
POINT ReplaceOrigin(DcState& s, POINT DcState::*origin, POINT value)
{
    const POINT old = s.*origin;
    s.*origin = value;
    return old;
}

// Sets a window or viewport extent, which only the isotropic and anisotropic modes take and
// never to zero; answers the old one.
SIZE ReplaceExtent(DcState& s, SIZE DcState::*extent, int cx, int cy)
{
    const SIZE old = s.*extent;
    if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC)
        return old;
    if (cx == 0 || cy == 0)
        return old;
    s.*extent = SIZE{cx, cy};
    AdjustIsotropic(s);
    return old;
}

// Moves a window or viewport origin by (dx, dy); answers the old one.
POINT OffsetOrigin(DcState& s, POINT DcState::*origin, int dx, int dy)
{
    const POINT o = s.*origin;
    return ReplaceOrigin(s, origin, POINT{o.x + dx, o.y + dy});
}

// Scales a window or viewport extent by the two fractions; answers the old one. A zero
// denominator changes nothing.
SIZE ScaleExtent(DcState& s, SIZE DcState::*extent, int xNum, int xDenom, int yNum, int yDenom)
{
    const SIZE old = s.*extent;
    if (xDenom == 0 || yDenom == 0)
        return old;
    return ReplaceExtent(s, extent, MulDiv(old.cx, xNum, xDenom), MulDiv(old.cy, yNum, yDenom));
}

} // namespace cdcdetail

// ---- Making and attaching ----------------------------------------------------------------------

CDC::CDC() = default;

CDC::~CDC()
{
    DeleteDC();
}

namespace {

DcData* NewData(Target kind)
{
    auto* d = new DcData;
    d->kind = kind;
    d->s.pen = CGdiObject::GetStockObject(BLACK_PEN)->Data();
    d->s.brush = CGdiObject::GetStockObject(WHITE_BRUSH)->Data();
    d->s.font = CGdiObject::GetStockObject(SYSTEM_FONT)->Data();
    return d;
}

} // namespace

namespace {

// The size of the primary screen. The screens are the GUI thread's objects: that thread asks
// them, and the print workers take what it found last (none before it asked).
QSize PrimaryScreenSize()
{
    static std::mutex mutex;
    static QSize found;
    QCoreApplication* app = QCoreApplication::instance();
    if (qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() : QSize();
        std::lock_guard<std::mutex> lock(mutex);
        found = size;
        return size;
    }
    std::lock_guard<std::mutex> lock(mutex);
    return found;
}

} // namespace

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    DeleteDC();
    DcData* d = NewData(Target::Memory);
    if (dc && dc->m_hDC) {
        d->dpiX = dc->GetDeviceCaps(LOGPIXELSX);
        d->dpiY = dc->GetDeviceCaps(LOGPIXELSY);
        d->refBits = std::max(1, dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES));
        d->refSize = QSize(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
        d->refTechnology = dc->GetDeviceCaps(TECHNOLOGY);
    } else if (const QSize screen = PrimaryScreenSize(); screen.isValid()) {
        d->refSize = screen;
    }
    CBitmap initial;
    initial.CreateBitmap(1, 1, 1, 1, nullptr);
    d->s.bitmap = initial.Data();
    m_hDC = d;
    m_bOwns = true;
    return TRUE;
}

BOOL CDC::AttachImage(QImage* image, int dpi)
{
    DeleteDC();
    if (!image || image->isNull())
        return FALSE;
    if (image->format() != QImage::Format_RGB32)
        *image = image->convertToFormat(QImage::Format_RGB32);
    DcData* d = NewData(Target::Image);
    d->image = image;
    d->dpiX = d->dpiY = dpi > 0 ? dpi : 96;
    d->refSize = image->size();
    m_hDC = d;
    m_bOwns = true;
    return TRUE;
}

BOOL CDC::AttachScreen(CScreenBuffer* buffer)
{
    DeleteDC();
    if (!buffer)
        return FALSE;
    if (buffer->Image().isNull())
        buffer->Resize(QSize(1, 1));
    DcData* d = NewData(Target::Screen);
    d->screen = buffer;
    d->dpiX = d->dpiY = buffer->Dpi();
    d->refSize = buffer->Size();
    m_hDC = d;
    m_bOwns = true;
    return TRUE;
}

BOOL CDC::AttachPrinter(QPrinter* printer)
{
    DeleteDC();
    if (!printer)
        return FALSE;
    DcData* d = NewData(Target::Printer);
    d->printer = printer;
    d->dpiX = d->dpiY = printer->resolution();
    d->refTechnology = DT_RASPRINTER;
    d->refBits = 24;
    m_hDC = d;
    m_bOwns = true;
    m_bPrinting = TRUE;
    return TRUE;
}

BOOL CDC::Attach(HDC hdc)
{
    if (!hdc)
        return FALSE;
    DeleteDC();
    m_hDC = hdc;
    m_bOwns = false;
    m_bPrinting = hdc->kind == Target::Printer;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = nullptr;
    m_bOwns = false;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    if (m_bOwns) {
        if (m_hDC->printPainter && m_hDC->printPainter->isActive())
            m_hDC->printPainter->end();
        delete m_hDC;
    }
    m_hDC = nullptr;
    m_bOwns = false;
    return TRUE;
}

void CDC::Flush()
{ }

QImage* CDC::GetImage() const
{
    return m_hDC ? m_hDC->TargetImage() : nullptr;
}

CDC* GetScreenDC()
{
    struct ScreenDC {
        CBitmap bitmap; // outlives the DC it is selected into
        CDC dc;
        ScreenDC()
        {
            dc.CreateCompatibleDC(nullptr);
            bitmap.CreateBitmap(1, 1, 1, 32, nullptr);
            dc.SelectObject(&bitmap);
        }
    };
    // The main thread's lives as long as the program (measures may run while statics are
    // destroyed); a worker's goes with its thread.
    static ScreenDC* const mainThreads = new ScreenDC;
    static const std::thread::id mainThread = std::this_thread::get_id();
    if (std::this_thread::get_id() == mainThread)
        return &mainThreads->dc;
    thread_local std::unique_ptr<ScreenDC> own;
    if (!own)
        own = std::make_unique<ScreenDC>();
    return &own->dc;
}

// ---- Printer documents ----------------------------------------------------------------------------

int CDC::StartDoc(const char* docName)
{
    DOCINFO info;
    info.lpszDocName = docName;
    return StartDoc(&info);
}

int CDC::StartDoc(const DOCINFO* info)
{
    if (!m_hDC || m_hDC->kind != Target::Printer || !m_hDC->printer || m_hDC->docStarted)
        return -1;
    if (info && info->lpszDocName)
        m_hDC->printer->setDocName(cp932::ToQString(info->lpszDocName));
    if (info && info->lpszOutput && *info->lpszOutput)
        m_hDC->printer->setOutputFileName(cp932::ToQString(info->lpszOutput));
    m_hDC->pagesStarted = 0;
    {
        // Starting a document reads the local time zone for its creation date, state the C
        // library keeps for the whole process: documents printed on several threads at once
        // start one at a time.
        static std::mutex starting;
        std::lock_guard<std::mutex> lock(starting);
        if (!m_hDC->Printer())
            return -1;
    }
    m_hDC->pagesStarted = 0;
    return 1;
}

int CDC::StartPage()
{
    if (!m_hDC || m_hDC->kind != Target::Printer)
        return -1;
    QPainter* p = m_hDC->Printer();
    if (!p)
        return -1;
    if (m_hDC->pagesStarted > 0 && !m_hDC->printer->newPage())
        return -1;
    ++m_hDC->pagesStarted;
    // Each page starts with the default state.
    m_hDC->s.hasClip = false;
    m_hDC->s.hasMeta = false;
    return 1;
}

int CDC::EndPage()
{
    return m_hDC && m_hDC->kind == Target::Printer ? 1 : -1;
}

int CDC::EndDoc()
{
    if (!m_hDC || m_hDC->kind != Target::Printer || !m_hDC->printPainter)
        return -1;
    const bool ok = m_hDC->printPainter->end();
    m_hDC->printPainter.reset();
    m_hDC->docStarted = false;
    m_hDC->pagesStarted = 0;
    return ok ? 1 : -1;
}

int CDC::AbortDoc()
{
    if (!m_hDC || m_hDC->kind != Target::Printer)
        return -1;
    if (m_hDC->printer)
        m_hDC->printer->abort();
    if (m_hDC->printPainter && m_hDC->printPainter->isActive())
        m_hDC->printPainter->end();
    m_hDC->printPainter.reset();
    m_hDC->docStarted = false;
    return 1;
}

// ---- Mapping ----------------------------------------------------------------------------------------

int CDC::SetMapMode(int mode)
{
    if (!m_hDC || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    DcState& s = m_hDC->s;
    const int old = s.mapMode;
    s.mapMode = mode;
    auto metric = [&](int unitsPerInch) {
        s.winExt = SIZE{unitsPerInch, unitsPerInch};
        s.vpExt = SIZE{m_hDC->dpiX, -m_hDC->dpiY};
    };
    switch (mode) {
    case MM_TEXT:
        s.winExt = SIZE{1, 1};
        s.vpExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC: metric(254); break;
    case MM_HIMETRIC: metric(2540); break;
    case MM_LOENGLISH: metric(100); break;
    case MM_HIENGLISH: metric(1000); break;
    case MM_TWIPS: metric(1440); break;
    case MM_ISOTROPIC:
        if (old != MM_ISOTROPIC && old != MM_ANISOTROPIC)
            metric(254);
        AdjustIsotropic(s);
        break;
    default: break;
    }
    return old;
}

int CDC::GetMapMode() const
{
    return m_hDC ? m_hDC->s.mapMode : 0;
}

POINT CDC::SetWindowOrg(int x, int y)
{
    return m_hDC ? ReplaceOrigin(m_hDC->s, &DcState::winOrg, POINT{x, y}) : POINT{};
}

POINT CDC::OffsetWindowOrg(int dx, int dy)
{
    return m_hDC ? OffsetOrigin(m_hDC->s, &DcState::winOrg, dx, dy) : POINT{};
}

POINT CDC::GetWindowOrg() const
{
    return m_hDC ? m_hDC->s.winOrg : POINT{};
}

SIZE CDC::SetWindowExt(int cx, int cy)
{
    return m_hDC ? ReplaceExtent(m_hDC->s, &DcState::winExt, cx, cy) : SIZE{};
}

SIZE CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    return m_hDC ? ScaleExtent(m_hDC->s, &DcState::winExt, xNum, xDenom, yNum, yDenom) : SIZE{};
}

SIZE CDC::GetWindowExt() const
{
    return m_hDC ? m_hDC->s.winExt : SIZE{};
}

POINT CDC::SetViewportOrg(int x, int y)
{
    return m_hDC ? ReplaceOrigin(m_hDC->s, &DcState::vpOrg, POINT{x, y}) : POINT{};
}

POINT CDC::OffsetViewportOrg(int dx, int dy)
{
    return m_hDC ? OffsetOrigin(m_hDC->s, &DcState::vpOrg, dx, dy) : POINT{};
}

POINT CDC::GetViewportOrg() const
{
    return m_hDC ? m_hDC->s.vpOrg : POINT{};
}

SIZE CDC::SetViewportExt(int cx, int cy)
{
    return m_hDC ? ReplaceExtent(m_hDC->s, &DcState::vpExt, cx, cy) : SIZE{};
}

SIZE CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    return m_hDC ? ScaleExtent(m_hDC->s, &DcState::vpExt, xNum, xDenom, yNum, yDenom) : SIZE{};
}

SIZE CDC::GetViewportExt() const
{
    return m_hDC ? m_hDC->s.vpExt : SIZE{};
}

void CDC::LPtoDP(POINT* points, int count) const
{
    if (!m_hDC || !points)
        return;
    for (int i = 0; i < count; ++i) {
        const QPoint p = ToDevice(m_hDC->s, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
}

void CDC::LPtoDP(RECT* rect) const
{
    if (!rect)
        return;
    LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

RECT CDC::LPtoDPNormalized(const RECT& rect) const
{
    RECT r = rect;
    LPtoDP(&r);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

void CDC::LPtoDP(SIZE* size) const
{
    if (!m_hDC || !size)
        return;
    const DcState& s = m_hDC->s;
    size->cx = MulDiv(size->cx, std::abs(s.vpExt.cx), std::abs(s.winExt.cx));
    size->cy = MulDiv(size->cy, std::abs(s.vpExt.cy), std::abs(s.winExt.cy));
}

void CDC::DPtoLP(POINT* points, int count) const
{
    if (!m_hDC || !points)
        return;
    for (int i = 0; i < count; ++i) {
        const QPoint p = ToLogical(m_hDC->s, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
}

void CDC::DPtoLP(RECT* rect) const
{
    if (!rect)
        return;
    DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::DPtoLP(SIZE* size) const
{
    if (!m_hDC || !size)
        return;
    const DcState& s = m_hDC->s;
    size->cx = MulDiv(size->cx, std::abs(s.winExt.cx), std::abs(s.vpExt.cx));
    size->cy = MulDiv(size->cy, std::abs(s.winExt.cy), std::abs(s.vpExt.cy));
}

void CDC::LPtoDPF(double x, double y, double* dx, double* dy) const
{
    if (!m_hDC) {
        *dx = x;
        *dy = y;
        return;
    }
    const QPointF p = ToDeviceF(m_hDC->s, x, y);
    *dx = p.x();
    *dy = p.y();
}

void CDC::DPtoLPF(double x, double y, double* lx, double* ly) const
{
    if (!m_hDC) {
        *lx = x;
        *ly = y;
        return;
    }
    const QPointF p = ToLogicalF(m_hDC->s, x, y);
    *lx = p.x();
    *ly = p.y();
}

int CDC::SetGraphicsMode(int mode)
{
    if (!m_hDC || (mode != GM_COMPATIBLE && mode != GM_ADVANCED))
        return 0;
    const int old = m_hDC->s.graphicsMode;
    if (mode == GM_COMPATIBLE && !m_hDC->s.world.isIdentity())
        return 0;
    m_hDC->s.graphicsMode = mode;
    return old;
}

int CDC::GetGraphicsMode() const
{
    return m_hDC ? m_hDC->s.graphicsMode : 0;
}

namespace {

QTransform ToQTransform(const XFORM& x)
{
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

bool Usable(const QTransform& t)
{
    const double det = t.m11() * t.m22() - t.m12() * t.m21();
    return std::isfinite(det) && det != 0 && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

} // namespace

BOOL CDC::SetWorldTransform(const XFORM* xform)
{
    if (!m_hDC || !xform || m_hDC->s.graphicsMode != GM_ADVANCED)
        return FALSE;
    const QTransform t = ToQTransform(*xform);
    if (!Usable(t))
        return FALSE;
    m_hDC->s.world = t;
    return TRUE;
}

BOOL CDC::ModifyWorldTransform(const XFORM* xform, DWORD mode)
{
    if (!m_hDC || m_hDC->s.graphicsMode != GM_ADVANCED)
        return FALSE;
    QTransform t;
    switch (mode) {
    case MWT_IDENTITY: m_hDC->s.world = QTransform(); return TRUE;
    case MWT_LEFTMULTIPLY:
        if (!xform)
            return FALSE;
        t = ToQTransform(*xform) * m_hDC->s.world;
        break;
    case MWT_RIGHTMULTIPLY:
        if (!xform)
            return FALSE;
        t = m_hDC->s.world * ToQTransform(*xform);
        break;
    default: return FALSE;
    }
    if (!Usable(t))
        return FALSE;
    m_hDC->s.world = t;
    return TRUE;
}

BOOL CDC::GetWorldTransform(XFORM* xform) const
{
    if (!m_hDC || !xform)
        return FALSE;
    const QTransform& t = m_hDC->s.world;
    *xform = XFORM{FLOAT(t.m11()), FLOAT(t.m12()), FLOAT(t.m21()),
                   FLOAT(t.m22()), FLOAT(t.dx()),  FLOAT(t.dy())};
    return TRUE;
}

// ---- Objects ------------------------------------------------------------------------------------

namespace {

template <class T>
T* Wrap(DcData* d, const std::shared_ptr<GdiObjectData>& data)
{
    if (!data)
        return nullptr;
    if (data->owner)
        return static_cast<T*>(data->owner);
    auto& slot = d->temps[data.get()];
    if (!slot) {
        auto object = std::make_unique<T>();
        object->Share(data);
        slot = std::move(object);
    }
    return static_cast<T*>(slot.get());
}

} // namespace

CPen* CDC::SelectObject(CPen* pen)
{
    if (!m_hDC || !pen || !pen->Data() || pen->Data()->kind != OBJ_PEN)
        return nullptr;
    std::shared_ptr<GdiObjectData> old = m_hDC->s.pen;
    m_hDC->s.pen = pen->Data();
    return Wrap<CPen>(m_hDC, old);
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!m_hDC || !brush || !brush->Data() || brush->Data()->kind != OBJ_BRUSH)
        return nullptr;
    std::shared_ptr<GdiObjectData> old = m_hDC->s.brush;
    m_hDC->s.brush = brush->Data();
    return Wrap<CBrush>(m_hDC, old);
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!m_hDC || !font || !font->Data() || font->Data()->kind != OBJ_FONT)
        return nullptr;
    std::shared_ptr<GdiObjectData> old = m_hDC->s.font;
    m_hDC->s.font = font->Data();
    return Wrap<CFont>(m_hDC, old);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_hDC || m_hDC->kind != Target::Memory || !bitmap || !bitmap->Data() ||
        bitmap->Data()->kind != OBJ_BITMAP)
        return nullptr;
    std::shared_ptr<GdiObjectData> old = m_hDC->s.bitmap;
    m_hDC->s.bitmap = bitmap->Data();
    return Wrap<CBitmap>(m_hDC, old);
}

int CDC::SelectObject(CRgn* region)
{
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object || !object->Data())
        return nullptr;
    switch (object->Data()->kind) {
    case OBJ_PEN: return SelectObject(static_cast<CPen*>(object));
    case OBJ_BRUSH: return SelectObject(static_cast<CBrush*>(object));
    case OBJ_FONT: return SelectObject(static_cast<CFont*>(object));
    case OBJ_BITMAP: return SelectObject(static_cast<CBitmap*>(object));
    case OBJ_REGION: SelectClipRgn(static_cast<CRgn*>(object)); return nullptr;
    default: return nullptr;
    }
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(CGdiObject::GetStockObject(index));
}

CPen* CDC::GetCurrentPen() const
{
    return m_hDC ? Wrap<CPen>(m_hDC, m_hDC->s.pen) : nullptr;
}

CBrush* CDC::GetCurrentBrush() const
{
    return m_hDC ? Wrap<CBrush>(m_hDC, m_hDC->s.brush) : nullptr;
}

CFont* CDC::GetCurrentFont() const
{
    return m_hDC ? Wrap<CFont>(m_hDC, m_hDC->s.font) : nullptr;
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return m_hDC ? Wrap<CBitmap>(m_hDC, m_hDC->s.bitmap) : nullptr;
}

// ---- Attributes ---------------------------------------------------------------------------------

#define DC_ATTRIBUTE(Set, Get, Type, field, valid)                                                 \
    Type CDC::Set(Type value)                                                                      \
    {                                                                                              \
        if (!m_hDC || !(valid))                                                                    \
            return Type(0);                                                                        \
        const Type old = m_hDC->s.field;                                                           \
        m_hDC->s.field = value;                                                                    \
        return old;                                                                                \
    }                                                                                              \
    Type CDC::Get() const                                                                          \
    {                                                                                              \
        return m_hDC ? m_hDC->s.field : Type(0);                                                   \
    }

DC_ATTRIBUTE(SetBkMode, GetBkMode, int, bkMode, value == OPAQUE || value == TRANSPARENT)
DC_ATTRIBUTE(SetROP2, GetROP2, int, rop2, value >= R2_BLACK && value <= R2_WHITE)
DC_ATTRIBUTE(SetPolyFillMode, GetPolyFillMode, int, polyFill,
             value == ALTERNATE || value == WINDING)
DC_ATTRIBUTE(SetStretchBltMode, GetStretchBltMode, int, stretchMode,
             value >= BLACKONWHITE && value <= HALFTONE)
DC_ATTRIBUTE(SetArcDirection, GetArcDirection, int, arcDirection,
             value == AD_COUNTERCLOCKWISE || value == AD_CLOCKWISE)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, true)
DC_ATTRIBUTE(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, true)
#undef DC_ATTRIBUTE

COLORREF CDC::SetBkColor(COLORREF color)
{
    if (!m_hDC)
        return CLR_INVALID;
    const COLORREF old = m_hDC->s.bkColor;
    m_hDC->s.bkColor = color & 0x00FFFFFF;
    return old;
}

COLORREF CDC::GetBkColor() const
{
    return m_hDC ? m_hDC->s.bkColor : CLR_INVALID;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    if (!m_hDC)
        return CLR_INVALID;
    const COLORREF old = m_hDC->s.textColor;
    m_hDC->s.textColor = color & 0x00FFFFFF;
    return old;
}

COLORREF CDC::GetTextColor() const
{
    return m_hDC ? m_hDC->s.textColor : CLR_INVALID;
}

POINT CDC::SetBrushOrg(int x, int y)
{
    if (!m_hDC)
        return POINT{};
    const POINT old = m_hDC->s.brushOrg;
    m_hDC->s.brushOrg = POINT{x, y};
    return old;
}

POINT CDC::GetBrushOrg() const
{
    return m_hDC ? m_hDC->s.brushOrg : POINT{};
}

// ---- State --------------------------------------------------------------------------------------------

int CDC::SaveDC()
{
    if (!m_hDC || m_hDC->saved.size() >= 100000)
        return 0;
    m_hDC->saved.push_back(m_hDC->s);
    return int(m_hDC->saved.size());
}

BOOL CDC::RestoreDC(int savedDC)
{
    if (!m_hDC || savedDC == 0)
        return FALSE;
    const int count = int(m_hDC->saved.size());
    const int level = savedDC > 0 ? savedDC : count + 1 + savedDC;
    if (level < 1 || level > count)
        return FALSE;
    m_hDC->s = m_hDC->saved[std::size_t(level - 1)];
    m_hDC->saved.resize(std::size_t(level - 1));
    return TRUE;
}

// ---- Device ---------------------------------------------------------------------------------------

int CDC::GetDeviceCaps(int index) const
{
    if (!m_hDC)
        return 0;
    const DcData* d = m_hDC;
    const bool printer = d->kind == Target::Printer;
    QSize size = d->refSize;
    QRect paper, page;
    if (printer && d->printer) {
        paper = d->printer->paperRect(QPrinter::DevicePixel).toRect();
        page = d->printer->pageRect(QPrinter::DevicePixel).toRect();
        size = page.size();
    } else if (d->kind != Target::Memory) {
        size = d->Surface().size();
    }
    const int bits = d->kind == Target::Memory ? (d->Mono() ? 1 : d->refBits) : (printer ? 24 : 32);
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY:
        return printer ? DT_RASPRINTER
                       : (d->kind == Target::Memory ? d->refTechnology : DT_RASDISPLAY);
    case HORZSIZE: return int(RoundHalfAway(size.width() * 25.4 / d->dpiX));
    case VERTSIZE: return int(RoundHalfAway(size.height() * 25.4 / d->dpiY));
    case HORZRES: return size.width();
    case VERTRES: return size.height();
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return bits <= 8 ? (1 << bits) : -1;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7800;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
            RC_STRETCHBLT | RC_STRETCHDIB | (printer ? RC_BANDING | RC_SCALING : RC_FLOODFILL);
    case ASPECTX: return printer ? d->dpiY : 36;
    case ASPECTY: return printer ? d->dpiX : 36;
    case ASPECTXY: return printer ? int(RoundHalfAway(std::hypot(d->dpiX, d->dpiY))) : 51;
    case LOGPIXELSX: return d->dpiX;
    case LOGPIXELSY: return d->dpiY;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return printer ? paper.width() : 0;
    case PHYSICALHEIGHT: return printer ? paper.height() : 0;
    case PHYSICALOFFSETX: return printer ? page.left() - paper.left() : 0;
    case PHYSICALOFFSETY: return printer ? page.top() - paper.top() : 0;
    case SCALINGFACTORX: return 0;
    case SCALINGFACTORY: return 0;
    default: return 0;
    }
}
