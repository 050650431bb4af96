// The canvas view's edit commands on the selection: select all and none, delete, stacking
// order, flips and turns, centring, equal spacing, alignment to a point or a part, lock, groups,
// the aspect ratio, guides and grid, and their enable rules.
//
// Every command that changes parts takes an undo snapshot of the current page first and marks
// the document modified; every command does nothing in sheet mode or without a current page.
#include "CQuorvi3View.h"

#include "CAlignDialog.h"
#include "CCanvasToolManager.h"
#include "CGridDialog.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CViewCanvasSite.h"

#include "model/CTxGroupParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "res/CommandIds.h"

#include <QDialog>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <vector>

namespace {

// The function-local static is created on first use and shared by all views. It starts empty, and
// the returned reference lets SetDialogRunner replace it in place.
std::function<int(QDialog&)>& DialogRunner()
{
    static std::function<int(QDialog&)> runner;
    return runner;
}

// The box of a part's bounding polygon (margin 0).
DRect PolygonBox(CTxParts* part)
{
    // For a turned part this box encloses the slanted polygon, so centring, spacing and alignment
    // work on the outer extent as it lies on the label, not on the part's unturned width and
    // height.
    DPoint poly[4];
    part->GetBoundingPolygon(poly, 0.0);
    // Seeded from the first corner, not from zeros, which would stretch the box to the origin for
    // a part that lies away from it.
    DRect box{poly[0].x, poly[0].y, poly[0].x, poly[0].y};
    for (const DPoint& p : poly) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

// The reference coordinate of a box for an alignment choice (0 low edge, 1 centre, 2 high edge).
double Reference(int choice, double low, double high)
{
    // A value other than 0 or 1 gives the high edge, so the callers handle 3 (leave this axis
    // alone) before they call. A box from 10 to 30 gives 10, 20 and 30 for choices 0, 1 and 2.
    return choice == 0 ? low : choice == 1 ? (low + high) / 2 : high;
}

// The selection from the least recently selected part to the most recent.
std::vector<CTxParts*> OldestFirst(const CTxPage* page)
{
    const auto& sel = page->GetSelection();
    return std::vector<CTxParts*>(sel.rbegin(), sel.rend());
}

// The selected parts in stacking order, front first.
std::vector<CTxParts*> SelectedFrontToBack(CTxPage* page)
{
    // Walks the page's list because the selection is kept in picking order, not stacking order.
    // The result is a copy, so callers can relink the page's list while they loop over it.
    std::vector<CTxParts*> selected;
    for (CTxParts* part : page->GetPartsList())
        if (page->IsSelected(part))
            selected.push_back(part);
    return selected;
}

} // namespace

// Replaces the runner for all views at once. An empty function restores the normal path in
// RunDialog.
void CQuorvi3View::SetDialogRunner(std::function<int(QDialog&)> runner)
{
    DialogRunner() = std::move(runner);
}

int CQuorvi3View::RunDialog(QDialog& dialog)
{
    // An installed runner takes the dialog's place completely, and its result is treated as the
    // user's answer. Without one the application object runs the dialog, and plain exec() is the
    // fallback when there is no application object.
    if (DialogRunner())
        return DialogRunner()(dialog);
    if (CQuorvi3App* app = QuorviApp())
        return app->ExecModal(dialog);
    return dialog.exec();
}

// ---- Selection queries ----------------------------------------------------------------------

int CQuorvi3View::HasSelection(int n) const
{
    // A negative n asks for exactly one selected part; otherwise the question is whether more than
    // n are selected. With two parts selected, n = -1 gives 0, n = 1 gives 1 and n = 2 gives 0.
    if (m_bSheetMode || !m_pCurrentPage)
        return 0;
    const int count = m_pCurrentPage->GetSelectedCount();
    return n < 0 ? (count == 1 ? 1 : 0) : (count > n ? 1 : 0);
}

int CQuorvi3View::IsAllSelected() const
{
    // Compares counts, so a page without parts answers 1 (0 equals 0). Select all and the stacking
    // commands both stay disabled there.
    return !m_bSheetMode && m_pCurrentPage &&
            m_pCurrentPage->GetSelectedCount() == m_pCurrentPage->GetPartsCount()
        ? 1
        : 0;
}

int CQuorvi3View::IsAnySelectedLocked() const
{
    // Sheet mode is not tested here, because the delete rule in UpdateArrangeCommand uses the
    // answer in sheet mode too.
    if (!m_pCurrentPage)
        return 0;
    for (CTxParts* part : m_pCurrentPage->GetSelection())
        if (part->IsLocked())
            return 1;
    return 0;
}

int CQuorvi3View::CanRotateSelection() const
{
    // No page or an empty selection counts as rotatable, so callers must check the number of
    // selected parts themselves.
    if (!m_pCurrentPage)
        return 1;
    for (CTxParts* part : m_pCurrentPage->GetSelection())
        if (!part->CanRotate())
            return 0;
    return 1;
}

void CQuorvi3View::SetModified()
{
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
}

// ---- Selection --------------------------------------------------------------------------------

void CQuorvi3View::SelectAll()
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    // The list runs front first, so the reverse walk picks the front part last and makes it the
    // most recent selection. Commands that take the selection's first entry then act on that part.
    const auto& parts = m_pCurrentPage->GetPartsList();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        m_pCurrentPage->Select(*it, 0);
    RefreshSelection();
    RepaintAll();
}

void CQuorvi3View::SelectNone()
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    m_pCurrentPage->Deselect(nullptr);
    RefreshSelection();
    RepaintAll();
}

// ---- Stacking order ---------------------------------------------------------------------------

void CQuorvi3View::BringToFront()
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    m_pSite->SaveUndo();
    auto& list = m_pCurrentPage->GetPartsList();
    const std::vector<CTxParts*> selected = SelectedFrontToBack(m_pCurrentPage);
    // Back to front, each to the head: they end in front in their old order.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        // With A B C D from the front and B and D selected, D moves first (D A B C), then B (B D A
        // C). Going the other way would leave D in front of B.
        list.remove(*it);
        list.push_front(*it);
    }
    SetModified();
    RepaintAll();
}

void CQuorvi3View::SendToBack()
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    m_pSite->SaveUndo();
    auto& list = m_pCurrentPage->GetPartsList();
    const std::vector<CTxParts*> selected = SelectedFrontToBack(m_pCurrentPage);
    // Front to back, each to the tail, keeps the parts' old order. With A B C D and A and C
    // selected the list becomes B C D A, then B D A C.
    for (CTxParts* part : selected) {
        list.remove(part);
        list.push_back(part);
    }
    SetModified();
    RepaintAll();
}

void CQuorvi3View::BringForward()
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    m_pSite->SaveUndo();
    auto& list = m_pCurrentPage->GetPartsList();
    const std::vector<CTxParts*> selected = SelectedFrontToBack(m_pCurrentPage);
    // Front to back: each goes before its front neighbour (which may itself be selected).
    for (CTxParts* part : selected) {
        // The order matters for neighbours. With A B C D and C and D selected, C passes B (A C B
        // D), then D passes B (A C D B), so the pair advances together. Starting with D would swap
        // the two and then swap them back.
        auto it = std::find(list.begin(), list.end(), part);
        // A part at the head has nothing to pass, and std::prev must not be taken from begin().
        if (it == list.begin())
            continue;
        auto before = std::prev(it);
        // Splice relinks the existing node, so no element is copied and the iterators stay valid.
        list.splice(before, list, it);
    }
    SetModified();
    RepaintAll();
}

void CQuorvi3View::SendBackward()
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    m_pSite->SaveUndo();
    auto& list = m_pCurrentPage->GetPartsList();
    const std::vector<CTxParts*> selected = SelectedFrontToBack(m_pCurrentPage);
    // Back to front here, the mirror of BringForward. With A B C D and A and B selected, B passes
    // C (A C B D), then A passes C (C A B D). Front to back would swap A and B twice and move
    // neither.
    for (auto s = selected.rbegin(); s != selected.rend(); ++s) {
        auto it = std::find(list.begin(), list.end(), *s);
        auto after = std::next(it);
        // The last part has nothing behind it, and stepping past end() to find the insertion place
        // would be undefined.
        if (after == list.end())
            continue;
        // Splice inserts before the given position, so the place after the neighbour is needed to
        // land just behind it. That place may be end(), which is a valid target.
        list.splice(std::next(after), list, it);
    }
    SetModified();
    RepaintAll();
}

// ---- Flips and turns --------------------------------------------------------------------------

void CQuorvi3View::FlipSelection(int horizontal)
{
    if (m_bSheetMode || !m_pCurrentPage || m_pCurrentPage->GetSelectedCount() == 0)
        return;
    // Acts on the most recently selected part alone. The menu rule offers the flips for exactly
    // one unlocked part, so this is normally the whole selection.
    CTxParts* part = m_pCurrentPage->GetSelection().front();
    if (!part->CanFlip())
        return;
    m_pSite->SaveUndo();
    part->Flip(m_pSite.get(), horizontal);
    SetModified();
    RepaintAll();
}

void CQuorvi3View::RotateSelection90(double degrees)
{
    // Runs in tool mode 0 or in mode 3, the one that the free rotation command sets. The angle is
    // signed: OnArrangeCommand passes -90 for a right turn and 90 for a left turn.
    const int mode = m_pTools->GetMode();
    if (m_bSheetMode || !m_pCurrentPage || (mode != 0 && mode != 3))
        return;
    m_pSite->SaveUndo();
    // Each part gets its own Rotate call, so several selected parts are not turned as one block by
    // this loop.
    for (CTxParts* part : m_pCurrentPage->GetSelection())
        part->Rotate(degrees, nullptr);
    SetModified();
    RepaintAll();
}

void CQuorvi3View::ResetRotation()
{
    const int mode = m_pTools->GetMode();
    if (m_bSheetMode || !m_pCurrentPage || (mode != 0 && mode != 3))
        return;
    m_pSite->SaveUndo();
    // Locked parts keep their angle, and parts already at 0 are not touched.
    for (CTxParts* part : m_pCurrentPage->GetSelection())
        if (part->GetAngle() != 0.0 && !part->IsLocked())
            part->SetAngle(0.0);
    SetModified();
    RepaintAll();
}

// ---- Centring, spacing and alignment ----------------------------------------------------------

void CQuorvi3View::CenterSelection(int horizontal)
{
    if (m_bSheetMode || !m_pCurrentPage || !m_pDoc)
        return;
    const DRect label = m_pDoc->GetCurrentLabelRect(this);
    // The target is the middle of the current label. Each part is centred by itself along one
    // axis, so the distances between the selected parts on that axis are not kept. On a label from
    // 0 to 100 a box from 10 to 30 has its centre at 20 and moves by 30.
    const double cx = (label.left + label.right) / 2;
    const double cy = (label.top + label.bottom) / 2;
    // The snapshot must come before the first Offset, and whether anything will move is known only
    // after the loop.
    m_pSite->SaveUndo();
    int moved = 0;
    for (CTxParts* part : m_pCurrentPage->GetSelection()) {
        if (part->IsLocked())
            continue;
        const DRect box = PolygonBox(part);
        const double dx = horizontal ? cx - (box.left + box.right) / 2 : 0.0;
        const double dy = horizontal ? 0.0 : cy - (box.top + box.bottom) / 2;
        // A part already on the centre line does not count as moved, so repeating the command does
        // not mark the document modified.
        if (dx == 0.0 && dy == 0.0)
            continue;
        part->Offset(dx, dy);
        moved = 1;
    }
    if (moved)
        SetModified();
    RepaintAll();
}

void CQuorvi3View::SpaceSelection(int horizontal)
{
    // Two parts are the least that keep the divisor n - 1 below from being zero. The menu rule
    // asks for three.
    if (m_bSheetMode || !m_pCurrentPage || m_pCurrentPage->GetSelectedCount() < 2)
        return;
    m_pSite->SaveUndo();
    struct Item {
        CTxParts* part;
        double low, high;
    };
    std::vector<Item> sorted;
    double uLow = 0, uHigh = 0, sum = 0;
    bool first = true;
    // Collects the total span and the sum of the part sizes, and sorts by centre while inserting.
    // On equal centres the search passes the earlier entry, so the part picked first stays first.
    for (CTxParts* part : OldestFirst(m_pCurrentPage)) {
        const DRect box = PolygonBox(part);
        const double low = horizontal ? box.left : box.top;
        const double high = horizontal ? box.right : box.bottom;
        uLow = first ? low : std::min(uLow, low);
        uHigh = first ? high : std::max(uHigh, high);
        first = false;
        sum += high - low;
        const double centre = (low + high) / 2;
        auto at = std::find_if(sorted.begin(), sorted.end(),
                               [&](const Item& i) { return (i.low + i.high) / 2 > centre; });
        sorted.insert(at, Item{part, low, high});
    }
    const int n = int(sorted.size());
    // The space left after the part sizes is shared by the n - 1 gaps. Parts at 0-10, 20-40 and
    // 90-100 span 100 and take up 40, so each gap is 30 and the parts start at 0, 40 and 90. When
    // the sizes add up to more than the span the gap is negative and the parts overlap evenly
    // within it.
    const double gap = (uHigh - uLow - sum) / (n - 1);
    double pos = uLow, running = 0;
    int i = 1;
    for (const Item& item : sorted) {
        const double d = pos - item.low;
        // A locked part stays where it is, but its size still counts below, so the others get the
        // same places as if it had taken its slot.
        if (d != 0.0 && !item.part->IsLocked())
            item.part->Offset(horizontal ? d : 0.0, horizontal ? 0.0 : d);
        running += item.high - item.low;
        // The next start is the low end of the span plus the sizes placed so far plus i gaps. In
        // the example above the third part gets 0 + 30 + 2 * 30 = 90.
        pos = uLow + running + i * gap;
        ++i;
    }
    SetModified();
    RepaintAll();
}

void CQuorvi3View::AlignPosition(int block)
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    // This method moves no part. It stores the choices and arms a click mode; AlignToPoint and
    // AlignToPart later do the moving with the stored choices.
    CAlignDialog dlg(this);
    dlg.m_nHorz = m_nHorzAlign;
    dlg.m_nVert = m_nVertAlign;
    dlg.m_strTitle = block ? QStringLiteral("ブロック合わせ") : QStringLiteral("位置合わせ");
    // Called after the choices and the title are set, so that the dialog can start from them.
    dlg.OnInitDialog();
    // On cancel the earlier choices, the click mode and the current tool all stay as they were.
    if (RunDialog(dlg) != IDOK)
        return;
    m_nHorzAlign = dlg.m_nHorz;
    m_nVertAlign = dlg.m_nVert;
    // The mode stays set until AlignToPoint or AlignToPart finishes and puts it back to 0.
    m_nClickMode = block ? 4 : 3;
    m_pTools->SetToolMode(2, m_pCurrentPage, nullptr);
}

void CQuorvi3View::AlignToPoint(double x, double y)
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    m_pSite->SaveUndo();
    int moved = 0;
    for (CTxParts* part : m_pCurrentPage->GetSelection()) {
        if (part->IsLocked())
            continue;
        const DRect box = PolygonBox(part);
        // Choice 3 leaves this axis alone; the others bring the chosen edge or centre of the part
        // to the point. With x = 100 and a box from 20 to 60, choice 0 moves it by 80, choice 1 by
        // 60 and choice 2 by 40.
        const double dx =
            m_nHorzAlign == 3 ? 0.0 : x - Reference(m_nHorzAlign, box.left, box.right);
        const double dy =
            m_nVertAlign == 3 ? 0.0 : y - Reference(m_nVertAlign, box.top, box.bottom);
        if (dx == 0.0 && dy == 0.0)
            continue;
        part->Offset(dx, dy);
        moved = 1;
    }
    if (moved)
        SetModified();
    // Reset even when nothing moved, so one click completes the alignment.
    m_nClickMode = 0;
    RepaintAll();
}

int CQuorvi3View::AlignToPart(double x, double y)
{
    if (m_bSheetMode || !m_pCurrentPage)
        return 0;
    // The reference is a selected part under the point. The search follows the selection order, so
    // where selected parts overlap the most recent pick wins, not the one in front.
    CTxParts* ref = nullptr;
    for (CTxParts* part : m_pCurrentPage->GetSelection())
        if (part->HitTest(x, y, m_pSite.get())) {
            ref = part;
            break;
        }
    // A miss returns 0 before the undo snapshot and leaves the click mode set, so the alignment is
    // still pending.
    if (!ref)
        return 0;
    DPoint point;
    int handle = -1;
    // A locked part answers no handle: its box gives the reference then.
    if (ref->HitTestHandle(x, y, handle, m_pSite.get())) {
        // The handle's own position becomes the target on both axes, whatever the choices say. The
        // choices still decide which edge or centre of the other parts is brought to it.
        ref->GetHandlePoint(point, m_pSite.get(), handle);
    } else {
        const DRect box = PolygonBox(ref);
        // Without a handle, like meets like: choice 0 lines up left edges with the reference's
        // left edge, choice 2 right edges with its right edge. For choice 3 the clicked x is a
        // mere filler, because the loop below does not move that axis.
        point.x = m_nHorzAlign == 3 ? x : Reference(m_nHorzAlign, box.left, box.right);
        point.y = m_nVertAlign == 3 ? y : Reference(m_nVertAlign, box.top, box.bottom);
    }
    m_pSite->SaveUndo();
    int moved = 0;
    for (CTxParts* part : m_pCurrentPage->GetSelection()) {
        // The reference stays in place, as the target point was taken from it before the loop.
        if (part == ref || part->IsLocked())
            continue;
        const DRect box = PolygonBox(part);
        const double dx =
            m_nHorzAlign == 3 ? 0.0 : point.x - Reference(m_nHorzAlign, box.left, box.right);
        const double dy =
            m_nVertAlign == 3 ? 0.0 : point.y - Reference(m_nVertAlign, box.top, box.bottom);
        if (dx == 0.0 && dy == 0.0)
            continue;
        part->Offset(dx, dy);
        moved = 1;
    }
    if (moved)
        SetModified();
    m_nClickMode = 0;
    RepaintAll();
    return 1;
}

// ---- Lock, groups, aspect ratio -------------------------------------------------------------

void CQuorvi3View::LockSelection(int lock)
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    m_pSite->SaveUndo();
    int changed = 0;
    // Both sides are reduced to true or false before comparing, so any nonzero value counts as
    // locked. Parts already in the wanted state are skipped and do not mark the document modified.
    for (CTxParts* part : m_pCurrentPage->GetSelection())
        if ((part->IsLocked() != 0) != (lock != 0)) {
            part->SetLock(lock ? 1 : 0);
            changed = 1;
        }
    if (changed)
        SetModified();
    RepaintAll();
}

void CQuorvi3View::GroupSelection()
{
    if (m_bSheetMode || !m_pCurrentPage || m_pCurrentPage->GetSelectedCount() < 2)
        return;
    m_pSite->SaveUndo();
    auto* group = new CTxGroupParts;
    try {
        // Returns the part that the new group must lie directly behind, or null when the group can
        // stay at the front.
        CTxParts* inFront = group->GroupSelection(m_pCurrentPage);
        m_pCurrentPage->AddParts(group); // at the front, with this page
        auto& list = m_pCurrentPage->GetPartsList();
        if (inFront) {
            // AddParts has put the group at the head, so it is taken out and inserted again after
            // inFront: G X Y with X as inFront becomes X G Y. Should inFront not be in the list,
            // the group goes to the back.
            list.remove(group);
            auto it = std::find(list.begin(), list.end(), inFront);
            list.insert(it == list.end() ? list.end() : std::next(it), group);
        }
        m_pCurrentPage->Select(group, 0);
    } catch (const std::exception&) {
        // The members go back to the page before the group goes, so that nothing is lost.
        auto& parts = m_pCurrentPage->GetPartsList();
        // The exception may come before or after AddParts, so the list is searched first to keep
        // the group from being entered twice. It has to be on the page before Ungroup gives its
        // members back.
        if (std::find(parts.begin(), parts.end(), group) == parts.end())
            m_pCurrentPage->AddParts(group);
        group->Ungroup(m_pCurrentPage);
        ShowMessageBox(QStringLiteral("グループ化できませんでした。"), MB_OK, 42041);
    }
    // Reached after success and after a caught failure alike, since the page's list and the
    // selection may have changed in both cases.
    RefreshSelection();
    SetModified();
    RepaintAll();
}

void CQuorvi3View::Ungroup()
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    m_pSite->SaveUndo();
    // The groups are gathered first because Deselect changes the very selection that this loop
    // walks. Locked groups and parts that are not groups are passed over.
    std::vector<CTxGroupParts*> groups;
    for (CTxParts* part : m_pCurrentPage->GetSelection())
        if (auto* group = dynamic_cast<CTxGroupParts*>(part); group && !group->IsLocked())
            groups.push_back(group);
    for (CTxGroupParts* group : groups) {
        // Deselected before it is taken apart, so that the selection does not keep a pointer to a
        // dissolved group.
        m_pCurrentPage->Deselect(group);
        group->Ungroup(m_pCurrentPage);
    }
    RefreshSelection();
    SetModified();
    RepaintAll();
}

void CQuorvi3View::RestoreAspectRatio()
{
    if (m_bSheetMode || !m_pCurrentPage)
        return;
    m_pSite->SaveUndo();
    int changed = 0;
    // Tested part by part, so in a mixed selection the suitable parts are restored and the rest
    // left alone. The menu rule is stricter and wants every selected part to qualify.
    for (CTxParts* part : m_pCurrentPage->GetSelection())
        if (!part->IsLocked() && part->CanRestoreAspectRatio()) {
            part->RestoreAspectRatio();
            changed = 1;
        }
    if (changed)
        SetModified();
    RepaintAll();
}

// ---- Guides and grid ----------------------------------------------------------------------------

void CQuorvi3View::AddGuides()
{
    if (!m_pDoc)
        return;
    // The two new guides cross at the middle of the current label. A horizontal guide is stored as
    // a y value, a vertical one as an x value: a label from 0 to 50 in height puts the horizontal
    // guide at 25.
    const DRect label = m_pDoc->GetCurrentLabelRect(this);
    m_HorzGuides.push_back((label.top + label.bottom) / 2);
    m_VertGuides.push_back((label.left + label.right) / 2);
    SaveGuides();
    RepaintAll();
}

void CQuorvi3View::ClearGuides()
{
    m_HorzGuides.clear();
    m_VertGuides.clear();
    SaveGuides();
    RepaintAll();
}

void CQuorvi3View::ToggleGuideSnap()
{
    // Only the snapping changes, not what is drawn, so no repaint follows. ToggleGridSnap works
    // the same way, while ToggleGrid repaints because it shows or hides the grid.
    m_bGuideUse = !m_bGuideUse;
    CProfile::WriteProfileInt(QStringLiteral("Config"), "GuidelineUse", m_bGuideUse);
}

void CQuorvi3View::ToggleGrid()
{
    m_bGridUse = !m_bGridUse;
    CProfile::WriteProfileInt(QStringLiteral("Config"), "GridUse", m_bGridUse);
    RepaintAll();
}

void CQuorvi3View::ToggleGridSnap()
{
    m_bGridFit = !m_bGridFit;
    CProfile::WriteProfileInt(QStringLiteral("Config"), "GridFit", m_bGridFit);
}

void CQuorvi3View::GridSettings()
{
    CGridDialog dlg(this);
    // The view keeps the pitch at ten times the dialog's number: a stored 50 is shown as 5, and an
    // entered 7 is stored as 70.
    dlg.m_nPitch = m_nGridPitch / 10;
    dlg.OnInitDialog();
    if (RunDialog(dlg) != IDOK)
        return;
    // Confirming the same pitch writes nothing to the profile and causes no repaint.
    if (dlg.m_nPitch * 10 == m_nGridPitch)
        return;
    m_nGridPitch = dlg.m_nPitch * 10;
    CProfile::WriteProfileInt(QStringLiteral("Config"), "GridPitch", m_nGridPitch);
    if (m_bGridUse)
        RepaintAll();
}

// ---- Copies of the design to a row or a column ------------------------------------------------

namespace {

// Row and column of a label on the first block of the side's layout.
void LabelRowColumn(const CQuorvi3Doc& doc, int front, int label, int& row, int& column)
{
    const CPaperLayout& layout = front ? doc.GetPaper().m_Front : doc.GetPaper().m_Back;
    // Labels are numbered along the rows, so with 4 columns label 6 is in row 1, column 2, both
    // counted from 0. A layout without blocks or columns gives row 0 and column 0, which avoids a
    // division by zero.
    const int columns = layout.m_Blocks.empty() ? 0 : int(layout.m_Blocks[0].m_HorzPos.size());
    row = columns > 0 ? label / columns : 0;
    column = columns > 0 ? label % columns : 0;
}

} // namespace

int CQuorvi3View::CopyDesignToRow()
{
    if (!m_pDoc || !m_pCurrentPage)
        return 0;
    int row = 0, column = 0;
    LabelRowColumn(*m_pDoc, m_bFront, m_nCurrentLabel, row, column);
    // The second argument tells the two copy commands apart: 1 here, 2 in CopyDesignToColumn. Mind
    // the order of the position arguments, column before row.
    m_pDoc->CopyPageToLabels(m_pCurrentPage, 1, column, row, nullptr);
    RepaintAll();
    return 1;
}

int CQuorvi3View::CopyDesignToColumn()
{
    if (!m_pDoc || !m_pCurrentPage)
        return 0;
    int row = 0, column = 0;
    LabelRowColumn(*m_pDoc, m_bFront, m_nCurrentLabel, row, column);
    m_pDoc->CopyPageToLabels(m_pCurrentPage, 2, column, row, nullptr);
    RepaintAll();
    return 1;
}

// ---- Command routing --------------------------------------------------------------------------

bool CQuorvi3View::OnArrangeCommand(UINT id)
{
    // The enable rules are not consulted here, so a command can arrive while its menu item would
    // be disabled; the checks at the start of the handlers cover that.
    switch (id) {
    case ID_EDIT_SELECTALL: SelectAll(); break;
    case ID_EDIT_SELECTNONE: SelectNone(); break;
    case ID_EDIT_DELETE: DeleteSelection(); break;
    case ID_ARRANGE_TO_FRONT: BringToFront(); break;
    case ID_ARRANGE_FORWARD: BringForward(); break;
    case ID_ARRANGE_BACKWARD: SendBackward(); break;
    case ID_ARRANGE_TO_BACK: SendToBack(); break;
    case ID_ARRANGE_FLIP_HORZ: FlipSelection(1); break;
    case ID_ARRANGE_FLIP_VERT: FlipSelection(0); break;
    case ID_ARRANGE_ROTATE_RIGHT: RotateSelection90(-90.0); break;
    case ID_ARRANGE_ROTATE_LEFT: RotateSelection90(90.0); break;
    // Switches the tool to mode 3 and turns nothing yet, so no undo snapshot is taken at this
    // point.
    case ID_ARRANGE_ROTATE_FREE:
        if (!m_bSheetMode)
            m_pTools->SetToolMode(3, m_pCurrentPage, nullptr);
        break;
    case ID_ARRANGE_ROTATE_RESET: ResetRotation(); break;
    case ID_ARRANGE_CENTER_HORZ: CenterSelection(1); break;
    case ID_ARRANGE_CENTER_VERT: CenterSelection(0); break;
    case ID_ARRANGE_SPACE_HORZ: SpaceSelection(1); break;
    case ID_ARRANGE_SPACE_VERT: SpaceSelection(0); break;
    case ID_ARRANGE_ALIGN: AlignPosition(0); break;
    case ID_ARRANGE_BLOCK_ALIGN: AlignPosition(1); break;
    case ID_ARRANGE_LOCK: LockSelection(1); break;
    case ID_ARRANGE_UNLOCK: LockSelection(0); break;
    case ID_ARRANGE_GROUP: GroupSelection(); break;
    case ID_ARRANGE_UNGROUP: Ungroup(); break;
    case ID_ARRANGE_RESTORE_ASPECT: RestoreAspectRatio(); break;
    case ID_GUIDE_ADD: AddGuides(); break;
    case ID_GUIDE_REMOVE_ALL: ClearGuides(); break;
    case ID_GUIDE_SNAP: ToggleGuideSnap(); break;
    case ID_GRID_SHOW: ToggleGrid(); break;
    case ID_GRID_SNAP: ToggleGridSnap(); break;
    case ID_GRID_SETTINGS: GridSettings(); break;
    case ID_PROPERTIES: OnProperties(); break;
    default: return false;
    }
    // Sent for each recognised id, even when the handler returned early. An unknown id returns
    // false without the signal, so the caller can tell that it was not handled here.
    emit ViewStateChanged();
    return true;
}

bool CQuorvi3View::UpdateArrangeCommand(UINT id, bool* enabled, bool* checked) const
{
    const bool label = !m_bSheetMode && m_pCurrentPage;
    // The count is 0 in sheet mode and without a page. The rules below rely on this: testing n
    // first keeps them from reaching a null page or the front of an empty selection.
    const int n = label ? m_pCurrentPage->GetSelectedCount() : 0;
    const bool locked = IsAnySelectedLocked();
    const int mode = m_pTools->GetMode();
    // Needs a current page and answers true for an empty selection, so its rule tests n >= 1
    // before calling it.
    auto every = [&](auto pred) {
        for (CTxParts* part : m_pCurrentPage->GetSelection())
            if (!pred(part))
                return false;
        return true;
    };
    auto some = [&](auto pred) {
        for (CTxParts* part : m_pCurrentPage->GetSelection())
            if (pred(part))
                return true;
        return false;
    };
    bool on = false, check = false;
    switch (id) {
    case ID_EDIT_SELECTALL:
        on = label && m_pCurrentPage->GetPartsCount() > 0 && !IsAllSelected();
        break;
    case ID_EDIT_SELECTNONE: on = HasSelection(0); break;
    case ID_EDIT_DELETE:
        // Delete is the one rule here that has a sheet mode case: it then needs a part or a
        // background on the page. In both modes in-place editing or a locked selected part
        // disables it.
        if (!m_pCurrentPage || m_pCurrentPage->GetInPlaceParts() || locked)
            on = false;
        else if (m_bSheetMode)
            on = m_pCurrentPage->GetPartsCount() > 0 || m_pCurrentPage->GetBackGround();
        else
            on = n >= 1;
        break;
    case ID_ARRANGE_TO_FRONT:
    case ID_ARRANGE_FORWARD:
    case ID_ARRANGE_BACKWARD:
    // With all parts selected there is no other part to move past, so the four stacking commands
    // are disabled.
    case ID_ARRANGE_TO_BACK: on = n >= 1 && !IsAllSelected() && !locked; break;
    case ID_ARRANGE_FLIP_HORZ:
    case ID_ARRANGE_FLIP_VERT:
        on = n == 1 && m_pCurrentPage->GetSelection().front()->CanFlip() && !locked;
        break;
    case ID_ARRANGE_ROTATE_RIGHT:
    case ID_ARRANGE_ROTATE_LEFT: on = n == 1 && !locked && CanRotateSelection(); break;
    case ID_ARRANGE_ROTATE_FREE:
        on = n == 1 && !locked && CanRotateSelection();
        check = mode == 3;
        break;
    case ID_ARRANGE_ROTATE_RESET:
        // One turned part among the selected is enough, but a single locked or non-rotatable one
        // disables the command. The mode test matches the one in ResetRotation.
        on = label && (mode == 0 || mode == 3) && n >= 1 &&
            some([](CTxParts* p) { return p->GetAngle() != 0.0; }) && !locked &&
            CanRotateSelection();
        break;
    case ID_ARRANGE_CENTER_HORZ:
    case ID_ARRANGE_CENTER_VERT:
    case ID_ARRANGE_ALIGN: on = n >= 1 && !locked; break;
    case ID_ARRANGE_SPACE_HORZ:
    // With three or more parts there is at least one between the outer two whose gaps can be
    // evened out.
    case ID_ARRANGE_SPACE_VERT: on = n >= 3 && !locked; break;
    case ID_ARRANGE_BLOCK_ALIGN:
    case ID_ARRANGE_GROUP: on = n >= 2 && !locked; break;
    // Enabled by one unlocked part, as unlock is by one locked part, so a mixed selection offers
    // both commands.
    case ID_ARRANGE_LOCK: on = n >= 1 && some([](CTxParts* p) { return !p->IsLocked(); }); break;
    case ID_ARRANGE_UNLOCK: on = n >= 1 && locked; break;
    case ID_ARRANGE_UNGROUP:
        // One group in the selection is enough, because Ungroup passes over the other parts.
        on = n >= 1 && !locked &&
            some([](CTxParts* p) { return dynamic_cast<CTxGroupParts*>(p) != nullptr; });
        break;
    case ID_ARRANGE_RESTORE_ASPECT:
        on = n >= 1 && !locked && every([](CTxParts* p) { return p->CanRestoreAspectRatio(); });
        break;
    case ID_GUIDE_ADD: on = label; break;
    case ID_GUIDE_REMOVE_ALL: on = !m_HorzGuides.empty() || !m_VertGuides.empty(); break;
    case ID_GUIDE_SNAP:
        on = true;
        check = m_bGuideUse;
        break;
    case ID_GRID_SHOW:
        on = true;
        check = m_bGridUse;
        break;
    case ID_GRID_SNAP:
        on = true;
        check = m_bGridFit;
        break;
    case ID_GRID_SETTINGS: on = true; break;
    case ID_PROPERTIES: on = n == 1 && !locked; break;
    default: return false;
    }
    // Either pointer may be null when the caller does not need that answer. For an unknown id the
    // function has already returned false and both targets keep their values.
    if (enabled)
        *enabled = on;
    if (checked)
        *checked = check;
    return true;
}
