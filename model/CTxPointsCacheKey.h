// First key of every cached rendering: the block effect, the device size of the rendering and the
// part's points. A rendering matches a part whose points have the same offsets from point 0, so
// a part that was only moved keeps its rendering.
#pragma once

#include "BlockEffectStyle.h"
#include "CTxCacheKey.h"

#include "graphics/Geometry.h"

#include <cstring>
#include <vector>

class CTxPointsCacheKey : public CTxCacheKey {
public:
    CTxPointsCacheKey(const BlockEffectStyle& effect, int width, int height, const DPoint* pts,
                      int count)
        : m_effect(effect), m_width(width), m_height(height)
    {
        if (pts && count > 0)
            m_points.assign(pts, pts + count);
    }

    bool Matches(const BlockEffectStyle& effect, int width, int height, const DPoint* pts,
                 int count) const
    {
        if (std::memcmp(&m_effect, &effect, sizeof effect) != 0 || width != m_width ||
            height != m_height || count != int(m_points.size()))
            return false;
        for (int i = 1; i < count; ++i) {
            if (pts[i].x - pts[0].x != m_points[i].x - m_points[0].x ||
                pts[i].y - pts[0].y != m_points[i].y - m_points[0].y)
                return false;
        }
        return true;
    }

private:
    BlockEffectStyle m_effect;
    int m_width = 0;
    int m_height = 0;
    std::vector<DPoint> m_points;
};
