// The metafile player's core: the public entry points, the playing of each record through the
// handlers of its family, and the metafile's own mapping and saved states. The other records
// are played in MetafilePlayerObjects.cpp (objects, regions and clipping),
// MetafilePlayerDrawing.cpp (lines, shapes, paths and text) and MetafilePlayerBitmaps.cpp
// (bitmaps carried in records).

#include "MetafilePlayer.h"
#include "MetafilePlayerInternal.h"

#include <algorithm>
#include <cmath>

using namespace metafileplayerdetail;

namespace metafileplayerdetail {

// Saves the context, works out where the picture goes, and sets the playing defaults.
void Player::Begin(const RECT& dest)
{
    // The target corners are turned into device pixels before the mapping is replaced below;
    // m_dest then stays valid however often the records change the mapping.
    double l, t, r, b;
    m_dc.LPtoDPF(dest.left, dest.top, &l, &t);
    m_dc.LPtoDPF(dest.right, dest.bottom, &r, &b);
    m_dest = {l, t, r, b};
    // End goes back to this level, which also drops any states the metafile saved and never
    // restored.
    m_level = m_dc.SaveDC();
    // An answer of 1 means the context has a clip region; with 0 there is none to copy.
    m_hasInitialClip = m_dc.GetClipRgn(&m_initialClip) == 1;
    // In Win32 a context returns to GM_COMPATIBLE only while its world transform is the identity,
    // so the transform is reset first.
    XFORM identity;
    m_dc.ModifyWorldTransform(&identity, MWT_IDENTITY);
    m_dc.SetGraphicsMode(GM_COMPATIBLE);
    // A metafile records only its changes from a fresh context's defaults, so the caller's pen,
    // colours and modes must not show through.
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

// SaveDC answers 0 when it fails, and then there is no level to go back to.
void Player::End()
{
    if (m_level > 0)
        m_dc.RestoreDC(m_level);
}

// Must follow Begin, because ApplyMapping scales to m_dest. The box becomes the first window: a
// box from 0 to 1000 makes 1000 units span the width of the target.
void Player::InitWindows(const RECT& box, WORD objectCount)
{
    m_map.winOrgX = box.left;
    m_map.winOrgY = box.top;
    // The side is taken in 64 bits, since the difference of two 32-bit coordinates can overflow.
    m_map.winExtX = Extent(std::int64_t(box.right) - box.left);
    m_map.winExtY = Extent(std::int64_t(box.bottom) - box.top);
    m_map.mode = MM_ANISOTROPIC;
    m_objects.resize(objectCount);
    ApplyMapping();
}

// Each record goes to the handler of its family; the rest (escapes, old bitmaps, flood
// fills ...) are not drawn here.
void Player::Windows(const metafile::WmfRecord& rec)
{
    // A handler answers true for a record it knows, even when the parameters are too short and
    // nothing was done, so the search stops at the first family that claims it.
    for (auto handler :
         {&Player::WindowsMappingAndState, &Player::WindowsObjects, &Player::WindowsDrawing,
          &Player::WindowsText, &Player::WindowsRegions, &Player::WindowsBitmaps})
        if ((this->*handler)(rec))
            return;
}

// Mapping modes, origins and extents, saved states and attributes.
bool Player::WindowsMappingAndState(const metafile::WmfRecord& rec)
{
    // Windows records store their arguments last to first, so y stands at 0 and x at 2.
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
        // A zero extent is ignored because ApplyMapping divides by both extents.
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
        // Reversed order again: y denominator, y numerator, x denominator, x numerator.
        // ScaleExtent applies the new mapping itself.
        if (p.Has(0, 8))
            ScaleExtent(m_map.winExtX, m_map.winExtY, p.S16(6), p.S16(4), p.S16(2), p.S16(0));
        break;
    case 0x020D:
    case 0x020E:
    case 0x0211:
    case 0x0412:
        // The viewport belongs to the place the picture is played into.
        break;
    // These are the player's own SaveDC and RestoreDC, which keep m_map in step with the context.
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

// Sets the reference device's scale and the frame in its pixels, which ApplyMapping needs for
// enhanced metafiles. With 1920 pixels over 480 mm there are 4 pixels per mm, so a frame 10000
// hundredths wide is 400 pixels. Without a usable device size 96 dots per inch are assumed.
void Player::InitEnhanced(const metafile::EmfHeader& h)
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
    // An empty frame gives way to the bounds, whose right and bottom edges are inclusive, hence
    // the added 1.
    if (m_frame.r - m_frame.l == 0 || m_frame.b - m_frame.t == 0)
        m_frame = {double(h.bounds.left), double(h.bounds.top), h.bounds.right + 1.0,
                   h.bounds.bottom + 1.0};
    // ApplyMapping divides by the frame's sides, so neither may stay 0 even when the bounds are
    // empty too.
    if (m_frame.r - m_frame.l == 0)
        m_frame.r = m_frame.l + 1;
    if (m_frame.b - m_frame.t == 0)
        m_frame.b = m_frame.t + 1;
    // The handle count comes from the data; the cap limits what it can make the table allocate.
    m_objects.resize(std::min<std::size_t>(h.handleCount, kMaxObjects));
    m_map = MapState{};
    ApplyMapping();
}

// Each record goes to the handler of its family; the rest (comments, colour management,
// escapes ...) are not drawn here.
void Player::Enhanced(const metafile::EmfRecord& rec)
{
    for (auto handler : {&Player::EnhancedDrawing, &Player::EnhancedMappingAndState,
                         &Player::EnhancedObjects, &Player::EnhancedPaths, &Player::EnhancedRegions,
                         &Player::EnhancedBitmaps, &Player::EnhancedText})
        if ((this->*handler)(rec))
            return;
}

// Mapping modes, origins and extents, attributes, saved states and the world
// transform.
bool Player::EnhancedMappingAndState(const metafile::EmfRecord& rec)
{
    // Enhanced records keep their arguments in call order, x before y, as 32-bit values.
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
        // Unlike in a Windows metafile, the viewport counts here: together with the window it
        // gives reference-device pixels, which the frame then scales into the target.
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
        // The order is x numerator, x denominator, y numerator, y denominator.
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
        // GM_ADVANCED has to be set before the transform, as Win32 refuses world transforms in
        // compatible mode. A transform that ReadXform rejects leaves the current one in force.
        if (ReadXform(p, 0, x)) {
            m_dc.SetGraphicsMode(GM_ADVANCED);
            m_dc.SetWorldTransform(&x);
        }
        break;
    }
    case 36: { // modify world transform
        XFORM x;
        // The mode follows the six 4-byte floats of the transform. For MWT_IDENTITY those floats
        // are ignored, so they are not checked either.
        const DWORD mode = p.U32(24);
        if (mode == MWT_IDENTITY) {
            XFORM identity;
            m_dc.ModifyWorldTransform(&identity, MWT_IDENTITY);
        } else if (ReadXform(p, 0, x)) {
            m_dc.SetGraphicsMode(GM_ADVANCED);
            // Mode 4 replaces the transform, while the two multiply modes combine it with the
            // current one.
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

// Extents of the metric modes on the reference device (enhanced metafiles).
void Player::MetricExtents(int mode, double& wx, double& wy, double& vx, double& vy) const
{
    // A mode not listed leaves 0, which makes the scale in ApplyMapping infinite, and Extents then
    // turns that into its smallest ratio.
    double unitsPerMm = 0;
    switch (mode) {
    case MM_LOMETRIC: unitsPerMm = 10; break;
    case MM_HIMETRIC: unitsPerMm = 100; break;
    case MM_LOENGLISH: unitsPerMm = 100 / 25.4; break;
    case MM_HIENGLISH: unitsPerMm = 1000 / 25.4; break;
    case MM_TWIPS: unitsPerMm = 1440 / 25.4; break;
    }
    // The window is one millimetre in logical units and the viewport the same millimetre in
    // pixels. MM_LOMETRIC at 4 pixels per mm gives 4 / 10 = 0.4 pixels per unit. The y extent is
    // negative because y grows upwards in the metric modes.
    wx = unitsPerMm;
    wy = unitsPerMm;
    vx = m_pxPerMmX;
    vy = -m_pxPerMmY;
}

// Programs the context so that metafile logical units land where the picture is placed.
void Player::ApplyMapping()
{
    // Works out ax and ay, the device pixels per logical unit, and bx and by, the device point
    // where the window origin lands. Call it after each change to m_map; the world transform is
    // left alone.
    const double dw = m_dest.r - m_dest.l, dh = m_dest.b - m_dest.t;
    double ax, ay, bx, by;
    const MapState& m = m_map;
    if (!m_enhanced) {
        // A target 200 pixels wide and a window of 1000 units give 0.2 pixels per unit.
        ax = dw / m.winExtX;
        ay = dh / m.winExtY;
        if (m.mode == MM_ISOTROPIC)
            Isotropic(ax, ay);
        bx = m_dest.l;
        by = m_dest.t;
    } else {
        // MM_TEXT keeps these ones: a unit is one reference-device pixel.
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
        // From reference pixels to target pixels: a 400-pixel frame starting at 0 on a target from
        // 100 to 300 gives 0.5, and a viewport origin of 40 lands at 120.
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
    // The context is always anisotropic, whatever mode the metafile asked for, because the fixed
    // modes ignore extents and the isotropic adjustment is already in ax and ay.
    m_dc.SetMapMode(MM_ANISOTROPIC);
    m_dc.SetWindowOrg(m.winOrgX, m.winOrgY);
    m_dc.SetWindowExt(wex, wey);
    m_dc.SetViewportExt(vex, vey);
    m_dc.SetViewportOrg(ClampInt(bx), ClampInt(by));
}

// A box side as a window extent: never 0, within 32 bits.
LONG Player::Extent(std::int64_t side)
{
    if (side == 0)
        return 1;
    return LONG(std::clamp<std::int64_t>(side, -0x7FFFFFFF, 0x7FFFFFFF));
}

// Adds in 64 bits and stops at the limits instead of wrapping round.
LONG Player::Offset(LONG value, int delta)
{
    return LONG(std::clamp<std::int64_t>(std::int64_t(value) + delta, -0x7FFFFFFF, 0x7FFFFFFF));
}

// Both axes take the smaller scale and keep their own direction: 0.5 and -0.2 become 0.2 and -0.2.
void Player::Isotropic(double& ax, double& ay)
{
    const double s = std::min(std::fabs(ax), std::fabs(ay));
    ax = std::copysign(s, ax);
    ay = std::copysign(s, ay);
}

// Integer window and viewport extents whose ratio is a, as closely as 32 bits allow.
void Player::Extents(double a, int& window, int& viewport)
{
    constexpr double kRange = 1073741824.0; // 2^30
    const double mag = std::fabs(a);
    // Scales that are infinite, not a number, or outside 1e-9 to 1e9 shrink the picture to almost
    // nothing, with extents that are still not 0.
    if (!std::isfinite(a) || mag < 1e-9 || mag > 1e9) {
        window = 1 << 30;
        viewport = 1;
        return;
    }
    // The larger of the two extents is brought near 2^30 to keep precision. A scale of 0.2 gives
    // 1073741824 and 214748365, a scale of 4 gives 268435456 and 1073741824.
    const double w = mag <= 1 ? kRange : std::max(1.0, std::floor(kRange / mag));
    window = int(w);
    viewport = int(std::lround(a * w));
    if (viewport == 0)
        viewport = a < 0 ? -1 : 1;
}

int Player::ClampInt(double v)
{
    // Written as a negated comparison so that a NaN is caught here as well and never reaches
    // lround.
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    return int(std::lround(v));
}

// x and y refer to fields of m_map, so ApplyMapping sees the result. Both axes change or neither
// does.
void Player::ScaleExtent(LONG& x, LONG& y, LONG xNum, LONG xDenom, LONG yNum, LONG yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return;
    // Multiplying first in 64 bits keeps the fraction: 100 * 3 / 2 is 150. An extent of 1 halved
    // truncates to 0 and is refused below.
    const std::int64_t nx = std::int64_t(x) * xNum / xDenom;
    const std::int64_t ny = std::int64_t(y) * yNum / yDenom;
    if (nx == 0 || ny == 0 || std::llabs(nx) > 0x7FFFFFFF || std::llabs(ny) > 0x7FFFFFFF)
        return;
    x = LONG(nx);
    y = LONG(ny);
    ApplyMapping();
}

void Player::SaveDC()
{
    if (int(m_saved.size()) >= kMaxSaveDepth)
        return;
    // m_map is pushed only when the context saved too, so both stacks have the same depth;
    // RestoreDC relies on this.
    if (m_dc.SaveDC() > 0)
        m_saved.push_back(m_map);
}

// A negative number counts back from the latest save, a positive one names a save from the first.
// With three saved, 2 gives a count of 2, goes back to the second save and leaves one; 0 gives 4
// and is refused.
void Player::RestoreDC(int which)
{
    // Only the states the metafile saved itself can be restored.
    int count;
    if (which < 0)
        count = -which;
    else
        count = int(m_saved.size()) - which + 1;
    if (count <= 0 || count > int(m_saved.size()))
        return;
    // The context brings back its own mapping along with its state, so m_map only has to follow
    // and ApplyMapping is not needed.
    m_dc.RestoreDC(-count);
    m_map = m_saved[m_saved.size() - std::size_t(count)];
    m_saved.resize(m_saved.size() - std::size_t(count));
}

// Reads six floats and refuses values that are not finite or above 1e9, and transforms that cannot
// be inverted: scales of 2 and 3 have the determinant 6, a scale of 0 on one axis has 0. On false,
// x holds the rejected values.
bool Player::ReadXform(const ByteReader& p, std::size_t at, XFORM& x)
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

} // namespace metafileplayerdetail

// A bad header returns before the context is touched. After a broken record End still runs, so the
// caller gets the context's state back along with what was drawn.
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
    // Begin comes first because InitEnhanced ends in ApplyMapping, which needs m_dest.
    Player player(dc, true);
    player.Begin(dest);
    player.InitEnhanced(walker.Header());
    metafile::EmfRecord rec;
    // Record type 1 is the header, already used through walker.Header().
    while (walker.Next(rec))
        if (rec.type != 1)
            player.Enhanced(rec);
    player.End();
    return !walker.Broken();
}
