// The point tool (mode 2 of the tool manager): builds a free polygon vertex by vertex from its
// template and commits it on a double click; it also receives the one-shot clicks of the view's
// alignment click modes. It never takes the mouse capture. The first ESC drops the vertices
// placed so far, the second returns to the select tool; Space toggles closed and open.
#pragma once

#include "CCanvasTool.h"

class CAlignPickTool : public CCanvasTool {
public:
    ~CAlignPickTool() override;

    void OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnMouseMove(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnLButtonDblClk(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnRButtonDown(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnKeyDown(CTxPage* page, UINT key, UINT repeat, UINT flags) override;
    void Commit(CTxPage* page) override;
    int Cancel(int deleteTemplate, CTxPage* page, int restoreMode) override;
    void DrawCurrentFeedback() override;
    void Abandon() override;

    void SetTemplate(CTxParts* part);
    CTxParts* GetTemplate() const { return m_pPart; }

private:
    void DrawRubberBand();
    bool HasPoints() const;
};
