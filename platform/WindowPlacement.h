// A window's placement: show state, minimised and maximised positions and the normal
// rectangle, and its ten-number text form "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" (flags, show
// command, minimised x, y, maximised x, y, normal left, top, right, bottom).
#pragma once

#include "WinTypes.h"

#include <string>

constexpr UINT SW_HIDE = 0;
constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_SHOWMINIMIZED = 2;
constexpr UINT SW_SHOWMAXIMIZED = 3;
constexpr UINT SW_SHOWMINNOACTIVE = 7;

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = SW_SHOWNORMAL;
    POINT ptMinPosition{-1, -1};
    POINT ptMaxPosition{-1, -1};
    RECT rcNormalPosition{};
    friend bool operator==(const WINDOWPLACEMENT&, const WINDOWPLACEMENT&) = default;
};

// The ten-number text of a placement.
std::string FormatWindowPlacement(const WINDOWPLACEMENT& wp);
// Positions read from the text are kept within this distance of the origin (pixels).
constexpr LONG kFarthestPosition = 1 << 24;

// Reads the ten-number text; false (wp unchanged) unless all ten numbers are there. Positions
// farther out than kFarthestPosition are read as that far.
bool ParseWindowPlacement(const std::string& text, WINDOWPLACEMENT& wp);
// The window rectangle r moved, and where it is larger shrunk, into area (a screen's available
// part); it keeps at least minWidth x minHeight even when the area is smaller.
RECT FitWindowRect(const RECT& r, const RECT& area, int minWidth, int minHeight);
