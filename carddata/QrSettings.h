// The settings a barcode part carries for its QR code: text form of phone-book codes, model,
// error-correction level, version, size preset, cell size, quiet zone and the two flags; their
// stored form (44 bytes), the size presets and the side of the square code.
#pragma once

#include "graphics/Geometry.h"

class CArchive;

struct QrSettings {
    int phoneBookForm = 0;   // 0 MECARD, 1 MEMORY
    int modelCode = 1;       // always 1; the side formula applies only to 1
    int level = 1;           // 0 L(7%), 1 M(15%), 2 Q(25%), 3 H(30%)
    int version = 6;         // symbol version
    int reserved = 4;        // stored and copied, not interpreted
    int preset = 0;          // 0..2 the presets, 3 custom
    double cellSize = 0.38;  // side of one cell in millimetres
    int marginCells = 4;     // quiet-zone cells on each side
    int autoCorrect = 1;     // printing grows the version until the data fits
    int whiteBackground = 0; // the code's square, margin included, is filled white first
};

// The defaults of a new barcode part: preset 0 with level M.
QrSettings DefaultQrSettings();

// Preset 0: version 6, 0.38 mm; 1: 7, 0.46 mm; 2: 8, 0.52 mm; 3: 2, 0.75 mm; any other value
// leaves version and cell size. The preset and the level are stored in every case.
QrSettings& SetQrPreset(QrSettings& settings, int preset, int level);

// The side of the square code in design units (1/10 mm), as two equal values; 100 for a model
// code other than 1.
DPoint GetQrSide(const QrSettings& settings, bool withMargin);

// Stored form: six int32, the cell size as a double, three int32.
void StoreQrSettings(CArchive& ar, const QrSettings& settings);
// Reads the stored form; values no drawing can use are brought into range (ClampQrSettings).
void LoadQrSettings(CArchive& ar, QrSettings& settings);
// Level 0..3, version 1..40, cell size 0.1..10 mm (not a number: 0.38), margin cells 0..10.
void ClampQrSettings(QrSettings& settings);
