// The creation tool (mode 1 of the tool manager): drags out a new line or figure from its
// template part; the part added to the page is a clone, the template stays for the next one.
// Fan figures take two more clicks after the drag, with a rubber band between them. Shift makes
// a square box or a horizontal or vertical line; Space cycles the fan variants. ESC during a drag
// ends the drag and keeps the tool; ESC while idle returns to the select tool.
#pragma once

#include "CCanvasTool.h"

#include <memory>

class CCreateTool : public CCanvasTool {
public:
    ~CCreateTool() override;

    void OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnMouseMove(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnRButtonDown(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnKeyDown(CTxPage* page, UINT key, UINT repeat, UINT flags) override;
    int Cancel(int deleteTemplate, CTxPage* page, int restoreMode) override;
    void DrawCurrentFeedback() override;
    void Abandon() override;

    // Takes ownership of the template (null: none); the old one is deleted.
    void SetTemplate(CTxParts* part);
    CTxParts* GetTemplate() const { return m_pPart; }
    // The handle that follows the pointer for a drag direction, by the template's handle count.
    int HandleForDirection(const DPoint& d) const;

private:
    // Whether the template waits for a creation click (answers only; fan figures).
    int WaitsForClick() const;
    void DrawFeedback(const DPoint& last);
};
