/*
 * Turns a part by dragging one of its handles, as a small state machine between kIdle and
 * kHandleDrag. The press picks the part and handle and takes the capture, moves draw a preview,
 * and the release or Cancel ends the drag. The part itself changes only on release. Drawing the
 * preview a second time at the same point erases it, so m_last must always hold the point of the
 * last drawing, and m_bJustPressed tells that none has been drawn yet.
 */
#include "CRotateTool.h"

#include "CCanvasToolManager.h"

#include "model/CTxPage.h"
#include "model/CTxParts.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

} // namespace

double CRotateTool::AngleFor(const DPoint& point)
{
    if (!m_pPart)
        return 0;
    DPoint corners[4];
    m_pPart->GetBoundingPolygon(corners, 0.0);
    DRect box;
    GetPointsBounds(box, corners, 4);
    const DPoint c = box.Center();
    DRect handle;
    m_pSite->GetHandleRect(handle, m_pPart, m_nHandle);
    // Measuring from the handle's centre makes the turn zero while the pointer is on the line from
    // the box centre through the handle.
    const DPoint hc = handle.Center();
    return (GetLineAngle(c.x, c.y, point.x, point.y) - GetLineAngle(c.x, c.y, hc.x, hc.y)) * 180.0 /
        kPi;
}

// Rounds to tenths, then cuts the tenths off toward zero: 44.96 gives 450 tenths and 45 degrees,
// 44.94 gives 449 and 44, and -44.96 gives -45.
int CRotateTool::AppliedDegrees(double degrees)
{
    const double a = degrees >= 0 ? degrees + 0.05 : degrees - 0.05;
    const int tenths = int(a * 10);
    return tenths / 10;
}

void CRotateTool::DrawFeedback(const DPoint& point)
{
    if (m_pPart && m_pSite)
        m_pPart->DrawRotateFeedback(m_pSite, AngleFor(point));
}

void CRotateTool::OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite || !page)
        return;
    EndInPlaceEdit(page);
    m_nHandle = 0;
    m_nState = kIdle;
    m_start = m_last = point;
    m_pSite->HandleClickMode(m_pManager, page, flags, point.x, point.y);
    int handle = 0;
    CTxParts* part = page->HitTestSelectedHandle(point.x, point.y, handle, m_pSite);
    if (!part || part->IsLocked())
        return;
    m_pPart = part;
    m_nHandle = handle;
    m_nState = kHandleDrag;
    m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
    m_bJustPressed = 1;
    m_pSite->SetCapture();
}

void CRotateTool::OnMouseMove(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite)
        return;
    if (m_nState == kIdle) {
        m_pSite->UpdateHoverCursor(m_pManager, page, flags, point);
        return;
    }
    if (m_nState != kHandleDrag || !m_pPart)
        return;
    m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
    // The erase comes before AutoScroll, while the view still stands as it did when the preview
    // was drawn.
    if (!m_bJustPressed)
        DrawFeedback(m_last); // erase
    m_pSite->AutoScroll(m_pManager, page, flags, point);
    DPoint p = point;
    m_pSite->ConstrainPoint(p);
    DPoint d{p.x - m_start.x, p.y - m_start.y};
    if (flags & MK_SHIFT) {
        // The smaller offset is dropped: (30, 10) becomes (30, 0), and a tie keeps the horizontal
        // one.
        if (std::abs(d.y) <= std::abs(d.x))
            d.y = 0;
        else
            d.x = 0;
    }
    const DPoint adjusted{m_start.x + d.x, m_start.y + d.y};
    DrawFeedback(adjusted);
    m_bJustPressed = 0;
    m_last = adjusted;
}

void CRotateTool::OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite)
        return;
    DPoint p = point;
    m_pSite->ConstrainPoint(p);
    // A press without a move leaves the part and the undo state alone.
    if (m_nState == kHandleDrag && m_pPart && !m_bJustPressed) {
        CTxParts* part = m_pPart;
        m_pSite->SaveUndo();
        DrawFeedback(m_last); // erase
        part->Invalidate(m_pSite, 1);
        // Uses m_last, not the release point, so the turn applied is the one last previewed, Shift
        // included.
        const int degrees = AppliedDegrees(AngleFor(m_last));
        part->Rotate(double(degrees), nullptr);
        part->Invalidate(m_pSite, 1);
        MarkModified();
        const int mode = m_pManager ? m_pManager->GetMode() : 3;
        if (m_pManager)
            m_pManager->RequestMode(m_pSite->GetModeAfterCreate(&mode, page, part));
    }
    const int was = m_nState;
    m_pPart = nullptr;
    m_nHandle = 0;
    if (was != kIdle)
        m_pSite->ReleaseCapture();
    m_nState = kIdle;
    m_bJustPressed = 0;
    m_pSite->UpdateDragCursor(m_pManager, page, flags, p);
    m_pSite->EnableAutoScroll(0);
}

void CRotateTool::OnRButtonDown(CTxPage* page, UINT, const DPoint&)
{
    m_pPage = page;
    if (Cancel(m_pManager ? m_pManager->IsRequestPending() : 0, nullptr, 1) && m_pSite)
        m_pSite->SetContextMenuFlag(0);
}

void CRotateTool::DrawCurrentFeedback()
{
    if (m_nState == kHandleDrag && m_pPart && !m_bJustPressed)
        DrawFeedback(m_last);
}

int CRotateTool::Cancel(int, CTxPage*, int restoreMode)
{
    int answer = 0;
    // A drag that has moved is only dropped and the tool stays; otherwise, when restoreMode is
    // set, the manager is asked for another mode.
    if (m_nState == kHandleDrag && m_pPart && !m_bJustPressed) {
        DrawFeedback(m_last);
        answer = 1;
    } else if (restoreMode && m_pManager && m_pSite) {
        m_pManager->RequestMode(m_pSite->GetModeAfterAction(nullptr));
    }
    ReleaseDrag(m_nState);
    m_nState = kIdle;
    m_pPart = nullptr;
    m_nHandle = 0;
    m_bJustPressed = 0;
    return answer;
}
