#include "WindowPlacement.h"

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
