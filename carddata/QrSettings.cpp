/*
 * Supplies, measures, stores and reloads the settings of a QR code. Loaded values pass through
 * ClampQrSettings before the caller's settings change.
 */
#include "QrSettings.h"

#include "graphics/CArchive.h"

#include <algorithm>
#include <cmath>

QrSettings DefaultQrSettings()
{
    QrSettings s;
    return SetQrPreset(s, 0, 1);
}

QrSettings& SetQrPreset(QrSettings& settings, int preset, int level)
{
    static constexpr struct {
        int version;
        double cellSize;
    } kPresets[] = {{6, 0.38}, {7, 0.46}, {8, 0.52}, {2, 0.75}};
    if (preset >= 0 && preset <= 3) {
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
    // Version 6 has 4 * 6 + 17 = 41 cells, or 49 with 4 margin cells on each side; at 0.38 mm that
    // makes 155.8 or 186.2 units.
    const int cells = 4 * settings.version + 17 + (withMargin ? 2 * settings.marginCells : 0);
    const double side = cells * settings.cellSize * 10.0;
    return {side, side};
}

void StoreQrSettings(CArchive& ar, const QrSettings& s)
{
    // The order and types here must match LoadQrSettings, or stored settings are misread.
    ar << s.phoneBookForm << s.modelCode << s.level << s.version << s.reserved << s.preset
       << s.cellSize << s.marginCells << s.autoCorrect << s.whiteBackground;
}

void LoadQrSettings(CArchive& ar, QrSettings& settings)
{
    QrSettings s;
    ar >> s.phoneBookForm >> s.modelCode >> s.level >> s.version >> s.reserved >> s.preset >>
        s.cellSize >> s.marginCells >> s.autoCorrect >> s.whiteBackground;
    ClampQrSettings(s);
    settings = s;
}

void ClampQrSettings(QrSettings& s)
{
    s.level = std::clamp(s.level, 0, 3);
    s.version = std::clamp(s.version, 1, 40);
    // Must come before the clamp: comparisons with NaN are false, so std::clamp would let it
    // through.
    if (std::isnan(s.cellSize))
        s.cellSize = 0.38;
    s.cellSize = std::clamp(s.cellSize, 0.1, 10.0);
    s.marginCells = std::clamp(s.marginCells, 0, 10);
}
