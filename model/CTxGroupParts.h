// Several parts bound into one that moves, scales, rotates and draws as a unit. The group's
// points are derived: the top-left and bottom-right corners of the union of its members'
// bounding boxes, recomputed after every change.
//
// The member list owns the members; its head is the back-most member. Every member has this
// group as parent group and a null page link; members are in no page list.
//
// Stored form: the members as an object list, then a DWORD lock. The CTxParts record is not
// written for groups (their block effect is not stored). Reading drops a member entry that
// finds its part owned already, the group itself or a group that contains this one.
#pragma once

#include "CTxParts.h"

#include <list>

class CTxGroupParts : public CTxParts {
    QUORVI_DECLARE_SERIAL(CTxGroupParts)

public:
    CTxGroupParts();
    // Clones every member of other (head to tail) with arg; copies the lock and the page link.
    CTxGroupParts(const CTxGroupParts& other, int arg);
    CTxGroupParts(const CTxGroupParts&) = delete;
    ~CTxGroupParts() override;

    void Serialize(CArchive& ar) override;
    void ReleaseContents() override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Offset(double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void SetAngle(double degrees) override;
    void RestoreAspectRatio() override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int AddPoint(double x, double y) override;
    int RemoveLastPoint(int all) override;
    int GetHandleCount(CTxEditSite* site) override;
    DPoint& GetHandlePoint(DPoint& out, CTxEditSite* site, int index) override;
    int CanFlip() override;
    int CanRotate() override;
    int IsRotated() override;
    int CanRestoreAspectRatio() override;
    int IsNonRectangular() override;
    void DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy) override;
    void DrawRotateFeedback(CTxEditSite* site, double degrees) override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    int DrawCreationOutline(CDC* dc, const DPoint* rubberBand) override;
    int UsesShapeHandles(CTxEditSite* site) override;
    double GetAngle() override;
    int GetFlags() override;
    void UpdateDisplayPoints() override;
    void GetBoundingPolygon(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

    // Takes the selected parts of the page (back to front) into the group. Answers the
    // unselected part directly in front of the front-most selected part, or null when that part
    // was the page's front-most; the caller adds the group directly behind it.
    CTxParts* GroupSelection(CTxPage* page);
    // Puts the members back into the page in the group's place (selected) and removes and
    // destroys the group. Nothing when the group is not in the page.
    void Ungroup(CTxPage* page);

    // The members, back-most first.
    const std::list<CTxParts*>& GetMembers() const { return m_members; }
    // Appends a member (owned from now on).
    void AddMember(CTxParts* part);
    // Empties the render caches of the members (and of nested groups' members).
    void FlushMemberCaches();

private:
    void DeleteMembers();
    // The fixed corner and factors of a handle drag on the group's box.
    bool HandleScale(int handle, double dx, double dy, DPoint& fixed, double& sx, double& sy);

    std::list<CTxParts*> m_members;
    int m_bReading = 0; // while the member list is read from a stream
};
