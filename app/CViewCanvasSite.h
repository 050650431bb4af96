// The canvas view's edit site: what parts and the canvas tools ask of the window they are edited
// in. It converts through the view's mapping, draws handles and guide lines with XOR on the
// view's back buffer, snaps points and moves to guide lines and the grid, scrolls while a drag
// leaves the window, sets the cursors, drags guide lines, runs the one-shot click modes, keeps
// the undo and redo snapshots of the current page, and gives data-bound parts their card data.
//
// One site lives in every canvas view for the view's whole life; its view pointer is set when
// the view attaches its tool manager. Every operation does nothing (or the base answer) while
// the site has no view or the view has no current page.
#pragma once

#include "model/CTxEditSite.h"

#include <deque>
#include <memory>

class CDC;
class CQuorvi3View;
class CTxPage;
class QTimer;

// The guide line being dragged: which list it is in and the value it had when picked.
struct CGuideDrag {
    int horizontal = 0; // 1: a horizontal guide (a y value), 0: a vertical guide (an x value)
    double value = 0.0;
    int cursor = 0;
};

class CViewCanvasSite : public CTxEditSite {
public:
    // Cursor ids: the resource cursors of the canvas and the system cursors the site uses.
    enum Cursor {
        kCursorArrow = 32512,
        kCursorCross = 32515,
        kCursorSizeWE = 32644,
        kCursorSizeNS = 32645,
        kCursorCreate = 962,
        kCursorRounding = 963,
        kCursorRotate = 964,
        kCursorLabelCopy = 970,
        kCursorLabelMove = 971,
        kCursorMove = 982,
        kCursorCopyMove = 984,
    };

    // Handle colours of the canvas (COLORREF values).
    static constexpr COLORREF kHandleLocked = 0x808080;
    static constexpr COLORREF kHandleGroup = 0x00FFFF;
    static constexpr COLORREF kHandlePlain = 0xFFFFFF;
    static constexpr COLORREF kHandleRotate = 0xFFFF00;
    static constexpr COLORREF kHandleRounding = 0xFF00FF;
    // Pixels within which a guide snaps a point, and within which a press picks a guide.
    static constexpr int kGuideSnapPixels = 6;
    static constexpr int kGuidePickPixels = 3;
    static constexpr int kAutoScrollStep = 5;
    static constexpr int kAutoScrollMs = 50;

    CViewCanvasSite();
    ~CViewCanvasSite() override;

    void AttachView(CQuorvi3View* view);
    CQuorvi3View* GetCanvasView() const { return m_pCanvas; }

    // ---- The site interface ---------------------------------------------------------------------
    int UseShapeHandles(CTxParts* part) override;
    DPoint& GetHandleSize(DPoint& out, CTxParts* part) override;
    DRect& GetHandleRect(DRect& out, CTxParts* part, int index) override;
    void ConstrainPoint(DPoint& point) override;
    void ConstrainMove(DPoint& offset, const DRect& rect) override;
    void AutoScroll(CCanvasToolManager* tools, CTxPage* page, UINT flags,
                    const DPoint& point) override;
    int GetModeAfterAction(const int* currentMode) override;
    int GetModeAfterCreate(const int* currentMode, CTxPage* page, CTxParts* part) override;
    void OnDoubleClick(CTxPage* page) override;
    void* BeginOverlayDrag(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                           double y) override;
    void DragOverlay(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                     double y) override;
    void EndOverlayDrag(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                        double y) override;
    int HandleClickMode(CCanvasToolManager* tools, CTxPage* page, UINT flags, double x,
                        double y) override;
    // dc null: the places of the part's handles are painted again (the page draws handles).
    void DrawHandles(CDC* dc, CTxParts* part) override;
    void UpdateDragCursor(CCanvasToolManager* tools, CTxPage* page, UINT flags,
                          const DPoint& point) override;
    void UpdateHoverCursor(CCanvasToolManager* tools, CTxPage* page, UINT flags,
                           const DPoint& point) override;
    void SaveUndo() override;
    std::string& GetMergeText(std::string& out, const CardDataRequest& request, int& kind,
                              int itemGroup, int options) override;
    int QueryCardData(int kind, int index) override;
    int GetNumberText(int printing, const std::string& start, const std::string& step,
                      std::string& out) override;
    int IsCardDataLinked() override;
    void EnableAutoScroll(int on) override;
    WORD GetDocumentFlag(int arg) override;

    // ---- Undo and redo -----------------------------------------------------------------------
    // Undo takes a redo snapshot and restores the newest undo snapshot; Redo takes an undo
    // snapshot and restores the newest redo snapshot. Both mark the document modified. A new
    // change (SaveUndo) empties the redo list.
    void Undo();
    void Redo();
    int CanUndo() const { return m_undo.empty() ? 0 : 1; }
    int CanRedo() const { return m_redo.empty() ? 0 : 1; }
    int GetUndoCount() const { return int(m_undo.size()); }
    int GetRedoCount() const { return int(m_redo.size()); }
    void SaveRedo();
    void ClearUndo();
    // Replaces the parts of dest by clones of the parts of source (share: the clones share the
    // image data), keeping the selection and the part being edited in place.
    static void CopyPageContents(CTxPage* dest, CTxPage* source, int share);

    // ---- Drawing helpers for the sheet drawing and the guide drag ----------------------------
    int GetFrameLineKind(CDC* dc);
    int GetPrintGuideLines(CDC* dc);
    // The guide under the design point (within 3 device pixels), horizontal guides first.
    bool HitTestGuide(double x, double y, CGuideDrag& out);
    // Moves the dragged guide to the value, or removes it when the value lies outside the
    // visible area; the guides are stored.
    void MoveGuide(const CGuideDrag& drag, double value);
    // A dotted XOR line across the client area at the value (drawn twice it disappears).
    void DrawGuideLine(const CGuideDrag& drag, double value);
    const CGuideDrag* GetGuideDrag() const { return m_bGuideDrag ? &m_guideDrag : nullptr; }
    void AbandonGuideDrag() { m_bGuideDrag = 0; }

    // The cursor last set by the site (one of Cursor).
    int GetCursorId() const { return m_nCursor; }
    void SetCanvasCursor(int id);
    int IsAutoScrollRunning() const { return m_pTimer != nullptr; }

    // The rotation handle of a part for the site's handle kind, or -1.
    int RotationHandleIndex(CTxParts* part);

    // The exact sum of an integer text and a start text when a number grows too long for "%f".
    static std::string AddDecimalIntegers(const std::string& a, const std::string& b);

private:
    void SaveSnapshot(std::deque<std::unique_ptr<CTxPage>>& list);
    void RestoreSnapshot(CTxPage* page, std::deque<std::unique_ptr<CTxPage>>& list);
    CTxPage* CurrentPage() const;
    // Guides snap y (then x) of a design point; answers whether one snapped.
    bool SnapPointToGuides(DPoint& point);
    bool SnapMoveToGuides(DPoint& offset, const DRect& rect);
    double GridOrigin(int horizontal) const;
    double SnapToGrid(double v, double origin) const;
    bool GridSnaps() const;
    DRect VisibleDesignRect();
    void InvalidateHandles(CTxParts* part);

    CQuorvi3View* m_pCanvas = nullptr;
    QTimer* m_pTimer = nullptr;
    std::deque<std::unique_ptr<CTxPage>> m_undo;
    std::deque<std::unique_ptr<CTxPage>> m_redo;
    CGuideDrag m_guideDrag;
    int m_bGuideDrag = 0;
    int m_nCursor = kCursorArrow;
    WORD m_nDocumentFlag = 1;
};
