#include "Palette.h"

// The palette file and its editor are not built yet: the built-in colours stay current,
// loading finds no palette and saving writes nothing.

namespace {

std::vector<COLORREF> DefaultColours()
{
    std::vector<COLORREF> c;
    const int levels[] = {0, 128, 192, 255};
    for (int r : levels)
        for (int g : levels)
            for (int b : levels)
                c.push_back(RGB(r, g, b));
    return c;
}

std::vector<COLORREF>& Current()
{
    static std::vector<COLORREF> palette = DefaultColours();
    return palette;
}

} // namespace

void ResetPalette()
{
    Current() = DefaultColours();
}

int LoadPalette(const std::string&)
{
    return 0;
}

int SavePalette()
{
    return 0;
}

const std::vector<COLORREF>& CurrentPalette()
{
    return Current();
}
