/*
 * Adds one owned metafile to the turned rectangle and draws it upright whatever the angle.
 * Position, size and angle live in the base class, which does most of the editing; the metafile
 * supplies the proportions and natural size. Methods that set the corner points themselves rebuild
 * the display points afterwards, because no commit does it for them.
 */
#include "CTxWmfParts.h"

#include "PartAttributes.h"

#include "graphics/CArchive.h"
#include "graphics/CWMF.h"
#include "platform/CDC.h"

#include <algorithm>

QUORVI_IMPLEMENT_SERIAL(CTxWmfParts, CTxRectParts, CTxParts::kSchema)

CTxWmfParts::CTxWmfParts() = default;

CTxWmfParts::CTxWmfParts(const CTxWmfParts& other) : CTxRectParts(other)
{
    // Each part owns its own metafile, so the contents are copied into a new one; a part without
    // one yields a copy without one.
    if (other.m_pWmf) {
        m_pWmf = std::make_unique<CWMF>();
        m_pWmf->Copy(*other.m_pWmf);
    }
}

// Defined here because destroying the unique_ptr needs the complete CWMF, which the header only
// declares.
CTxWmfParts::~CTxWmfParts() = default;

int CTxWmfParts::LoadFile(const QString& path)
{
    // The former metafile is released before loading starts, so a failed load does not bring it
    // back. Load answers 0 for success.
    m_pWmf = std::make_unique<CWMF>();
    return m_pWmf->Load(path) == 0 ? 1 : 0;
}

DPoint CTxWmfParts::GetPictureSize() const
{
    if (!m_pWmf || m_pWmf->GetUnitsPerInch() == 0)
        return DPoint{};
    // A width of 2880 at 1440 units per inch is 2 inches, or 508 design units. The test above also
    // keeps this from dividing by zero.
    const double k = 254.0 / double(m_pWmf->GetUnitsPerInch());
    return DPoint{double(m_pWmf->GetWidth()) * k, double(m_pWmf->GetHeight()) * k};
}

DRect CTxWmfParts::GetPlayRect() const
{
    DRect out;
    ScaleRectForRotation(out, PartDegreesToRadians(m_dAngle), GetRect());
    return out;
}

void CTxWmfParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        if (m_pWmf) {
            m_pWmf->Serialize(ar);
        } else {
            CWMF empty; // keeps the record complete
            empty.Serialize(ar);
        }
        return;
    }
    // The new metafile is read into a local first: if reading throws, the part is left without one
    // rather than with a half-read one.
    m_pWmf.reset();
    auto wmf = std::make_unique<CWMF>();
    wmf->Serialize(ar);
    m_pWmf = std::move(wmf);
}

// ---- Geometry ------------------------------------------------------------------------------

void CTxWmfParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    CTxRectParts::Scale(site, sx, sy, cx, cy);
}

void CTxWmfParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (m_bLock)
        return;
    CTxRectParts::DragHandle(site, handle, dx, dy);
}

void CTxWmfParts::Offset(double dx, double dy)
{
    CTxParts::Offset(dx, dy);
}

void CTxWmfParts::Rotate(double degrees, const DPoint* centre)
{
    // Tested before the shift below, since SetAngle alone would refuse a locked part only after it
    // had moved.
    if (m_bLock || GetPointCount() < 2)
        return;
    // A group turns its members about the group's centre: the box's centre goes round it, so
    // that the metafile keeps its place among the other members.
    if (centre) {
        // With the centre at (0, 0), a box centred on (10, 0) and turned by 180 degrees gets a
        // shift of (-20, 0). Both corners move by it, and SetAngle then turns the part about its
        // own new centre.
        const DPoint before = GetPointsBox().Center();
        DPoint after = before;
        RotatePoint(PartDegreesToRadians(degrees), centre->x, centre->y, after);
        const double dx = after.x - before.x, dy = after.y - before.y;
        if (dx != 0.0 || dy != 0.0) {
            for (DPoint& p : m_points)
                p = DPoint{p.x + dx, p.y + dy};
            UpdateDisplayPoints();
        }
    }
    SetAngle(m_dAngle + degrees);
}

void CTxWmfParts::SetAngle(double degrees)
{
    CTxRectParts::SetAngle(degrees);
}

void CTxWmfParts::RestoreAspectRatio()
{
    if (!m_pWmf || m_pWmf->GetWidth() == 0 || m_points.size() < 2)
        return;
    const DRect box = GetRect();
    double w = box.Width(), h = box.Height();
    const double d = double(m_pWmf->GetHeight()) / double(m_pWmf->GetWidth());
    // One side is shrunk to the picture's proportions. For a 200 x 100 picture, a 100 x 80 box
    // becomes 100 x 50 and a 100 x 20 box becomes 40 x 20. Zero width skips the division.
    if (w != 0.0 && h / w > d)
        h = w * d;
    else if (d != 0.0)
        w = h / d;
    m_points[1] = DPoint{m_points[0].x + std::max(w, 1.0), m_points[0].y + std::max(h, 1.0)};
    UpdateDisplayPoints();
}

void CTxWmfParts::SetNaturalSize(const DPoint* limit, CTxEditSite*)
{
    if (!m_pWmf || m_points.size() < 2)
        return;
    const DPoint size = GetPictureSize();
    double w = size.x, h = size.y;
    // The limit only shrinks. A 500 x 200 picture in 250 x 200 has ratios 2 and 1, and the larger
    // one gives 250 x 100.
    if (limit && limit->x > 0.0 && limit->y > 0.0 && (w > limit->x || h > limit->y)) {
        const double k = std::max(w / limit->x, h / limit->y);
        w /= k;
        h /= k;
    }
    // The minimum of 10 is applied after the limit, so a very thin picture may exceed it on one
    // side.
    m_points[1] = DPoint{m_points[0].x + std::max(w, 10.0), m_points[0].y + std::max(h, 10.0)};
    UpdateDisplayPoints();
}

int CTxWmfParts::CanFlip()
{
    // Draw plays the picture without looking at the mirror flags.
    return 0;
}

int CTxWmfParts::IsEmpty()
{
    // Tells only whether a metafile object is held; Draw also asks the metafile itself.
    return m_pWmf ? 0 : 1;
}

int CTxWmfParts::CanRestoreAspectRatio()
{
    return 0;
}

// ---- Drawing, copies, attributes -----------------------------------------------------------

void CTxWmfParts::Draw(CDC* dc, CTxEditSite*)
{
    if (!dc || !m_pWmf || m_pWmf->IsEmpty() || m_points.size() < 2)
        return;
    const DRect r = GetPlayRect();
    const RECT rc{LONG(r.left), LONG(r.top), LONG(r.right), LONG(r.bottom)};
    m_pWmf->Play(*dc, rc);
}

CTxParts* CTxWmfParts::Clone(int)
{
    return new CTxWmfParts(*this);
}

int CTxWmfParts::GetAttribute(int id, void*, std::intptr_t)
{
    // Answers 1 for the one known id without writing to the output, so the caller's buffer keeps
    // its contents.
    return id == kAttrFaces ? 1 : 0;
}

int CTxWmfParts::SetAttribute(int id, const void*, std::intptr_t)
{
    // The same id is accepted and its value ignored.
    return id == kAttrFaces ? 1 : 0;
}
