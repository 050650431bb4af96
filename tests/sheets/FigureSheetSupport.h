// A recording site for the figure sheet tests: undo snapshots, updates, drawing defaults and
// inserts, in order.
#pragma once

#include "sheets/ISheetSite.h"

#include "graphics/DrawStyles.h"
#include "model/BlockEffectStyle.h"
#include "model/CTxParts.h"
#include "model/FigureShape.h"

#include <memory>
#include <string>
#include <vector>

// Takes the place of the document behind the figure sheet and answers from plain fields. Calls
// that change something are logged by name in order, so tests can check that an undo snapshot
// precedes an update; the two selection queries leave no trace. The selected part is borrowed,
// while an inserted part is owned from the moment InsertParts returns 1. With refuse set, the call
// is still logged but the part stays with the caller, who must free it.
class RecordingSite : public ISheetSite {
public:
    std::vector<std::string> calls;
    CTxParts* selected = nullptr;
    LineStyle defLine;
    ArrowStyle defArrow;
    PaintStyle defPaint;
    FigureShape defShape;
    BlockEffectStyle defEffect;
    std::vector<std::unique_ptr<CTxParts>> inserted;
    int refuse = 0;

    void SaveUndo() override { calls.push_back("SaveUndo"); }
    int UpdateParts(CTxParts*, int mode) override
    {
        calls.push_back("UpdateParts" + std::to_string(mode));
        return 1;
    }
    CTxParts* GetSelectedParts() override { return selected; }
    std::vector<CTxParts*> GetSelection() override
    {
        return selected ? std::vector<CTxParts*>{selected} : std::vector<CTxParts*>{};
    }
    void SetDrawingDefaults(const LineStyle& line, const ArrowStyle& arrow, const PaintStyle& paint,
                            const FigureShape& shape, const BlockEffectStyle& effect) override
    {
        calls.push_back("SetDrawingDefaults");
        defLine = line;
        defArrow = arrow;
        defPaint = paint;
        defShape = shape;
        defEffect = effect;
    }
    int InsertParts(CTxParts* part) override
    {
        calls.push_back("InsertParts");
        if (refuse)
            return 0;
        inserted.emplace_back(part);
        return 1;
    }
};
