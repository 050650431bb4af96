// Root of every graphic object of a card face (a "part").
//
// A part holds a list of double points in design units (1/10 mm, y down), the lock, the
// screen-only mark, its block effect, back-links to the group and the page that hold it, the box
// of the last drag feedback and its render cache. Everything else is reached through the virtual
// interface below, whose operations the page, the canvas tools, the view's commands and the
// property sheets call without knowing the part's class. The operations are declared in their
// fixed order (run-time class, destructor and Serialize come from CObject and this class).
//
// Display points: geometry is edited on the display points (the point array itself here; the
// turned copy in CTxRectParts), then CommitDisplayPoints(1) writes them back.
//
// Lock rule: Scale, DragHandle, Offset, Rotate and Flip of this class do nothing while the part
// is locked, and HitTestHandle answers 0.
//
// The site (CTxEditSite) may be null wherever an operation takes one.
#pragma once

#include "BlockEffectStyle.h"
#include "CTxOwnedList.h"

#include "graphics/CObject.h"
#include "graphics/Geometry.h"

#include <cstdint>
#include <vector>

class CArchive;
class CDC;
class CTxEditSite;
class CTxPage;
class QRegion;

class CTxParts : public CObject {
    QUORVI_DECLARE_SERIAL(CTxParts)

public:
    // Versionable schema of every part class: the newest stored form is 5.
    static constexpr UINT kSchema = VERSIONABLE_SCHEMA | 5u;

    CTxParts();
    // Copies the points, the lock, the screen-only mark, the page link, the last feedback box and
    // the block effect; the copy belongs to no group and starts with an empty render cache.
    CTxParts(const CTxParts& other);
    CTxParts& operator=(const CTxParts&) = delete;
    ~CTxParts() override;

    // ---- The part interface, in its fixed order ---------------------------------------------
    // (run-time class query and destructor above)
    void Serialize(CArchive& ar) override;
    virtual void ReleaseContents();
    virtual void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy);
    virtual void DragHandle(CTxEditSite* site, int handle, double dx, double dy);
    virtual void Offset(double dx, double dy);
    // Turns by degrees about the centre (null: the centre of the box of the points).
    virtual void Rotate(double degrees, const DPoint* centre);
    virtual void SetAngle(double degrees);
    virtual void RestoreAspectRatio();
    virtual void SetNaturalSize(const DPoint* limit, CTxEditSite* site);
    virtual void Flip(CTxEditSite* site, int horizontal);
    // Called by the select tool while a handle drag runs: key flags (4 Shift, 8 Ctrl), the handle
    // and the drag offset (both may be changed), the point where the drag started.
    virtual int OnHandleDragKeys(CTxEditSite* site, UINT keyFlags, int& handle, DPoint& delta,
                                 const DPoint& start);
    // Creation clicks: answers the new point count.
    virtual int AddPoint(double x, double y);
    virtual int RemoveLastPoint(int all);
    virtual void CycleVariant();
    virtual int BeginInPlaceEdit(CTxPage* page, CTxEditSite* site);
    virtual void SetInPlaceFocus();
    virtual void EndInPlaceEdit(CTxPage* page);
    virtual void CancelInPlaceEdit(CTxPage* page);
    virtual void MoveInPlaceEditor();
    virtual int GetHandleCount(CTxEditSite* site);
    virtual DPoint& GetHandlePoint(DPoint& out, CTxEditSite* site, int index);
    // The last handle is tested first; stores the index found and answers 1.
    virtual int HitTestHandle(double x, double y, int& index, CTxEditSite* site);
    // contained != 0: the part must lie inside rect; else it must touch it.
    virtual int IsInRect(const DRect& rect, CTxEditSite* site, int contained);
    virtual int HitTest(double x, double y, CTxEditSite* site);
    virtual DPoint& GetOppositeHandle(DPoint& out, CTxEditSite* site, int index);
    virtual int AddsPointsWhileDrawing();
    virtual int IsLine();
    virtual int CanFlip();
    virtual int IsPointShape();
    virtual int CanRotate();
    virtual int IsRotated();
    virtual int NeedsCreationClick();
    virtual int EditAfterCreate();
    // A part that answers 1 is dropped from its page after loading.
    virtual int IsEmpty();
    virtual int CanRestoreAspectRatio();
    virtual int SelectAfterCreate();
    virtual int HasRoundingHandle();
    virtual int IsNonRectangular();
    virtual void Invalidate(CTxEditSite* site, int erase);
    virtual void DrawHandles(CDC* dc, CTxEditSite* site);
    virtual void DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy);
    virtual void DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy);
    virtual void DrawRotateFeedback(CTxEditSite* site, double degrees);
    virtual void Draw(CDC* dc, CTxEditSite* site);
    virtual int DrawCreationOutline(CDC* dc, const DPoint* rubberBand);
    virtual int UsesShapeHandles(CTxEditSite* site);
    virtual double GetAngle();
    virtual int GetFlags();
    // Scales point-count entries of pts about (cx, cy); pts may be any array (feedback copies).
    virtual void ScalePoints(double cx, double cy, DPoint* pts, double sx, double sy);
    virtual DPoint* GetDisplayPoints();
    virtual void UpdateDisplayPoints();
    virtual void CommitDisplayPoints(int rebuild);
    // Four corners: top-left, top-right, bottom-right, bottom-left.
    virtual void GetBoundingPolygon(DPoint* out, double margin);
    // device != 0: in device coordinates through the site. Answers nonzero when made.
    virtual int CreateRegion(QRegion& region, CTxEditSite* site, int device);
    virtual void GetOutlineBounds(DPoint* out, double margin);
    // A new part of the same class; arg is 1 from the undo snapshot, 0 elsewhere.
    virtual CTxParts* Clone(int arg);
    virtual void AbortCreationStep();
    virtual int GetAttribute(int id, void* out, std::intptr_t extra);
    virtual int SetAttribute(int id, const void* in, std::intptr_t extra);

    // ---- Plain members ----------------------------------------------------------------------
    int GetPointCount() const { return int(m_points.size()); }
    // The point array; null when there are no points.
    DPoint* GetPoints() { return m_points.empty() ? nullptr : m_points.data(); }
    const DPoint* GetPoints() const { return m_points.empty() ? nullptr : m_points.data(); }
    DRect GetPointsBox() const;

    int IsLocked() const { return m_bLock; }
    void SetLock(int lock) { m_bLock = lock; }
    int GetScreenOnlyMark() const { return m_nScreenOnly; }
    void SetScreenOnlyMark(int mark) { m_nScreenOnly = mark; }
    const BlockEffectStyle& GetBlockEffect() const { return m_blockEffect; }
    void SetBlockEffect(const BlockEffectStyle& effect) { m_blockEffect = effect; }

    // The group this part is a member of (a CTxGroupParts), null on a page.
    CTxParts* GetParentGroup() const { return m_pParentGroup; }
    void SetParentGroup(CTxParts* group) { m_pParentGroup = group; }
    // The last group up the parent links; null when the part is in no group.
    CTxParts* GetOutermostGroup() const;
    // The page of the outermost group when in a group, else the part's own page link.
    CTxPage* GetPage() const;
    CTxPage* SetPage(CTxPage* page)
    {
        m_pPage = page;
        return page;
    }

    const DRect& GetLastFeedbackBox() const { return m_xorBox; }
    void SetLastFeedbackBox(const DRect& box) { m_xorBox = box; }
    CTxOwnedList& GetRenderCache() { return m_renderCache; }

    // Whether the site says shape handles for this part (null site: no).
    static int SiteUsesShapeHandles(CTxEditSite* site, CTxParts* part);
    // The handle point of index on a box given by its four corners: 0 top-left, clockwise, odd
    // indices at edge midpoints; any other index gives corner 0.
    static DPoint HandleOnCorners(const DPoint* corners, int index);

protected:
    // Frees the point array of this class only (what the destructor and reading use).
    void FreePoints() { m_points.clear(); }
    // Invalidation of the shaped parts: the outline bounds grown by 1.5 handle widths (the
    // corners of their box when the site does not use shape handles for the part), converted to
    // device units and invalidated as a region. Only when the site has a window.
    void InvalidateOutlineBounds(CTxEditSite* site, int erase);

    std::vector<DPoint> m_points;
    int m_bLock = 0;
    int m_nScreenOnly = 0;
    BlockEffectStyle m_blockEffect;
    CTxParts* m_pParentGroup = nullptr;
    CTxPage* m_pPage = nullptr;
    DRect m_xorBox;
    CTxOwnedList m_renderCache;
};

// Degrees to radians as the parts convert them.
inline double PartDegreesToRadians(double degrees)
{
    return degrees * 3.141592653589793 * 0.005555555555555556;
}
