// The settings a barcode part carries for its QR code: text form of phone-book codes, model,
// error-correction level, version, size preset, cell size, quiet zone and the two flags; their
// stored form (44 bytes), the size presets and the side of the square code.
#pragma once

#include "graphics/Geometry.h"

class CArchive;

struct QrSettings {
    static constexpr int kMecard = 0; // phone-book form "ドコモ"
    static constexpr int kMemory = 1; // phone-book form "ボーダフォン"
    static constexpr int kCustomPreset = 3;
    static constexpr int kMinVersion = 1;
    static constexpr int kMaxVersion = 40; // largest symbol the encoder makes
    static constexpr int kMaxMarginCells = 10;
    static constexpr double kMinCellSize = 0.1; // millimetres, limits of stored values
    static constexpr double kMaxCellSize = 10.0;

    int phoneBookForm = kMecard;
    int modelCode = 1;       // always 1; the side formula applies only to 1
    int level = 1;           // 0 L(7%), 1 M(15%), 2 Q(25%), 3 H(30%)
    int version = 6;         // symbol version
    int reserved = 4;        // stored and copied, not interpreted
    int preset = 0;          // 0..2 the presets, 3 custom
    double cellSize = 0.38;  // side of one cell in millimetres
    int marginCells = 4;     // quiet-zone cells on each side
    int autoCorrect = 1;     // printing grows the version until the data fits
    int whiteBackground = 0; // the code's square, margin included, is filled white first

    friend bool operator==(const QrSettings&, const QrSettings&) = default;
};
// The QR sheet copies the whole record.
static_assert(sizeof(QrSettings) == 48);

// The defaults of a new barcode part, a new frame and the QR sheet: preset 0 with level M.
QrSettings DefaultQrSettings();

// Preset 0: version 6, 0.38 mm; 1: 7, 0.46 mm; 2: 8, 0.52 mm; 3: 2, 0.75 mm; any other value
// leaves version and cell size. The preset and the level are stored in every case.
QrSettings& SetQrPreset(QrSettings& settings, int preset, int level);

// The side of the square code in design units (1/10 mm), as two equal values:
// (4 x version + 17 + 2 x margin cells when withMargin) x cell size x 10; 100 for a model code
// other than 1.
DPoint GetQrSide(const QrSettings& settings, bool withMargin);

// Stored form: six int32 (phone-book form, model code, level, version, reserved, preset), the
// cell size as a double, then margin cells, auto-correct and white background as three int32.
void StoreQrSettings(CArchive& ar, const QrSettings& settings);
// Reads the stored form. Values that no encoder or drawing can use are brought into range:
// level 0..3, version 1..40, cell size 0.1..10 mm (a value that is not a number takes the
// preset's 0.38), margin cells 0..10. A record cut short raises the archive's error and leaves
// settings as they were.
void LoadQrSettings(CArchive& ar, QrSettings& settings);
// The range rules of LoadQrSettings, applied in place.
void ClampQrSettings(QrSettings& settings);
