#include "CTxGroupParts.h"

#include "CTxEditSite.h"
#include "CTxFeedbackDC.h"
#include "CTxPage.h"
#include "CTxRectParts.h"
#include "PartAttributes.h"

#include "graphics/CArchive.h"
#include "platform/CDC.h"

#include <algorithm>
#include <iterator>
#include <vector>

QUORVI_IMPLEMENT_SERIAL(CTxGroupParts, CTxParts, CTxParts::kSchema)

CTxGroupParts::CTxGroupParts() = default;

CTxGroupParts::CTxGroupParts(const CTxGroupParts& other, int arg)
{
    for (CTxParts* member : other.m_members) {
        CTxParts* copy = member->Clone(arg);
        if (!copy)
            continue;
        copy->SetPage(nullptr);
        copy->SetParentGroup(this);
        m_members.push_back(copy);
    }
    m_bLock = other.m_bLock;
    m_pPage = other.m_pPage;
    UpdateDisplayPoints();
}

CTxGroupParts::~CTxGroupParts()
{
    ReleaseContents();
}

void CTxGroupParts::DeleteMembers()
{
    for (CTxParts* member : m_members)
        delete member;
    m_members.clear();
}

void CTxGroupParts::ReleaseContents()
{
    FreePoints();
    DeleteMembers();
}

void CTxGroupParts::AddMember(CTxParts* part)
{
    if (!part)
        return;
    part->SetParentGroup(this);
    part->SetPage(nullptr);
    m_members.push_back(part);
}

void CTxGroupParts::FlushMemberCaches()
{
    for (CTxParts* member : m_members) {
        member->GetRenderCache().Flush(member);
        if (auto* group = dynamic_cast<CTxGroupParts*>(member))
            group->FlushMemberCaches();
    }
}

// ---- Stored record -------------------------------------------------------------------------

void CTxGroupParts::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteObjectList(m_members);
        ar << DWORD(m_bLock);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    DeleteMembers();
    // Each member is taken as soon as it is read. A damaged list may hold null entries, a part
    // another page or group (or this one) has taken already, this group itself, or a group
    // still being read around this one (a cycle): all are dropped, so that every part keeps
    // one owner and the members form a tree.
    struct Reading {
        int& flag;
        explicit Reading(int& f) : flag(f) { flag = 1; }
        ~Reading() { flag = 0; }
    } reading(m_bReading);
    const DWORD n = ar.ReadCount();
    for (DWORD i = 0; i < n; ++i) {
        auto* member = static_cast<CTxParts*>(ar.ReadObject(RUNTIME_CLASS(CTxParts)));
        if (!member || member->GetParentGroup() || member->GetPage())
            continue;
        if (auto* group = dynamic_cast<CTxGroupParts*>(member); group && group->m_bReading)
            continue;
        AddMember(member);
    }
    if (schema != 0) {
        DWORD lock = 0;
        ar >> lock;
        m_bLock = int(lock);
    }
    UpdateDisplayPoints();
}

// ---- Geometry ------------------------------------------------------------------------------

void CTxGroupParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (m_bLock)
        return;
    if (site && !UsesShapeHandles(site))
        sx = sy = std::min(sx, sy);
    for (CTxParts* member : m_members)
        member->Scale(site, sx, sy, cx, cy);
    UpdateDisplayPoints();
}

bool CTxGroupParts::HandleScale(int handle, double dx, double dy, DPoint& fixed, double& sx,
                                double& sy)
{
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    return CTxRectParts::ComputeHandleScale(c, 0.0, handle, dx, dy, fixed, sx, sy);
}

void CTxGroupParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (m_bLock)
        return;
    DPoint f;
    double sx = 1.0, sy = 1.0;
    if (!HandleScale(handle, dx, dy, f, sx, sy))
        return;
    for (CTxParts* member : m_members)
        member->Scale(site, sx, sy, f.x, f.y);
    UpdateDisplayPoints();
}

void CTxGroupParts::Offset(double dx, double dy)
{
    if (m_bLock)
        return;
    for (CTxParts* member : m_members)
        member->Offset(dx, dy);
    UpdateDisplayPoints();
}

void CTxGroupParts::Rotate(double degrees, const DPoint* centre)
{
    if (m_bLock)
        return;
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    const DPoint about = centre ? *centre : DPoint{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    for (CTxParts* member : m_members)
        member->Rotate(degrees, &about);
    UpdateDisplayPoints();
}

void CTxGroupParts::SetAngle(double)
{ }
void CTxGroupParts::RestoreAspectRatio()
{ }
void CTxGroupParts::Flip(CTxEditSite*, int)
{ }

int CTxGroupParts::AddPoint(double, double)
{
    return GetPointCount();
}

int CTxGroupParts::RemoveLastPoint(int)
{
    return GetPointCount();
}

// ---- Handles and queries -------------------------------------------------------------------

int CTxGroupParts::UsesShapeHandles(CTxEditSite*)
{
    for (CTxParts* member : m_members)
        if (member->IsRotated())
            return 0;
    return 1;
}

int CTxGroupParts::GetHandleCount(CTxEditSite* site)
{
    return UsesShapeHandles(site) ? 8 : 4;
}

DPoint& CTxGroupParts::GetHandlePoint(DPoint& out, CTxEditSite* site, int index)
{
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    if (!UsesShapeHandles(site))
        index *= 2;
    out = HandleOnCorners(c, index);
    return out;
}

int CTxGroupParts::CanFlip()
{
    return 0;
}
int CTxGroupParts::CanRestoreAspectRatio()
{
    return 0;
}
int CTxGroupParts::IsNonRectangular()
{
    return 0;
}
double CTxGroupParts::GetAngle()
{
    return 0.0;
}
int CTxGroupParts::GetFlags()
{
    return 0;
}

int CTxGroupParts::CanRotate()
{
    for (CTxParts* member : m_members)
        if (!member->CanRotate())
            return 0;
    return 1;
}

int CTxGroupParts::IsRotated()
{
    for (CTxParts* member : m_members)
        if (member->IsRotated())
            return 1;
    return 0;
}

void CTxGroupParts::UpdateDisplayPoints()
{
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    m_points = {c[0], c[2]};
}

void CTxGroupParts::GetBoundingPolygon(DPoint* out, double margin)
{
    DRect all;
    bool first = true;
    for (CTxParts* member : m_members) {
        DPoint poly[4];
        member->GetBoundingPolygon(poly, margin);
        DRect box;
        GetPointsBounds(box, poly, 4);
        if (first) {
            all = box;
            first = false;
        } else {
            all.left = std::min(all.left, box.left);
            all.top = std::min(all.top, box.top);
            all.right = std::max(all.right, box.right);
            all.bottom = std::max(all.bottom, box.bottom);
        }
    }
    RectToPolygon(all.left, all.top, all.right, all.bottom, out);
}

CTxParts* CTxGroupParts::Clone(int arg)
{
    return new CTxGroupParts(*this, arg);
}

int CTxGroupParts::GetAttribute(int id, void* out, std::intptr_t extra)
{
    if (id != kAttrFaces || !out)
        return 0;
    auto* faces = static_cast<FaceNameList*>(out);
    for (CTxParts* member : m_members)
        CollectPartFaces(*member, *faces, extra);
    return 1;
}

int CTxGroupParts::SetAttribute(int id, const void* in, std::intptr_t extra)
{
    if (id != kAttrFaces && id != kAttrSecondFace)
        return 0;
    for (CTxParts* member : m_members)
        member->SetAttribute(id, in, extra);
    return 1;
}

// ---- Drawing and feedback ------------------------------------------------------------------

void CTxGroupParts::Draw(CDC* dc, CTxEditSite* site)
{
    for (CTxParts* member : m_members)
        member->Draw(dc, site);
}

int CTxGroupParts::DrawCreationOutline(CDC* dc, const DPoint*)
{
    if (!dc || m_members.empty())
        return 0;
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    DrawBoxOutline(dc, c);
    dc->MoveTo(int(c[3].x), int(c[3].y));
    dc->LineTo(int((c[0].x + c[1].x) / 2.0), int((c[0].y + c[1].y) / 2.0));
    dc->LineTo(int(c[2].x), int(c[2].y));
    return 1;
}

namespace {

DRect OutlineBoxOf(CTxFeedbackDC& fb, const DPoint* pts)
{
    DRect box;
    GetPointsBounds(box, pts, 2);
    DPoint corners[4];
    RectToPolygon(box.left, box.top, box.right, box.bottom, corners);
    fb.BoxOutline(corners);
    return box;
}

} // namespace

void CTxGroupParts::DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy)
{
    if (GetPointCount() < 2)
        return;
    DPoint f;
    double sx = 1.0, sy = 1.0;
    HandleScale(handle, dx, dy, f, sx, sy);
    DPoint copy[2] = {m_points[0], m_points[1]};
    for (DPoint& p : copy)
        p = DPoint{f.x + sx * (p.x - f.x), f.y + sy * (p.y - f.y)};
    CTxFeedbackDC fb(site);
    m_xorBox = OutlineBoxOf(fb, copy);
}

void CTxGroupParts::DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (GetPointCount() < 2)
        return;
    const double s = std::min(sx, sy);
    DPoint copy[2] = {m_points[0], m_points[1]};
    for (DPoint& p : copy)
        p = DPoint{cx + s * (p.x - cx), cy + s * (p.y - cy)};
    CTxFeedbackDC fb(site);
    m_xorBox = OutlineBoxOf(fb, copy);
}

void CTxGroupParts::DrawRotateFeedback(CTxEditSite* site, double degrees)
{
    if (GetPointCount() < 2)
        return;
    DPoint copy[2] = {m_points[0], m_points[1]};
    DRect box;
    GetPointsBounds(box, copy, 2);
    const DPoint c = box.Center();
    RotatePoints(PartDegreesToRadians(degrees), c.x, c.y, copy, 2);
    DPoint corners[4];
    DiagonalToRotatedPolygon(PartDegreesToRadians(degrees),
                             DRect{copy[0].x, copy[0].y, copy[1].x, copy[1].y}, corners, 1);
    CTxFeedbackDC fb(site);
    fb.BoxOutline(corners);
}

// ---- Grouping ------------------------------------------------------------------------------

CTxParts* CTxGroupParts::GroupSelection(CTxPage* page)
{
    if (!page)
        return nullptr;
    SetPage(page);
    std::list<CTxParts*>& parts = page->GetPartsList();
    // The part in front of the front-most selected part (head = front).
    CTxParts* inFront = nullptr;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (page->IsSelected(*it)) {
            inFront = it == parts.begin() ? nullptr : *std::prev(it);
            break;
        }
    }
    std::vector<CTxParts*> chosen;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (page->IsSelected(*it))
            chosen.push_back(*it);
    for (CTxParts* part : chosen) {
        page->RemoveParts(part, 0);
        AddMember(part);
    }
    UpdateDisplayPoints();
    return inFront;
}

void CTxGroupParts::Ungroup(CTxPage* page)
{
    if (!page)
        return;
    std::list<CTxParts*>& parts = page->GetPartsList();
    auto self = std::find(parts.begin(), parts.end(), static_cast<CTxParts*>(this));
    if (self == parts.end())
        return;
    // Each member, back-most first, goes directly behind the part in front of the group, that
    // is in front of the member inserted before it (head = front).
    auto pos = self;
    for (CTxParts* member : m_members) {
        member->SetParentGroup(nullptr);
        member->SetPage(page);
        pos = parts.insert(pos, member);
        page->Select(member, 0);
    }
    m_members.clear();
    page->RemoveParts(this, 1);
}
