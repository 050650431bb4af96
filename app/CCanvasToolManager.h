// The tool manager of the canvas view: owns the four canvas tools and forwards the label-mode
// events to the active one. Mode 0 is the select tool, 1 the creation tool, 2 the point tool,
// 3 the rotate tool. A tool asks for another mode with RequestMode while it handles an event;
// the manager applies the request after the button events and after ESC.
#pragma once

#include "CAlignPickTool.h"
#include "CCreateTool.h"
#include "CRotateTool.h"
#include "CSelectTool.h"

class CQuorvi3View;
class CViewCanvasSite;

class CCanvasToolManager {
public:
    static constexpr UINT kKeyEscape = 27;

    CCanvasToolManager();
    ~CCanvasToolManager();
    CCanvasToolManager(const CCanvasToolManager&) = delete;
    CCanvasToolManager& operator=(const CCanvasToolManager&) = delete;

    // Links the site to the view and the tools to the site and this manager.
    void Attach(CQuorvi3View* view, CViewCanvasSite* site);

    void OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point);
    void OnMouseMove(CTxPage* page, UINT flags, const DPoint& point);
    void OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point);
    void OnLButtonDblClk(CTxPage* page, UINT flags, const DPoint& point);
    void OnRButtonDown(CTxPage* page, UINT flags, const DPoint& point);
    void OnKeyDown(CTxPage* page, UINT key, UINT repeat, UINT flags);

    void RequestMode(int mode);
    void ApplyRequestedMode();
    // Explicit switch: ends an in-place edit, cancels the active tool (deleting a template), and
    // activates the tool of the mode; modes 1 and 2 take part as their template (owned from now).
    void SetToolMode(int mode, CTxPage* page, CTxParts* part);
    int QueryTool();

    int GetMode() const { return m_nMode; }
    CCanvasTool* GetActiveTool() const { return m_pActive; }
    CViewCanvasSite* GetSite() const { return m_pSite; }
    CQuorvi3View* GetView() const { return m_pView; }
    int IsRequestPending() const { return m_bRequest; }
    CSelectTool& GetSelectTool() { return m_select; }
    CCreateTool& GetCreateTool() { return m_create; }
    CAlignPickTool& GetPickTool() { return m_pick; }
    CRotateTool& GetRotateTool() { return m_rotate; }

    // Ends an in-place edit on the page (an empty part is deleted, otherwise it is selected);
    // answers whether there was one.
    int EndInPlaceEdit(CTxPage* page);
    // The page's parts are about to change under the tools (deleted, restored, another page):
    // the active tool drops its drag without drawing; the view repaints.
    void AbandonDrag();

private:
    void Activate(int mode);

    int m_nMode = 0;
    CCanvasTool* m_pActive = nullptr;
    CViewCanvasSite* m_pSite = nullptr;
    CQuorvi3View* m_pView = nullptr;
    int m_bRequest = 0;
    int m_nRequested = 0;
    CSelectTool m_select;
    CCreateTool m_create;
    CAlignPickTool m_pick;
    CRotateTool m_rotate;
};
