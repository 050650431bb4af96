// The side panels' sheets reach the document and the canvas view through this site: undo
// snapshots and updates go through the document, the selection comes from the canvas view.
#pragma once

#include "sheets/ISheetSite.h"

class CMainFrame;

class CPanelSite : public ISheetSite {
public:
    explicit CPanelSite(CMainFrame* frame) : m_frame(frame) { }

    void SaveUndo() override;
    int UpdateParts(CTxParts* part, int mode) override;
    CTxParts* GetSelectedParts() override;
    std::vector<CTxParts*> GetSelection() override;
    void SetDrawingDefaults(const LineStyle& line, const ArrowStyle& arrow, const PaintStyle& paint,
                            const FigureShape& shape, const BlockEffectStyle& effect) override;
    int InsertParts(CTxParts* part) override;

private:
    CMainFrame* m_frame;
};
