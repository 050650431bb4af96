// The canvas interface through which parts and the canvas tools call back: coordinate
// conversion, handle geometry and drawing, constraints on points and moves, capture and
// cursors, undo, XOR feedback of moves and creation, and the card data that data-bound parts
// show. This class is the default implementation of every operation; the canvas view's site
// derives from it and replaces some. The operations are declared in their fixed order.
//
// Flags:
//   context-menu flag  starts at 1; the view decides with it whether a right click opens its menu
//   invert flag        set while printing inverted; parts pass it to their drawing context's
//                      printing mode
//   thumbnail flag     set while the view draws the document's thumbnail: the sheet drawing then
//                      draws no current-label marker and no handles, and parts draw none of their
//                      screen-only outlines and boxes (the same flag: SuppressesOutlines)
#pragma once

#include "graphics/Geometry.h"
#include "platform/WinTypes.h"

#include <string>

class CCanvasToolManager;
class CCanvasWindow;
class CDC;
class CTxPage;
class CTxParts;
class QWidget;

// What a data-bound part asks of GetMergeText.
struct CardDataRequest {
    int reserved = 0;
    int field = 0;    // field index
    int printing = 0; // printing flag of the device context being drawn
};

class CTxEditSite {
public:
    CTxEditSite() = default;
    explicit CTxEditSite(CCanvasWindow* view) : m_pView(view) { }
    virtual ~CTxEditSite() = default;
    CTxEditSite(const CTxEditSite&) = delete;
    CTxEditSite& operator=(const CTxEditSite&) = delete;

    // ---- The site interface, in its fixed order ---------------------------------------------
    virtual int CanDragSelection();
    virtual int CanCopyOnCtrlDrag();
    virtual CCanvasWindow* SetCapture();
    virtual void ReleaseCapture();
    virtual int UseShapeHandles(CTxParts* part);
    // Half the side of a handle square, in design units.
    virtual DPoint& GetHandleSize(DPoint& out, CTxParts* part);
    virtual DRect& GetHandleRect(DRect& out, CTxParts* part, int index);
    virtual void ConstrainPoint(DPoint& point);
    // deltas: how far each edge of rect moves outwards (left, top, right, bottom).
    virtual void ConstrainResize(DRect& deltas, const DRect& rect);
    virtual void ConstrainMove(DPoint& offset, const DRect& rect);
    virtual void AutoScroll(CCanvasToolManager* tools, CTxPage* page, UINT flags,
                            const DPoint& point);
    virtual int GetModeAfterAction(const int* currentMode);
    virtual int GetModeAfterCreate(const int* currentMode, CTxPage* page, CTxParts* part);
    virtual void OnDoubleClick(CTxPage* page);
    virtual QWidget* CreateEditWindow();
    // Guide-line dragging of the select tool: answers the drag record, or null.
    virtual void* BeginOverlayDrag(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                                   double y);
    virtual void DragOverlay(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                             double y);
    virtual void EndOverlayDrag(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                                double y);
    virtual int HandleClickMode(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                                double y);
    virtual void OnToolMouseMove(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                                 double y);
    virtual void OnToolButtonUp(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                                double y);
    virtual void OnToolEvent21(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                               double y);
    virtual void OnToolEvent22(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                               double y);
    // The marquee from start to current (design units); drawn twice it disappears.
    virtual void DrawRubberBand(const DPoint& start, const DPoint& current);
    // XOR outlines of the selected parts moved by (dx, dy).
    virtual void DrawMoveFeedback(CTxPage* page, double dx, double dy);
    virtual void DrawCreationFeedback(CTxParts* part, const DPoint* rubberBand);
    virtual void DrawCreationFeedbackAt(CTxParts* part, const DPoint* offset);
    // dc may be null: the site draws on a client context of its window.
    virtual void DrawHandles(CDC* dc, CTxParts* part);
    // rect in design units; null: the whole client area.
    virtual void InvalidateRect(const DRect* rect, int erase);
    virtual void UpdateDragCursor(CCanvasToolManager* tools, CTxPage* page, UINT flags,
                                  const DPoint& point);
    virtual void UpdateHoverCursor(CCanvasToolManager* tools, CTxPage* page, UINT flags,
                                   const DPoint& point);
    virtual void SaveUndo();
    virtual void LPtoDPSize(DPoint& size);
    virtual void LPtoDPRect(DRect& rect);
    virtual void LPtoDP(DPoint& point);
    virtual void DPtoLPSize(DPoint& size);
    virtual void DPtoLPRect(DRect& rect);
    virtual void DPtoLP(DPoint& point);
    virtual double GetUnitsPerInch();
    virtual DPoint& GetPaperSize(DPoint& out);
    // The text of a card-record field for the label being drawn; kind is in/out (content kind).
    virtual std::string& GetMergeText(std::string& out, const CardDataRequest& request, int& kind,
                                      int itemGroup, int options);
    // Card-record field kind of field `index` of binding kind (1..6).
    virtual int QueryCardData(int kind, int index);
    // The number text of the label being drawn; answers 0 when there is none.
    virtual int GetNumberText(int printing, const std::string& start, const std::string& step,
                              std::string& out);
    virtual int IsCardDataLinked();
    virtual void EnableAutoScroll(int on);
    virtual WORD GetDocumentFlag(int arg);

    // ---- Plain members ----------------------------------------------------------------------
    CCanvasWindow* GetView() const { return m_pView; }
    void SetView(CCanvasWindow* view) { m_pView = view; }
    int GetContextMenuFlag() const { return m_bContextMenu; }
    void SetContextMenuFlag(int on) { m_bContextMenu = on; }
    int GetInvertFlag() const { return m_bInvert; }
    void SetInvertFlag(int on) { m_bInvert = on; }
    int GetThumbnailFlag() const { return m_bThumbnail; }
    void SetThumbnailFlag(int on) { m_bThumbnail = on; }
    // Parts draw no screen-only outlines or boxes while this answers nonzero.
    int SuppressesOutlines() const { return m_bThumbnail; }

    // Colours of the handle squares: handle 0 red, handle 6 blue, the others black.
    static COLORREF HandleColor(int index);

protected:
    CCanvasWindow* m_pView = nullptr;
    int m_bContextMenu = 1;
    int m_bInvert = 0;
    int m_bThumbnail = 0;
};
