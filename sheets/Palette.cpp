/*
 * Holds the single palette table shared by its callers, filled with default colours at first use
 * and replaced by LoadPalette. The table has the same layout as the file, so loading and saving
 * copy it as one block. A protect flag ties the calls together: a failed load of the program's own
 * file sets it, SavePalette without a path then refuses, and a good load, an edit notice or an
 * explicit save to that file clears it.
 */
#include "Palette.h"

#include "platform/CAtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>

namespace {

const QString kPaletteFile = QStringLiteral("Quorvi3.Pal");

// Red, green, blue as six hex digits, row by row.
constexpr std::array<unsigned, kPaletteEntries> kDefault = {
    0x000000, 0x202020, 0x404040, 0x606060, 0x808080, 0xA0A0A0,
    0xB0B0B0, 0xC0C0C0, 0xD0D0D0, 0xE0E0E0, 0xF0F0F0, 0xFFFFFF, //
    0x800000, 0xA00000, 0xC00000, 0xFF0000, 0xFF4040, 0xFFC0C0,
    0x800040, 0xC00040, 0xFF0040, 0xFF4060, 0xFF8080, 0xFFA0A0, //
    0x604000, 0x804000, 0xA06000, 0xC08000, 0xE0A000, 0xFFE000,
    0xC06000, 0xE06000, 0xFF6000, 0xFFA020, 0xFFC080, 0xFFE0C0, //
    0xFF8000, 0xFFC000, 0xFFFF00, 0xFFFF80, 0xFFFFC0, 0xFFFFE0,
    0x606000, 0x60A000, 0xA0C000, 0xE0E000, 0xFFFF60, 0xFFFFA0, //
    0x004000, 0x008000, 0x00FF00, 0x80FF00, 0xC0FF00, 0xE0FFC0,
    0x008040, 0x00A060, 0x00C080, 0x00E080, 0x00FFC0, 0xC0FFC0, //
    0x008080, 0x00C0C0, 0x00FFFF, 0x80FFFF, 0xC0FFFF, 0xE0FFFF,
    0x000060, 0x0060FF, 0x00A0FF, 0x00C0FF, 0x80C0FF, 0x80E0FF, //
    0x000040, 0x000080, 0x0000C0, 0x0000FF, 0x4040FF, 0x8080FF,
    0x000080, 0x404080, 0x6060C0, 0x8080C0, 0xA0A0E0, 0xC0C0FF, //
    0x400080, 0x8000FF, 0xC000FF, 0xC040FF, 0xC080FF, 0xDFC0FF,
    0x604080, 0x6040C0, 0x8060C0, 0x8060FF, 0xA080FF, 0xC0A0FF, //
    0x800080, 0xFF00FF, 0xFF3FFF, 0xFF80FF, 0xFFC0FF, 0xFFE0FF,
    0xA00080, 0xE00080, 0xFF00A0, 0xFF00C0, 0xFF60C0, 0xFFA0FF, //
    0xA60020, 0xE04000, 0xFF0060, 0xFF2020, 0xFF4060, 0xFF6060,
    0xFF00E0, 0xFF60E0, 0xFF80C0, 0xFFA0C0, 0xFFC0E0, 0xFFE0F0, //
    0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, //
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
};

struct PaletteState {
    // The palette itself; colours below is a copy derived from it.
    std::array<PaletteEntry, kPaletteEntries> table;
    std::vector<COLORREF> colours;
    bool protectFile = false;

    PaletteState() { Reset(); }
    void Reset()
    {
        // Resets the colours only. The protect flag is left as it was, so going back to the
        // defaults does not release a damaged file for overwriting.
        for (int i = 0; i < kPaletteEntries; ++i)
            table[i] =
                PaletteEntry{BYTE(kDefault[i] >> 16), BYTE(kDefault[i] >> 8), BYTE(kDefault[i]), 0};
    }
};

PaletteState& State()
{
    static PaletteState state;
    return state;
}

} // namespace

QString PaletteFileToRead()
{
    return CProgramFolder::FindFile(kPaletteFile);
}

QString PaletteFileToWrite()
{
    // A file already in the user folder keeps its spelling.
    const QString existing = CProgramFolder::ResolveIn(CProgramFolder::UserDir(), kPaletteFile);
    return existing.isEmpty() ? CProgramFolder::UserFilePath(kPaletteFile) : existing;
}

void ResetPalette()
{
    State().Reset();
}

int LoadPalette(const QString& path)
{
    const bool own = path.isEmpty();
    const QString name = own ? PaletteFileToRead() : path;
    // No file at all is not damage: the flag stays unset and a later save may create the file.
    if (name.isEmpty())
        return 0;
    QFile file(name);
    QByteArray bytes;
    // Bytes beyond the first 576 are ignored. A file that cannot be opened leaves bytes empty and
    // ends in the short-file branch below.
    if (OpenRegularFile(file) == 0)
        bytes = file.read(kPaletteFileSize);
    if (bytes.size() < kPaletteFileSize) {
        // The program's own file is there but unusable: keep it for the user to look at.
        if (own && QFileInfo::exists(name))
            State().protectFile = true;
        return 0;
    }
    // The size was checked before, so the table changes completely or not at all. The copy relies
    // on PaletteEntry being exactly four bytes.
    std::memcpy(State().table.data(), bytes.constData(), kPaletteFileSize);
    if (own)
        State().protectFile = false;
    return 1;
}

int SavePalette(const QString& path)
{
    const bool own = path.isEmpty();
    // Only the save without a path is held back; a path given by the caller is written even if it
    // names the protected file.
    if (own && State().protectFile)
        return 0;
    const QString name = own ? PaletteFileToWrite() : path;
    if (name.isEmpty())
        return 0;
    CAtomicFile file(name);
    if (!file.Open() || !file.Write(State().table.data(), kPaletteFileSize) || !file.Commit())
        return 0;
    // Compares files, not spellings, so an explicit save that lands on the program's own file
    // lifts the protection too.
    if (QFileInfo(name) == QFileInfo(PaletteFileToWrite()))
        State().protectFile = false;
    return 1;
}

PaletteEntry* GetPalette(int& cols, int& rows)
{
    cols = kPaletteColumns;
    rows = kPaletteRows;
    // The pointer stays valid until the program ends, and writes through it change the current
    // palette at once. They do not clear the protect flag; that takes NotePaletteEdited.
    return State().table.data();
}

const std::vector<COLORREF>& CurrentPalette()
{
    PaletteState& s = State();
    // Rebuilt on each call into the same vector. A caller that keeps the reference sees later
    // edits only after someone calls this again.
    s.colours.resize(kPaletteEntries);
    for (int i = 0; i < kPaletteEntries; ++i)
        s.colours[i] = s.table[i].Color();
    return s.colours;
}

void NotePaletteEdited()
{
    State().protectFile = false;
}

bool IsPaletteFileProtected()
{
    return State().protectFile;
}
