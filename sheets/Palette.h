// The colour palette of the colour buttons: 144 colours in a 12 x 12 grid, the built-in default
// colours, and the palette file (576 bytes: red, green, blue and a flag byte per entry, row by
// row, no header).
//
// The program's own palette file, Quorvi3.Pal, is read from the user folder (then the program
// folder) and written to the user folder, whole or not at all. When that file is there but
// damaged (too short or unreadable), the default colours are used and the file is left alone at
// exit until the user changes the palette in the editor or saves it there.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <vector>

struct PaletteEntry {
    BYTE red = 0;
    BYTE green = 0;
    BYTE blue = 0;
    BYTE flag = 0; // nonzero: an empty cell

    COLORREF Color() const { return RGB(red, green, blue); }
};
static_assert(sizeof(PaletteEntry) == 4);

constexpr int kPaletteColumns = 12;
constexpr int kPaletteRows = 12;
constexpr int kPaletteEntries = kPaletteColumns * kPaletteRows;
constexpr int kPaletteFileSize = kPaletteEntries * int(sizeof(PaletteEntry));

// The built-in default palette becomes current.
void ResetPalette();
// Reads a palette file (empty: the program's palette file). 1 when the first 576 bytes of the
// file became the current palette; 0 when the file cannot be opened or is shorter (the current
// palette stays).
int LoadPalette(const QString& path = QString());
// Writes the current palette to path (empty: the program's palette file); 1 when written.
int SavePalette(const QString& path = QString());
// The live table (12 x 12 entries, row by row); cols and rows are set to 12.
PaletteEntry* GetPalette(int& cols, int& rows);
// The current palette as colours, entry by entry (the flag byte not consulted). Colour controls
// read it each time they show the palette.
const std::vector<COLORREF>& CurrentPalette();

// Where the program's palette file is read from (empty when there is none) and written to.
QString PaletteFileToRead();
QString PaletteFileToWrite();
// The user changed the palette: a damaged palette file may now be replaced at exit.
void NotePaletteEdited();
// A damaged palette file was found at the last load and is kept until the user edits or saves.
bool IsPaletteFileProtected();
