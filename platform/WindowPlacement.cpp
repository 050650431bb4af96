#include "WindowPlacement.h"

#include <algorithm>
#include <cstdio>

std::string FormatWindowPlacement(const WINDOWPLACEMENT& wp)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd,
                  int(wp.ptMinPosition.x), int(wp.ptMinPosition.y), int(wp.ptMaxPosition.x),
                  int(wp.ptMaxPosition.y), int(wp.rcNormalPosition.left),
                  int(wp.rcNormalPosition.top), int(wp.rcNormalPosition.right),
                  int(wp.rcNormalPosition.bottom));
    return buf;
}

bool ParseWindowPlacement(const std::string& text, WINDOWPLACEMENT& wp)
{
    unsigned flags = 0, show = 0;
    int v[8] = {};
    if (std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &flags, &show, &v[0], &v[1],
                    &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) != 10)
        return false;
    wp.length = sizeof(WINDOWPLACEMENT);
    wp.flags = flags;
    wp.showCmd = show;
    wp.ptMinPosition = {v[0], v[1]};
    wp.ptMaxPosition = {v[2], v[3]};
    wp.rcNormalPosition = {v[4], v[5], v[6], v[7]};
    return true;
}

RECT FitWindowRect(const RECT& r, const RECT& area, int minWidth, int minHeight)
{
    // One axis: the size clamped between the minimum and the area, the start kept inside.
    auto fit = [](LONG start, LONG end, LONG areaStart, LONG areaEnd, int minimum) {
        const LONG room = std::max<LONG>(areaEnd - areaStart, minimum);
        const LONG size = std::clamp<LONG>(end - start, minimum, room);
        const LONG first = std::clamp<LONG>(start, areaStart, std::max(areaStart, areaEnd - size));
        return std::pair<LONG, LONG>(first, first + size);
    };
    const auto [left, right] = fit(r.left, r.right, area.left, area.right, minWidth);
    const auto [top, bottom] = fit(r.top, r.bottom, area.top, area.bottom, minHeight);
    return RECT{left, top, right, bottom};
}
