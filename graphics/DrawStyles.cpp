#include "DrawStyles.h"

#include <algorithm>
#include <utility>

void InitStyles(LineStyle* line, ArrowStyle* arrow, PaintStyle* paint)
{
    if (line)
        *line = LineStyle{};
    if (arrow)
        *arrow = ArrowStyle{};
    if (paint) {
        PaintStyle d;
        // Every field but stop slots 2..7, which keep what they held.
        std::copy(paint->stopPos + 2, paint->stopPos + PaintStyle::kMaxStops, d.stopPos + 2);
        std::copy(paint->stopColor + 2, paint->stopColor + PaintStyle::kMaxStops, d.stopColor + 2);
        *paint = d;
    }
}

void ValidateStyles(int& lineKind, int& fillKind, int& stopCount, int* stopPos, COLORREF* stopColor)
{
    if (lineKind < 0 || lineKind > 5)
        lineKind = 1;
    if (fillKind < 0 || fillKind > 4)
        fillKind = 1;
    if (fillKind != 3)
        return;
    if (stopCount < 2 || stopCount > PaintStyle::kMaxStops)
        stopCount = 2;
    for (int i = 0; i < stopCount; ++i)
        stopPos[i] = std::clamp(stopPos[i], 0, 100);
    for (int i = 0; i < stopCount; ++i) {
        for (int j = i + 1; j < stopCount; ++j) {
            if (stopPos[j] < stopPos[i]) {
                std::swap(stopPos[i], stopPos[j]);
                std::swap(stopColor[i], stopColor[j]);
            }
        }
    }
}

void ValidateStyles(LineStyle* line, PaintStyle* paint)
{
    int lineKind = line ? line->kind : 1;
    int fillKind = paint ? paint->fillKind : 0;
    int dummyCount = 0;
    int* pos = nullptr;
    COLORREF* col = nullptr;
    int* count = &dummyCount;
    if (paint) {
        count = &paint->stopCount;
        pos = paint->stopPos;
        col = paint->stopColor;
    }
    ValidateStyles(lineKind, fillKind, *count, pos, col);
    if (line)
        line->kind = lineKind;
    if (paint)
        paint->fillKind = fillKind;
}

int HatchBrushStyle(int hatch)
{
    switch (hatch) {
    case 1: return 1;  // vertical
    case 2: return 3;  // backward diagonal
    case 3: return 2;  // forward diagonal
    case 4: return 4;  // cross
    case 5: return 5;  // diagonal cross
    default: return 0; // horizontal
    }
}
