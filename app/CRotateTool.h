// The rotate tool (mode 3 of the tool manager): a press on a handle of a selected, unlocked part
// turns the part about its box centre by the angle between the handle and the pointer, in
// whole degrees, on release; Shift keeps the pointer on the horizontal or vertical through the
// press. Afterwards the select tool comes back.
#pragma once

#include "CCanvasTool.h"

class CRotateTool : public CCanvasTool {
public:
    void OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnMouseMove(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point) override;
    void OnRButtonDown(CTxPage* page, UINT flags, const DPoint& point) override;
    int Cancel(int deleteTemplate, CTxPage* page, int restoreMode) override;
    void DrawCurrentFeedback() override;

    // The turn in degrees for the pointer at the point (the handle's angle about the centre
    // subtracted), and the whole degrees a release applies for a turn.
    double AngleFor(const DPoint& point);
    static int AppliedDegrees(double degrees);

private:
    void DrawFeedback(const DPoint& point);
};
