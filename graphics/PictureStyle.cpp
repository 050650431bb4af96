// The checks of a picture style read from a file.
#include "PictureStyle.h"

#include <algorithm>
#include <cmath>

void ClampStoredPictureStyle(PictureStyle& s)
{
    // v / 2 + 16 n + 112 is above 255 for every v from n = 9 and below 0 from n = -23 on.
    s.lightTone = std::clamp(s.lightTone, -32, 32);
    if (!std::isfinite(s.gamma))
        s.gamma = 1.0;
    if (!std::isfinite(s.rotation))
        s.rotation = 0.0;
    constexpr std::int32_t kPercent = 10000;
    for (std::int32_t* v : {&s.sizeX, &s.sizeY, &s.offsetX, &s.offsetY})
        *v = std::clamp(*v, -kPercent, kPercent);
    s.brightness = std::clamp(s.brightness, -100, 100);
    s.contrast = std::clamp(s.contrast, -100, 100);
}
