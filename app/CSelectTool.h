// The select tool (mode 0 of the tool manager): a press on a guide line drags it, a press on a
// handle of a selected part resizes or point-edits the part (the rotation handle hands over to
// the rotate tool), a press on a part selects it (Shift toggles) and moves the selection (Ctrl:
// moves copies), a press on an empty place draws a rubber band that selects on release. Arrow
// keys nudge the selection by one design unit.
#pragma once

#include "CCanvasTool.h"

struct CGuideDrag;

class CSelectTool : public CCanvasTool {
public:
    void OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnMouseMove(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnLButtonDblClk(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnRButtonDown(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnKeyDown(CTxPage* page, UINT key, UINT repeat, UINT flags) override;
    int Cancel(int deleteTemplate, CTxPage* page, int restoreMode) override;
    int IsHandleDragActive() override;
    void DrawCurrentFeedback() override;
    void Abandon() override;

    // An edge handle (odd index of a part with exactly 8 handles) maps to the next corner
    // clockwise; any other handle to itself.
    int MapHandle(int handle, bool* mapped = nullptr) const;
    const void* GetGuideDrag() const { return m_pGuideDrag; }
    int IsMapped() const { return m_bMapped; }

private:
    // A box handle resizes by scaling about the opposite handle; shape handles go through the
    // part's DragHandle.
    bool IsBoxHandle(int handle) const;
    // The drag feedback for the tool's handle with the offset (last - start).
    void DrawHandleDragFeedback(const DPoint& last);
    void EndDrag(CTxPage* page, UINT flags, const DPoint& point);

    void* m_pGuideDrag = nullptr;
    int m_bMapped = 0;
};

// Scale factor that moves handle coordinate p by d about the opposite coordinate o; 1 when p = o.
inline double HandleScale(double p, double d, double o)
{
    return p == o ? 1.0 : (p + d - o) / (p - o);
}
