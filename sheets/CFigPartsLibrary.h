// The figure-parts library: ready-made outline figures in a 256 x 256 box, read from the file
// "Quorvi3.pts" in the program folder.
//
// File (archive encoding, little endian): string "VeskParts", DWORD version 1, DWORD count
// 1..255, then per figure: string name, DWORD type (1 Bezier curve, other values polygon), DWORD
// closed, DWORD point count, count x (int32 x, int32 y). Reading refuses the whole file when any
// figure is unusable: fewer than 2 points, more than kMaxPoints, coordinates far outside the
// box, or a curve whose count is not 3n + 4 (closed, n >= 1) or 3n + 1 (open, n >= 1).
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <string>
#include <vector>

class CTxParts;

class CFigPartsLibrary {
public:
    static constexpr int kMaxEntries = 255;
    static constexpr int kMaxPoints = 3001;
    static constexpr int kMaxCoordinate = 4096;

    struct Entry {
        std::string name;
        int type = 0; // 1 Bezier curve, else polygon
        int closed = 0;
        std::vector<POINT> points;
    };

    static QString FileName() { return QStringLiteral("Quorvi3.pts"); }
    // Reads a library file; false (entries cleared) when it cannot be read.
    static bool Read(const QString& path, std::vector<Entry>& entries);
    // Reads from bytes (same rules).
    static bool ReadBytes(const QByteArray& bytes, std::vector<Entry>& entries);
    static QByteArray Write(const std::vector<Entry>& entries);
    // Whether a figure's point count fits its type.
    static bool IsUsable(const Entry& e);
    // The new part a figure gives (a curve or a polygon part, points committed); null when it
    // cannot be made.
    static CTxParts* MakePart(const Entry& e);
};
