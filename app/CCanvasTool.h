// Base of the canvas tools that the tool manager hands the label-mode mouse and keyboard events
// to. Points are design points (1/10 mm, y downwards); key flags are MK_SHIFT (4) and
// MK_CONTROL (8). Feedback is drawn with XOR through the parts and the site, so drawing it again
// erases it.
#pragma once

#include "graphics/Geometry.h"
#include "model/CTxEditSite.h"
#include "platform/WinTypes.h"

// Key flags of the mouse events.
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

class CCanvasToolManager;
class CTxEditSite;
class CTxPage;
class CTxParts;

class CCanvasTool {
public:
    CCanvasTool() = default;
    virtual ~CCanvasTool() = default;
    CCanvasTool(const CCanvasTool&) = delete;
    CCanvasTool& operator=(const CCanvasTool&) = delete;

    // States of a tool.
    enum State { kIdle = 0, kHandleDrag = 1, kMoving = 2, kGuideDrag = 3, kRubberBand = 4 };

    virtual void OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point);
    virtual void OnMouseMove(CTxPage* page, UINT flags, const DPoint& point);
    virtual void OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point);
    virtual void OnLButtonDblClk(CTxPage* page, UINT flags, const DPoint& point);
    virtual void OnRButtonDown(CTxPage* page, UINT flags, const DPoint& point);
    virtual void OnUnused(CTxPage* page, UINT flags, const DPoint& point);
    // ESC cancels; PgUp and PgDn scroll the view (with Ctrl sideways).
    virtual void OnKeyDown(CTxPage* page, UINT key, UINT repeat, UINT flags);
    virtual void Commit(CTxPage* page);
    // Ends what the tool does, erasing its feedback; answers 1 when a drag was under way.
    // deleteTemplate: the creation tools delete their template; restoreMode: the manager is asked
    // for the mode that follows an action.
    virtual int Cancel(int deleteTemplate, CTxPage* page, int restoreMode);
    virtual int IsHandleDragActive();
    // Draws the feedback the tool shows now once more (XOR): the view calls it after repainting
    // an area of its back buffer, so the feedback on screen and the tool's idea of it agree.
    virtual void DrawCurrentFeedback();

    void Attach(CTxEditSite* site, CCanvasToolManager* manager)
    {
        m_pSite = site;
        m_pManager = manager;
    }
    int GetState() const { return m_nState; }
    CTxParts* GetPart() const { return m_pPart; }
    int GetHandle() const { return m_nHandle; }
    const DPoint& GetStartPoint() const { return m_start; }
    const DPoint& GetLastPoint() const { return m_last; }
    int IsJustPressed() const { return m_bJustPressed; }
    // Drops what the tool is doing without drawing anything (the parts it refers to may be gone;
    // the view repaints afterwards): state idle, no part, capture released, autoscroll stopped.
    virtual void Abandon();
    // Whether the part the tool works on (if any) is still on the page.
    bool PartIsOnPage(CTxPage* page) const;

protected:
    // Scrolls the view for PgUp/PgDn; answers whether the key was one of them.
    bool ScrollForKey(UINT key, UINT flags);
    // The end of a drag in every state: capture released, autoscroll stopped.
    void ReleaseDrag(int wasState);
    // The document tells its views that the selection changed (hint 3) / marks itself modified.
    void NotifySelection();
    void MarkModified();
    // Ends an in-place edit on the page as a press does; answers whether there was one.
    int EndInPlaceEdit(CTxPage* page);

    int m_nState = kIdle;
    CTxParts* m_pPart = nullptr;
    int m_nHandle = 0;
    DPoint m_start;
    DPoint m_last;
    int m_bJustPressed = 0;
    CTxPage* m_pPage = nullptr; // the page of the last event
    CTxEditSite* m_pSite = nullptr;
    CCanvasToolManager* m_pManager = nullptr;
};

// The rotation handle of a part for the site's kind of handles, or -1: index 2 with shape handles
// (none for polygons and Bezier curves), else 2 for 8 or 9 handles and 1 for 4 or 5.
int RotationHandleOf(CTxEditSite* site, CTxParts* part);

// Rounds half away from zero to whole design units.
inline double RoundDesign(double v)
{
    return v >= 0 ? double(static_cast<long long>(v + 0.5))
                  : double(static_cast<long long>(v - 0.5));
}
