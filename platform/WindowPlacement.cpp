#include "WindowPlacement.h"

#include <algorithm>
#include <cstdint>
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
    long long v[8] = {};
    if (std::sscanf(text.c_str(), "%u,%u,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld", &flags, &show,
                    &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) != 10)
        return false;
    // The settings file is the user's: positions beyond any screen are brought within a range
    // whose sums and sizes cannot overflow. The window is fitted to the screen afterwards.
    const auto near = [&v](int i) {
        return LONG(std::clamp<long long>(v[i], -kFarthestPosition, kFarthestPosition));
    };
    wp.length = sizeof(WINDOWPLACEMENT);
    wp.flags = flags;
    wp.showCmd = show;
    wp.ptMinPosition = {near(0), near(1)};
    wp.ptMaxPosition = {near(2), near(3)};
    wp.rcNormalPosition = {near(4), near(5), near(6), near(7)};
    return true;
}

RECT FitWindowRect(const RECT& r, const RECT& area, int minWidth, int minHeight)
{
    // One axis: the size clamped between the minimum and the area, the start kept inside
    // (reckoned in 64 bits: the rectangles may span the whole range of their numbers).
    auto fit = [](std::int64_t start, std::int64_t end, std::int64_t areaStart,
                  std::int64_t areaEnd, std::int64_t minimum) {
        const std::int64_t room = std::max(areaEnd - areaStart, minimum);
        const std::int64_t size = std::clamp(end - start, minimum, room);
        const std::int64_t first =
            std::clamp(start, areaStart, std::max(areaStart, areaEnd - size));
        return std::pair<LONG, LONG>(LONG(first), LONG(first + size));
    };
    const auto [left, right] = fit(r.left, r.right, area.left, area.right, minWidth);
    const auto [top, bottom] = fit(r.top, r.bottom, area.top, area.bottom, minHeight);
    return RECT{left, top, right, bottom};
}
