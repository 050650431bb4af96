/*
 * Keeps a seal's record, its laid-out cells and its box in step while it is stored, edited,
 * resized, turned and mirrored. A resize first changes the box and learns the factors, then
 * ApplyScale adapts the font size and lays the cells out again; a font change runs LayoutNatural
 * instead. OnHandleDragKeys leaves the key flags for the DragHandle that follows, and Scale and
 * DragHandle clear them once past their opening checks.
 */
#include "CTxStampParts.h"

#include "graphics/CArchive.h"
#include "model/CTxFeedbackDC.h"
#include "model/MirrorGeometry.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QUORVI_IMPLEMENT_SERIAL(CTxStampParts, CTxRectParts, CTxParts::kSchema)

namespace {

constexpr UINT kShiftKey = 4; // the Shift bit of the mouse key flags

// A context for relayouts: the site's window, or the measuring screen context without one.
class LayoutDC {
public:
    explicit LayoutDC(CTxEditSite* site) : m_view(site) { }
    CDC* Get() const { return m_view.IsValid() ? m_view.Get() : GetScreenDC(); }

private:
    CTxFeedbackDC m_view;
};

} // namespace

CTxStampParts::CTxStampParts() : CTxRectParts(DRect{0.0, 0.0, 0.0, 0.0})
{ }

CTxStampParts::CTxStampParts(const CTxStampParts& other)
    : CTxRectParts(other), m_textBoxSize(other.m_textBoxSize), m_record(other.m_record)
{ }

CTxStampParts::~CTxStampParts() = default;

void CTxStampParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        WritePoint(ar, m_textBoxSize);
        // The record goes out as raw memory, so its size, field order and padding are the stored
        // format; a changed StampRecord no longer matches existing data.
        ar.Write(&m_record, sizeof m_record);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    ar.SetObjectSchema(schema);
    ReadPoint(ar, m_textBoxSize);
    ar.ReadExact(&m_record, sizeof m_record);
    // A damaged file may hold strings without terminators or a length past the text.
    m_record.Sanitize();
    if (!std::isfinite(m_textBoxSize.x) || !std::isfinite(m_textBoxSize.y))
        m_textBoxSize = DPoint{};
    m_nDragKeys = 0;
}

CTxParts* CTxStampParts::Clone(int)
{
    return new CTxStampParts(*this);
}

int CTxStampParts::GetAttribute(int id, void* out, std::intptr_t)
{
    if (id != kAttrFaces)
        return 0;
    if (out)
        static_cast<FaceNameList*>(out)->push_back(m_record.Face());
    return 1;
}

int CTxStampParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    if (id != kAttrFaces)
        return 0;
    if (in) {
        const std::string* face =
            FindFaceReplacement(*static_cast<const FaceReplacementList*>(in), m_record.Face());
        // No layout follows, so the cells keep the positions computed for the old face until the
        // next one.
        if (face)
            m_record.SetFace(*face);
    }
    return 1;
}

int CTxStampParts::ApplyAttribute(CDC* dc, int id, const void* value, const void* mask)
{
    if (id < 1 || id > 4)
        return 0;
    if (!value)
        return 1;
    CDC* measure = dc ? dc : GetScreenDC();
    switch (id) {
    case 1: {
        const char* face = static_cast<const char*>(value);
        const std::string name(face, strnlen(face, StampRecord::kFaceBytes - 1));
        if (name != m_record.Face()) {
            m_record.SetFace(name);
            LayoutNatural(measure);
        }
        break;
    }
    case 2: {
        // Clamped before the comparison, so a request for 5 on a seal already at 10 causes no new
        // layout.
        const WORD size = WORD(std::clamp<int>(*static_cast<const WORD*>(value), 10, 9990));
        if (size != m_record.size) {
            m_record.size = size;
            LayoutNatural(measure);
        }
        break;
    }
    case 3: {
        const auto* v = static_cast<const std::int32_t*>(value);
        const auto* m = static_cast<const std::int32_t*>(mask);
        const WORD bits[2] = {StampRecord::kBold, StampRecord::kItalic};
        for (int i = 0; i < 2; ++i) {
            if (!m || !m[i])
                continue;
            if (v[i])
                m_record.style |= bits[i];
            else
                m_record.style &= WORD(~bits[i]);
        }
        LayoutNatural(measure);
        break;
    }
    case 4: m_record.color = *static_cast<const COLORREF*>(value); break;
    default: break;
    }
    return 1;
}

// ---- Geometry ------------------------------------------------------------------------------

void CTxStampParts::ApplyScale(CDC* dc, double sy)
{
    // The size is rounded and held between 10 and 9990: 120 with a factor of 1.5 becomes 180, and
    // with 0.05 it becomes 10 instead of 6. A negative factor counts by its magnitude. The box
    // must already have its new size, as it is read just below.
    if (sy != 1.0 && std::isfinite(sy)) {
        const double size = std::round(m_record.size * std::fabs(sy));
        m_record.size = WORD(std::clamp(size, 10.0, 9990.0));
    }
    const DRect r = GetRect();
    m_textBoxSize = DPoint{r.Width(), r.Height()};
    LayoutToBox(dc);
    ShrinkToFit(dc);
}

void CTxStampParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    double ax = sx, ay = sy;
    ScaleReporting(site, sx, sy, cx, cy, &ax, &ay);
    LayoutDC dc(site);
    ApplyScale(dc.Get(), ay);
    m_nDragKeys = 0;
}

void CTxStampParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    double sx = 1.0, sy = 1.0;
    // A failed drag or one without a change of size ends here, but the keys are still cleared so
    // that they cannot affect a later one.
    if (!mirror::DragHandleMirrored(*this, site, handle, dx, dy, &sx, &sy) ||
        (sx == 1.0 && sy == 1.0)) {
        m_nDragKeys = 0;
        return;
    }
    sx = std::fabs(sx);
    sy = std::fabs(sy);
    // With Shift the smaller factor drives the font: 1.2 by 1.5 scales it by 1.2. ApplyScale takes
    // the vertical factor alone.
    if (m_nDragKeys & kShiftKey)
        sx = sy = std::min(sx, sy);
    LayoutDC dc(site);
    ApplyScale(dc.Get(), sy);
    m_nDragKeys = 0;
}

int CTxStampParts::OnHandleDragKeys(CTxEditSite* site, UINT keyFlags, int&, DPoint&, const DPoint&)
{
    if (UsesShapeHandles(site))
        m_nDragKeys = int(keyFlags);
    return 0;
}

void CTxStampParts::Rotate(double degrees, const DPoint* centre)
{
    RotateMirrorAware(degrees, centre);
}

void CTxStampParts::RestoreAspectRatio()
{
    if (m_bLock || GetPointCount() < 2)
        return;
    const DRect r = GetRect();
    // The square takes the shorter side: 40 by 80 becomes 40 by 40 with a font factor of 0.5,
    // while 80 by 40 gives a factor of 1. Zero sides count as 1, which avoids an empty box and a
    // division by zero.
    double side = std::min(r.Width(), r.Height());
    if (side == 0.0)
        side = 1.0;
    const double height = r.Height() != 0.0 ? r.Height() : 1.0;
    DPoint before[4];
    GetBoundingPolygon(before, 0.0);
    DRect oldBounds;
    GetPointsBounds(oldBounds, before, 4);
    m_points[1] = DPoint{m_points[0].x + side, m_points[0].y + side};
    UpdateDisplayPoints();
    ApplyScale(GetScreenDC(), side / height);
    DPoint after[4];
    GetBoundingPolygon(after, 0.0);
    DRect newBounds;
    GetPointsBounds(newBounds, after, 4);
    // Moves the part so that the top left corner of its turned outline stays where it was before
    // the resize.
    Offset(oldBounds.left - newBounds.left, oldBounds.top - newBounds.top);
}

// Takes the box from the stored text box size without a new layout; the limit is ignored.
void CTxStampParts::SetNaturalSize(const DPoint*, CTxEditSite*)
{
    if (GetPointCount() < 2)
        return;
    m_points[1] = DPoint{m_points[0].x + m_textBoxSize.x, m_points[0].y + m_textBoxSize.y};
    UpdateDisplayPoints();
}

void CTxStampParts::Flip(CTxEditSite*, int horizontal)
{
    if (m_bLock)
        return;
    ToggleMirrorBit(horizontal ? 1 : 2);
}

void CTxStampParts::GetBoundingPolygon(DPoint* out, double margin)
{
    mirror::BoundingPolygon(GetRect(), m_dAngle, m_wFlags, margin, out);
}
