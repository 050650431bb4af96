#include "QrSettings.h"

#include "graphics/CArchive.h"

#include <algorithm>
#include <cmath>
#include <iterator>

QrSettings DefaultQrSettings()
{
    QrSettings s;
    s.phoneBookForm = QrSettings::kMecard;
    s.modelCode = 1;
    s.reserved = 4;
    s.marginCells = 4;
    s.autoCorrect = 1;
    s.whiteBackground = 0;
    return SetQrPreset(s, 0, 1);
}

QrSettings& SetQrPreset(QrSettings& settings, int preset, int level)
{
    struct Preset {
        int version;
        double cellSize;
    };
    static constexpr Preset kPresets[] = {{6, 0.38}, {7, 0.46}, {8, 0.52}, {2, 0.75}};
    if (preset >= 0 && preset < int(std::size(kPresets))) {
        settings.version = kPresets[preset].version;
        settings.cellSize = kPresets[preset].cellSize;
    }
    settings.preset = preset;
    settings.level = level;
    return settings;
}

DPoint GetQrSide(const QrSettings& settings, bool withMargin)
{
    if (settings.modelCode != 1)
        return {100.0, 100.0};
    const int cells = 4 * settings.version + 17 + (withMargin ? 2 * settings.marginCells : 0);
    const double side = cells * settings.cellSize * 10.0;
    return {side, side};
}

void StoreQrSettings(CArchive& ar, const QrSettings& s)
{
    ar << s.phoneBookForm << s.modelCode << s.level << s.version << s.reserved << s.preset;
    ar << s.cellSize;
    ar << s.marginCells << s.autoCorrect << s.whiteBackground;
}

void LoadQrSettings(CArchive& ar, QrSettings& settings)
{
    QrSettings s;
    ar >> s.phoneBookForm >> s.modelCode >> s.level >> s.version >> s.reserved >> s.preset;
    ar >> s.cellSize;
    ar >> s.marginCells >> s.autoCorrect >> s.whiteBackground;
    ClampQrSettings(s);
    settings = s;
}

void ClampQrSettings(QrSettings& s)
{
    s.level = std::clamp(s.level, 0, 3);
    s.version = std::clamp(s.version, QrSettings::kMinVersion, QrSettings::kMaxVersion);
    if (std::isnan(s.cellSize))
        s.cellSize = 0.38;
    s.cellSize = std::clamp(s.cellSize, QrSettings::kMinCellSize, QrSettings::kMaxCellSize);
    s.marginCells = std::clamp(s.marginCells, 0, QrSettings::kMaxMarginCells);
}
