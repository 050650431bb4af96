// Second key of the cached rendering of a rectangle part: its angle and mirror flags.
#pragma once

#include "CTxCacheKey.h"

#include <cstdint>

class CTxRectCacheKey : public CTxCacheKey {
public:
    CTxRectCacheKey(double angle, int flags) : m_angle(angle), m_flags(std::uint32_t(flags)) { }
    bool Matches(double angle, int flags) const
    {
        return angle == m_angle && std::uint32_t(flags) == m_flags;
    }

private:
    double m_angle = 0.0;
    std::uint32_t m_flags = 0;
};
