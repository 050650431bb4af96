#include "StoredNumbers.h"

#include <algorithm>
#include <cmath>

bool IsStoredCoordinate(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxStoredCoordinate;
}

int TruncToInt(double v)
{
    constexpr double limit = double(1 << 30);
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -limit, limit));
}

int RoundToInt(double v)
{
    return TruncToInt(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

std::int16_t TruncToInt16(double v)
{
    if (std::isnan(v))
        return 0;
    return std::int16_t(std::clamp(v, -32768.0, 32767.0));
}
