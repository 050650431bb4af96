/*
 * Stores, measures, lays out, draws and resizes a box of outline text through whichever of two
 * engines the mode byte selects. SyncEngineSettings pushes the part's settings into that engine;
 * they flow back on loading and after a curve-engine scale that changes the font. A font edit
 * measures the glyphs, lays the text out and then refits the box, because the engine's resulting
 * text size, not the requested one, decides the box. Resizing works in the unturned frame and then
 * turns the movement of the box's centre back. Drawing goes straight to the engine, or through a
 * cached frame when a block effect is set.
 */
#include "CTxArtTextParts.h"

#include "CArtShared.h"
#include "CText3D.h"
#include "graphics/CArchive.h"
#include "model/CTxBlockEffectFrame.h"
#include "model/CTxEditSite.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QUORVI_IMPLEMENT_SERIAL(CTxArtTextParts, CTxRectParts, CTxParts::kSchema)

namespace {

// The key of a cached rendering: everything of the part and its active engine that the picture
// depends on besides the points, the angle and the flags.
class CTxArtTextCacheKey : public CTxCacheKey {
public:
    BYTE mode = 0;
    ArtTextSettings settings;
    double scale = 0.0;
    std::vector<double> geometry;

    // Compares the settings byte by byte, so ArtTextSettings has to stay a plain block without
    // pointers. A difference in bytes that do not show merely costs a new rendering.
    bool operator==(const CTxArtTextCacheKey& o) const
    {
        return mode == o.mode && scale == o.scale && geometry == o.geometry &&
            std::memcmp(&settings, &o.settings, sizeof(settings)) == 0;
    }
};

void Push(std::vector<double>& v, const DPoint& p)
{
    v.push_back(p.x);
    v.push_back(p.y);
}

// A measuring context of one unit per pixel, for work without a view.
struct DisplayDC {
    CDC dc;
    DisplayDC() { dc.CreateCompatibleDC(nullptr); }
};

DPoint Turn(double degrees, const DPoint& p)
{
    DPoint q = p;
    if (degrees != 0.0)
        RotatePoint(PartDegreesToRadians(degrees), 0.0, 0.0, q);
    return q;
}

// The angle the content shows at when mirrored.
double MirrorCorrected(double angle, int flags)
{
    // With both bits the two reflections add up to a half turn: 30 becomes 150 and then 210. With
    // one bit the angle runs backwards, which Rotate has to allow for.
    double a = angle;
    if (flags & 1)
        a = NormalizeAngle(180.0 - a);
    if (flags & 2)
        a = NormalizeAngle(360.0 - a);
    return a;
}

} // namespace

CTxArtTextParts::CTxArtTextParts() = default;

CTxArtTextParts::CTxArtTextParts(const CTxArtTextParts& other)
    : CTxRectParts(other), m_bEngineMode(other.m_bEngineMode), m_dLayoutScale(other.m_dLayoutScale),
      m_dwReserved(other.m_dwReserved), m_settings(other.m_settings)
{
    if (m_bEngineMode == 1)
        m_henkei.CopyFrom(other.m_henkei);
    else
        m_typeAlign.CopyFrom(other.m_typeAlign);
    SyncEngineSettings();
}

CTxArtTextParts::~CTxArtTextParts() = default;

// Overwrites whatever settings the active engine held. Code that lets an engine change its
// settings has to copy them back first, as ScaleEngine does, or the change is lost at the next
// call.
int CTxArtTextParts::SyncEngineSettings()
{
    if (m_bEngineMode == 1)
        m_henkei.m_settings = m_settings;
    else
        m_typeAlign.m_settings = m_settings;
    return m_bEngineMode;
}

void CTxArtTextParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        // The settings are not written as a field of the part: they travel inside the engine's
        // data, so the sync has to come before the engine is stored. The mode goes first because
        // loading needs it to choose the engine.
        ar << m_bEngineMode << m_dLayoutScale << m_dwReserved;
        SyncEngineSettings();
        if (m_bEngineMode == 1)
            m_henkei.Serialize(ar);
        else
            m_typeAlign.Serialize(ar);
        return;
    }
    UINT schema = ar.GetObjectSchema();
    ar.SetObjectSchema(schema);
    ar >> m_bEngineMode >> m_dLayoutScale;
    // Data of a schema below 2 has no such word, and reading one there would shift everything that
    // follows.
    m_dwReserved = 0;
    if (schema == CArchive::kNoSchema || schema >= 2)
        ar >> m_dwReserved;
    // Any mode other than 1 selects the text-on-curve engine, as drawing does.
    if (m_bEngineMode != 1)
        m_bEngineMode = 0;
    if (!std::isfinite(m_dLayoutScale) || m_dLayoutScale <= 0.0)
        m_dLayoutScale = 254.0;
    if (m_bEngineMode == 1) {
        m_henkei.Serialize(ar);
        m_settings = m_henkei.m_settings;
    } else {
        m_typeAlign.Serialize(ar);
        m_settings = m_typeAlign.m_settings;
    }
}

int CTxArtTextParts::IsEmpty()
{
    return m_settings.textBytes == 0;
}

CTxParts* CTxArtTextParts::Clone(int)
{
    return new CTxArtTextParts(*this);
}

DPoint CTxArtTextParts::GetTextSize() const
{
    return m_bEngineMode == 1 ? m_henkei.m_textSize : m_typeAlign.m_textSize;
}

// A new text stays in the settings even when the metrics cannot be had and 0 is returned; the
// active engine then keeps its old settings until the next sync.
int CTxArtTextParts::Measure(CDC& dc, const std::string* newText)
{
    CArtShared shared(m_dLayoutScale);
    if (newText)
        m_settings.SetText(*newText);
    if (!shared.GetGlyphMetrics(dc, m_settings))
        return 0;
    SyncEngineSettings();
    return 1;
}

// The layout scale is handed to the engine with update 0 but not with update 1. The box is not
// touched; it has to be refitted from GetTextSize afterwards.
void CTxArtTextParts::Relayout(CDC& dc, int update)
{
    if (m_bEngineMode == 1) {
        if (update == 0)
            m_henkei.ResetLayout(dc, m_settings, m_dLayoutScale);
        else
            m_henkei.UpdateLayout(dc, m_settings);
    } else {
        if (update == 0)
            m_typeAlign.ResetLayout(dc, m_settings, m_dLayoutScale);
        else
            m_typeAlign.UpdateLayout(dc, m_settings);
    }
}

void CTxArtTextParts::FitRectToText(int keepCentre)
{
    if (GetPointCount() < 2)
        return;
    const DRect r = GetRect();
    const DPoint size = GetTextSize();
    if (keepCentre) {
        const DPoint c = r.Center();
        SetRect({c.x - size.x / 2, c.y - size.y / 2, c.x + size.x / 2, c.y + size.y / 2});
    } else {
        SetRect({r.left, r.top, r.left + size.x, r.top + size.y});
    }
    UpdateDisplayPoints();
}

void CTxArtTextParts::SetSettings(CDC& dc, const ArtTextSettings& settings, double scale)
{
    // Worked out before the mode is overwritten. An engine that was not in use has no layout for
    // this text, so a switch forces update 0; so does a zero text size, read from the newly
    // selected engine. The box keeps its size until the caller refits it.
    const bool modeChanged = m_bEngineMode != (settings.engineMode == 1 ? 1 : 0);
    m_settings = settings;
    m_bEngineMode = settings.engineMode == 1 ? 1 : 0;
    m_dLayoutScale = scale;
    Measure(dc);
    Relayout(dc, modeChanged || GetTextSize() == DPoint{} ? 0 : 1);
}

DPoint CTxArtTextParts::GetMinimumSize(CTxEditSite*)
{
    if (m_bEngineMode == 0) {
        DisplayDC display;
        m_typeAlign.m_dScale = m_dLayoutScale;
        return m_typeAlign.MinimumSize(&display.dc, m_settings, (m_dwResizeMode & 4) ? 1 : 0);
    }
    DPoint size{50.0, 50.0};
    if (m_settings.extrude == 1) {
        DPoint corners[4];
        RectToPolygon(0, 0, 50, 50, corners);
        const int sizes[1] = {4};
        CText3D body;
        body.Extrude(m_settings, 0, 0, size, corners, 4, sizes, 1);
    }
    return size;
}

// The factors lose their sign because mirroring is kept in the flags, not in the engine. The
// envelope engine stretches by the factors alone and ignores the target size, the font flag and
// the pass flag.
void CTxArtTextParts::ScaleEngine(CDC& dc, double sx, double sy, double targetW, double targetH,
                                  int scaleFont, int singlePass)
{
    SyncEngineSettings();
    if (m_bEngineMode == 1) {
        m_henkei.ScaleEnvelope(dc, std::abs(sx), std::abs(sy));
        return;
    }
    m_typeAlign.Scale(dc, std::abs(sx), std::abs(sy), targetW, targetH, scaleFont, singlePass);
    // With the font flag the curve engine may have changed its own settings; without this copy the
    // next sync would put the old font size back.
    if (scaleFont)
        m_settings = m_typeAlign.m_settings;
}

void CTxArtTextParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (GetPointCount() < 2)
        return;
    const DRect old = GetRect();
    const DPoint oldCentre = old.Center();
    const double w0 = old.Width(), h0 = old.Height();
    const bool free = !site || UsesShapeHandles(site);
    if (free) {
        // Factors that differ by less than 0.01 count as proportional, so 1.500 and 1.505 both
        // become 1.500 and the font is scaled. The mode has to be set before GetMinimumSize, which
        // reads it.
        if (std::abs(std::abs(sx) - std::abs(sy)) >= 0.01) {
            m_dwResizeMode = 1;
        } else {
            m_dwResizeMode = 4;
            sy = sx;
        }
        const DPoint minimum = GetMinimumSize(site);
        // Raises the factor and keeps its sign: with a width of 200 and a minimum of 50, a factor
        // of 0.1 becomes 0.25 and -0.1 becomes -0.25. A zero width is skipped to avoid the
        // division.
        if (w0 > 0 && std::abs(sx) < minimum.x / w0)
            sx = std::copysign(minimum.x / w0, sx);
        if (h0 > 0 && std::abs(sy) < minimum.y / h0)
            sy = std::copysign(minimum.y / h0, sy);
    } else {
        sx = sy = std::min(sx, sy);
    }
    // The engine refits the text to the scaled box.
    const int scaleFont = (m_dAngle != 0.0 || (m_dwResizeMode & 4) || !free) ? 1 : 0;
    DisplayDC display;
    ScaleEngine(display.dc, sx, sy, std::abs(w0 * sx), std::abs(h0 * sy), scaleFont, site ? 1 : 0);
    const DPoint size = GetTextSize();
    // The engine need not hit the requested size, so the factors are taken anew from what it
    // produced: a width of 100 asked to double but laid out at 190 gives 1.9.
    const double fx = w0 != 0.0 ? size.x / w0 : 1.0;
    const double fy = h0 != 0.0 ? size.y / h0 : 1.0;
    // The box scaled about (cx, cy) in the part's own (unturned) frame.
    const DPoint pivot = [&] {
        DPoint q{cx - oldCentre.x, cy - oldCentre.y};
        q = Turn(-m_dAngle, q);
        return DPoint{q.x + oldCentre.x, q.y + oldCentre.y};
    }();
    DRect r{pivot.x + (old.left - pivot.x) * fx, pivot.y + (old.top - pivot.y) * fy,
            pivot.x + (old.right - pivot.x) * fx, pivot.y + (old.bottom - pivot.y) * fy};
    r.Normalize();
    // Turning the centre's movement back keeps (cx, cy) fixed on the page. At angle 0, a box from
    // 0 to 100 scaled by 1.9 about 0 has its centre go from 50 to 95, and the new box runs from 0
    // to 190.
    const DPoint shift = Turn(m_dAngle, {r.Center().x - oldCentre.x, r.Center().y - oldCentre.y});
    const DPoint c{oldCentre.x + shift.x, oldCentre.y + shift.y};
    SetRect({c.x - size.x / 2, c.y - size.y / 2, c.x + size.x / 2, c.y + size.y / 2});
    UpdateDisplayPoints();
}

void CTxArtTextParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (m_bLock || handle < 0 || handle > 7 || GetPointCount() < 2)
        return;
    const DRect old = GetRect();
    const DPoint oldCentre = old.Center();
    // The handle and the offset in the box's own frame.
    static constexpr int kMirrorX[8] = {2, 1, 0, 7, 6, 5, 4, 3};
    // Handles run clockwise from the top left corner: 0 to 2 along the top, 3 right, 4 to 6 back
    // along the bottom, 7 left. Horizontal mirroring swaps 7 with 3 and 0 with 2, vertical
    // mirroring 1 with 5 and 0 with 6.
    static constexpr int kMirrorY[8] = {6, 5, 4, 3, 2, 1, 0, 7};
    int h = handle;
    DPoint d = Turn(-m_dAngle, {dx, dy});
    if (m_wFlags & 1) {
        h = kMirrorX[h];
        d.x = -d.x;
    }
    if (m_wFlags & 2) {
        h = kMirrorY[h];
        d.y = -d.y;
    }
    const double angle = m_dAngle;
    const WORD flags = m_wFlags;
    // DragHandleReporting has to see an upright, unmirrored box, for which h and d were just
    // converted. Both values are put back before the code below tests them to place the result.
    m_dAngle = 0.0;
    m_wFlags = 0;
    UpdateDisplayPoints();
    double sx = 1.0, sy = 1.0;
    DragHandleReporting(site, h, d.x, d.y, &sx, &sy);
    m_dAngle = angle;
    m_wFlags = flags;
    DRect moved = GetRect();
    moved.Normalize();
    if (sx != 1.0 || sy != 1.0) {
        DisplayDC display;
        ScaleEngine(display.dc, sx, sy, moved.Width(), moved.Height(), (m_dwResizeMode & 4) ? 1 : 0,
                    1);
    }
    const DPoint size = GetTextSize();
    // The edge that stayed is the anchor (the drag may have carried the handle across it).
    auto same = [](double a, double b) { return long(a * 100) == long(b * 100); };
    DRect r = moved;
    const bool movesLeft = h == 0 || h == 6 || h == 7, movesRight = h == 2 || h == 3 || h == 4;
    const bool movesTop = h == 0 || h == 1 || h == 2, movesBottom = h == 4 || h == 5 || h == 6;
    if (movesLeft || movesRight) {
        // Dragging the left edge of a box from 0 to 100 by 150 gives 100 to 150 after normalising:
        // the old right edge is now the left one, the comparison fails and the text extends
        // rightwards from 100. A right handle is tested the other way round, by whether the left
        // edge has moved.
        const bool anchorRight =
            movesLeft ? same(moved.right, old.right) : !same(moved.left, old.left);
        if (anchorRight)
            r.left = r.right - size.x;
        else
            r.right = r.left + size.x;
    }
    if (movesTop || movesBottom) {
        const bool anchorBottom =
            movesTop ? same(moved.bottom, old.bottom) : !same(moved.top, old.top);
        if (anchorBottom)
            r.top = r.bottom - size.y;
        else
            r.bottom = r.top + size.y;
    }
    if (m_dAngle != 0.0 || m_wFlags != 0) {
        // The box was resized as if upright, so its centre moved along the box's own axes. The
        // shift is mirrored first and turned second, the reverse of the conversion at the top.
        DPoint shift{r.Center().x - oldCentre.x, r.Center().y - oldCentre.y};
        if (m_wFlags & 1)
            shift.x = -shift.x;
        if (m_wFlags & 2)
            shift.y = -shift.y;
        shift = Turn(m_dAngle, shift);
        const DPoint c{oldCentre.x + shift.x, oldCentre.y + shift.y};
        const double w = r.Width(), hh = r.Height();
        r = {c.x - w / 2, c.y - hh / 2, c.x + w / 2, c.y + hh / 2};
    }
    SetRect(r);
    UpdateDisplayPoints();
}

int CTxArtTextParts::OnHandleDragKeys(CTxEditSite* site, UINT keyFlags, int& handle, DPoint& delta,
                                      const DPoint&)
{
    if (!SiteUsesShapeHandles(site, this) || handle < 0 || handle > 7 || GetPointCount() < 2)
        return 0;
    // Kept beyond this call: GetMinimumSize just below and the later DragHandle both test the
    // value 4 in it.
    m_dwResizeMode = keyFlags;
    const DPoint minimum = GetMinimumSize(site); // remeasured at 1 point with bit 2
    const DRect r = GetRect();
    const int h = handle;
    // The offset in the box's own frame.
    DPoint d = Turn(-m_dAngle, delta);
    if (m_wFlags & 1)
        d.x = -d.x;
    if (m_wFlags & 2)
        d.y = -d.y;
    // 0 stands for the left edge, 2 for the right and 1 for neither, which leaves that direction
    // uncut; mirroring swaps 0 and 2. hy does the same for top and bottom.
    const int hx = (m_wFlags & 1) ? (h == 0 || h == 6 || h == 7 ? 2 : (h >= 2 && h <= 4 ? 0 : 1))
                                  : (h == 0 || h == 6 || h == 7 ? 0 : (h >= 2 && h <= 4 ? 2 : 1));
    const int hy = (m_wFlags & 2) ? (h <= 2 ? 2 : (h >= 4 && h <= 6 ? 0 : 1))
                                  : (h <= 2 ? 0 : (h >= 4 && h <= 6 ? 2 : 1));
    // Stops the dragged edge at the minimum: in a box from 0 to 200 with a minimum of 50, the left
    // edge may move by at most 150 and the right edge by no less than -150.
    if (hx == 0)
        d.x = std::min(d.x, r.right - minimum.x - r.left);
    else if (hx == 2)
        d.x = std::max(d.x, r.left + minimum.x - r.right);
    if (hy == 0)
        d.y = std::min(d.y, r.bottom - minimum.y - r.top);
    else if (hy == 2)
        d.y = std::max(d.y, r.top + minimum.y - r.bottom);
    if (m_wFlags & 1)
        d.x = -d.x;
    if (m_wFlags & 2)
        d.y = -d.y;
    delta = Turn(m_dAngle, d);
    return 1;
}

void CTxArtTextParts::Rotate(double degrees, const DPoint* centre)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    const DPoint c = centre ? *centre : GetPointsBox().Center();
    const int bits = m_wFlags & 3;
    double next = NormalizeAngle(m_dAngle + degrees);
    // With one mirror bit the part shows at m minus the stored angle, so the turn is added to the
    // shown angle and converted back: stored 30 with bit 1 shows as 150, turning by 10 gives 160
    // and stores 20. With both bits the shown angle is the stored one plus 180, and plain adding
    // works.
    if (bits == 1 || bits == 2) {
        const double m = bits == 1 ? 180.0 : 360.0;
        next = NormalizeAngle(m - (NormalizeAngle(m - m_dAngle) + degrees));
    }
    // The box's centre goes round the given centre; the box keeps its own frame.
    const DPoint box = GetRect().Center();
    DPoint moved = box;
    RotatePoint(PartDegreesToRadians(degrees), c.x, c.y, moved);
    const DRect r = GetRect();
    m_dAngle = next;
    SetRect({r.left + moved.x - box.x, r.top + moved.y - box.y, r.right + moved.x - box.x,
             r.bottom + moved.y - box.y});
    UpdateDisplayPoints();
}

void CTxArtTextParts::RestoreAspectRatio()
{
    if (GetPointCount() < 2)
        return;
    DPoint before[4];
    // A turned box that changes its size also moves its outline, since it turns about its own new
    // centre. The outline's top left corner is therefore compared before and after: if its left
    // edge went from 10 to 14, the box is moved by -4.
    GetBoundingPolygon(before, 0.0);
    DRect b0;
    GetPointsBounds(b0, before, 4);
    DisplayDC display;
    Relayout(display.dc, 0);
    const DRect r = GetRect();
    const DPoint size = GetTextSize();
    SetRect({r.left, r.top, r.left + size.x, r.top + size.y});
    UpdateDisplayPoints();
    DPoint after[4];
    GetBoundingPolygon(after, 0.0);
    DRect b1;
    GetPointsBounds(b1, after, 4);
    const DRect n = GetRect();
    SetRect({n.left + b0.left - b1.left, n.top + b0.top - b1.top, n.right + b0.left - b1.left,
             n.bottom + b0.top - b1.top});
    UpdateDisplayPoints();
}

void CTxArtTextParts::SetNaturalSize(const DPoint*, CTxEditSite*)
{
    if (GetPointCount() < 2)
        return;
    const DRect r = GetRect();
    const DPoint size = GetTextSize();
    SetRect({r.left, r.top, r.left + size.x, r.top + size.y});
    UpdateDisplayPoints();
}

void CTxArtTextParts::Flip(CTxEditSite*, int horizontal)
{
    if (m_bLock)
        return;
    m_wFlags ^= WORD(horizontal ? 1 : 2);
    // A half turn with both mirrors shows the same picture as an unturned, unmirrored part, so it
    // is reduced to that. The comparison is exact; other angles keep their flags.
    if (m_dAngle == 180.0 && (m_wFlags & 3) == 3) {
        m_wFlags &= WORD(~3);
        m_dAngle = 0.0;
    }
    UpdateDisplayPoints();
}

void CTxArtTextParts::GetBoundingPolygon(DPoint* out, double margin)
{
    DRect box = GetRect();
    if (margin != 0.0)
        box.Inflate(margin, margin, margin, margin);
    RectToPolygon(box.left, box.top, box.right, box.bottom, out);
    const double a = MirrorCorrected(m_dAngle, m_wFlags);
    if (a != 0.0) {
        const DPoint c = box.Center();
        RotatePoints(PartDegreesToRadians(a), c.x, c.y, out, 4);
    }
}

int CTxArtTextParts::DrawEngine(CDC& dc, int printFlag)
{
    SyncEngineSettings();
    const DRect r = GetRect();
    const DPoint c = r.Center();
    const int done = m_bEngineMode == 1
        ? m_henkei.Draw(dc, r.left, r.top, m_dAngle, m_wFlags, c, printFlag)
        : m_typeAlign.Draw(dc, r.left, r.top, m_dAngle, m_wFlags, c, printFlag);
    // Undoes any change the engine made to its settings while drawing, so that none carries over
    // into the next layout.
    SyncEngineSettings();
    return done;
}

void CTxArtTextParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || GetPointCount() < 2 || m_settings.textBytes == 0)
        return;
    const int invert = site ? site->GetInvertFlag() : 0;
    if (!m_blockEffect.HasEffect()) {
        DrawEngine(*dc, invert);
        return;
    }
    auto makeKey = [this]() {
        auto key = std::make_unique<CTxArtTextCacheKey>();
        key->mode = m_bEngineMode;
        key->settings = m_settings;
        key->scale = m_dLayoutScale;
        std::vector<double>& g = key->geometry;
        // A new engine field that changes the picture has to be added to these lists as well, or a
        // stale rendering would be taken for a match.
        if (m_bEngineMode == 1) {
            const CHenkei& e = m_henkei;
            for (const DPoint& p : {e.m_drawOrigin, e.m_envelopeSize, e.m_envelopeOffset,
                                    e.m_textSize, e.m_extrudeSize, e.m_extrudeOffset})
                Push(g, p);
            for (int i = 0; i < 4; ++i) {
                Push(g, e.m_edgeA[i]);
                Push(g, e.m_edgeB[i]);
            }
        } else {
            const CTypeAlign& e = m_typeAlign;
            for (const DPoint& p :
                 {e.m_drawOrigin, e.m_layoutSize, e.m_layoutOffset, e.m_textSize, e.m_extrudeSize,
                  e.m_extrudeOffset, e.m_arcStart, e.m_arcEnd, e.m_lineStart, e.m_lineEnd,
                  e.m_bezier[0], e.m_bezier[1], e.m_bezier[2], e.m_bezier[3]})
                Push(g, p);
            g.insert(g.end(),
                     {e.m_arcBox.left, e.m_arcBox.top, e.m_arcBox.right, e.m_arcBox.bottom,
                      double(e.m_wCurveForm), double(e.m_bClockwise)});
        }
        return key;
    };
    CTxBlockEffectParams params;
    params.margin = 5.0;
    params.iterations = 1;
    params.strength = m_blockEffect.blur / 4;
    params.sides = 15;
    params.rectKey = true;
    params.angle = m_dAngle;
    params.flags = m_wFlags;
    params.drawShape = [this](CDC& target, int printing) { DrawEngine(target, printing); };
    params.matchClassKey = [makeKey](const CTxCacheKey* key) {
        const auto* k = dynamic_cast<const CTxArtTextCacheKey*>(key);
        return k && *k == *makeKey();
    };
    params.makeClassKey = [makeKey]() -> std::unique_ptr<CTxCacheKey> { return makeKey(); };
    CTxBlockEffectFrame::Draw(*this, dc, site, params);
    SyncEngineSettings();
}

int CTxArtTextParts::GetAttribute(int id, void* out, std::intptr_t)
{
    switch (id) {
    case kAttrFaces:
        if (out)
            static_cast<FaceNameList*>(out)->push_back(std::string(
                m_settings.faceName, strnlen(m_settings.faceName, ArtTextSettings::kFaceBytes)));
        return 1;
    case kAttrCharSize:
        if (out)
            *static_cast<double*>(out) = m_settings.size10pt;
        return 1;
    case kAttrStyleBits:
        if (out) {
            auto* v = static_cast<std::int32_t*>(out);
            v[0] = m_settings.styleBits & 1;
            v[1] = m_settings.styleBits & 2;
            v[2] = v[3] = 0;
        }
        return 1;
    case kAttrText4:
        if (out)
            *static_cast<COLORREF*>(out) = m_settings.fillColor;
        return 1;
    default: return 0;
    }
}

int CTxArtTextParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    if (id != kAttrFaces || !in)
        return 0;
    const auto& list = *static_cast<const FaceReplacementList*>(in);
    const std::string face(m_settings.faceName,
                           strnlen(m_settings.faceName, ArtTextSettings::kFaceBytes));
    const std::string* replacement = FindFaceReplacement(list, face);
    // Envelope text is measured again even when its face is not replaced, curve text only after a
    // real change. Neither the layout nor the box is updated here.
    if ((replacement && *replacement != face) || m_bEngineMode == 1) {
        if (replacement) {
            std::memset(m_settings.faceName, 0, sizeof(m_settings.faceName));
            std::memcpy(
                m_settings.faceName, replacement->data(),
                std::min<std::size_t>(replacement->size(), ArtTextSettings::kFaceBytes - 1));
        }
        DisplayDC display;
        Measure(display.dc);
    }
    return 1;
}

int CTxArtTextParts::ApplyAttribute(CDC* dc, int id, const void* value, const void* mask)
{
    if (id < 1 || id > 4 || !value)
        return 0;
    DisplayDC display;
    CDC& measure = dc ? *dc : display.dc;
    // The order matters: the layout needs the fresh metrics, and the box needs the fresh text
    // size.
    auto refit = [&] {
        Measure(measure);
        Relayout(measure, 1);
        FitRectToText(0);
    };
    switch (id) {
    case 1: {
        const char* face = static_cast<const char*>(value);
        const std::size_t len = strnlen(face, ArtTextSettings::kFaceBytes - 1);
        if (std::string(face, len) !=
            std::string(m_settings.faceName,
                        strnlen(m_settings.faceName, ArtTextSettings::kFaceBytes))) {
            std::memset(m_settings.faceName, 0, sizeof(m_settings.faceName));
            std::memcpy(m_settings.faceName, face, len);
            refit();
        }
        break;
    }
    case 2: {
        const WORD size = *static_cast<const WORD*>(value);
        // The comparison comes before the clamp: 5 is stored as 10 and 12000 as 9990, and asking
        // for 5 again lays the text out again.
        if (size != m_settings.size10pt) {
            m_settings.size10pt = WORD(std::clamp<int>(size, 10, 9990));
            refit();
        }
        break;
    }
    case 3: {
        const auto* v = static_cast<const std::int32_t*>(value);
        const auto* m = static_cast<const std::int32_t*>(mask);
        for (int bit = 0; bit < 2; ++bit) {
            // Mask {1, 0} with value {0, 1} clears bit 0 and leaves bit 1 alone. A null mask
            // changes no bit, yet the text is still laid out again.
            if (m && m[bit]) {
                if (v[bit])
                    m_settings.styleBits |= BYTE(1 << bit);
                else
                    m_settings.styleBits &= BYTE(~(1 << bit));
            }
        }
        refit();
        break;
    }
    case 4: {
        const COLORREF colour = *static_cast<const COLORREF*>(value);
        if (colour != m_settings.fillColor) {
            m_settings.fillColor = colour;
            // The colour does not enter the refit, so passing it to the engine is enough.
            SyncEngineSettings();
        }
        break;
    }
    default: break;
    }
    return 1;
}
