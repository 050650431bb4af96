// The palette: its default colours, the palette file and how a damaged file is kept.
#include "TestFolders.h"

#include "platform/CAtomicFile.h"
#include "sheets/Palette.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A palette file whose entry i is (i, 255 - i, i / 2) with flag i % 3.
QByteArray Pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) {
        const int e = i / 4;
        const char bytes[4] = {char(e), char(255 - e), char(e / 2), char(e % 3)};
        b[i] = bytes[i % 4];
    }
    return b;
}

PaletteEntry* Table()
{
    int cols = 0, rows = 0;
    return GetPalette(cols, rows);
}

QString OwnFile()
{
    return CProgramFolder::UserDir() + QStringLiteral("/Quorvi3.Pal");
}

} // namespace

TEST(Palette, DefaultColoursAreWrittenAsTheirBytes)
{
    ScopedTestFolders folders;
    ResetPalette();
    ASSERT_EQ(SavePalette(), 1);
    const QByteArray b = ReadAll(OwnFile());
    ASSERT_EQ(b.size(), 576);
    auto entry = [&](int i) { return b.mid(4 * i, 4).toHex().toStdString(); };
    EXPECT_EQ(entry(0), "00000000");
    EXPECT_EQ(entry(1), "20202000");
    EXPECT_EQ(entry(12), "80000000"); // row 1, column 0
    EXPECT_EQ(entry(15), "ff000000");
    EXPECT_EQ(entry(84), "40008000"); // row 7 starts with 400080
    for (int i = 132; i < 144; ++i)
        EXPECT_EQ(entry(i), "ffffff00") << i;

    int cols = 0, rows = 0;
    EXPECT_EQ(GetPalette(cols, rows), Table());
    EXPECT_EQ(cols, 12);
    EXPECT_EQ(rows, 12);
    ASSERT_EQ(CurrentPalette().size(), 144u);
    EXPECT_EQ(CurrentPalette()[15], RGB(255, 0, 0));
}

TEST(Palette, LoadTakesTheFirst576BytesOfFilesLongEnough)
{
    ScopedTestFolders folders;
    struct Case {
        int size;
        int result;
    };
    for (const Case c : {Case{575, 0}, Case{576, 1}, Case{577, 1}, Case{0, 0}}) {
        ResetPalette();
        const QString path = folders.Path(QStringLiteral("p%1.PAL").arg(c.size));
        WriteAll(path, Pattern(c.size));
        EXPECT_EQ(LoadPalette(path), c.result) << c.size;
        const PaletteEntry& last = Table()[143];
        if (c.result) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(Table()), 576), Pattern(576));
        } else {
            EXPECT_EQ(last.Color(), RGB(255, 255, 255)) << c.size; // the default stays
            EXPECT_EQ(Table()[1].Color(), RGB(32, 32, 32)) << c.size;
        }
    }
    ResetPalette();
    EXPECT_EQ(LoadPalette(folders.Path(QStringLiteral("missing.PAL"))), 0);
    EXPECT_EQ(LoadPalette(), 0); // no palette file anywhere yet
    EXPECT_EQ(Table()[12].Color(), RGB(128, 0, 0));
}

TEST(Palette, RoundTripThroughTheOwnFileAndTheProgramFolder)
{
    ScopedTestFolders folders;
    // A palette shipped in the program folder is read while the user has none.
    const QString program = folders.UseProgramDir();
    WriteAll(program + QStringLiteral("/QUORVI3.PAL"), Pattern(576));
    ResetPalette();
    EXPECT_EQ(LoadPalette(), 1);
    EXPECT_EQ(Table()[5].red, 5);
    EXPECT_EQ(Table()[5].flag, 2);

    // Saving writes to the user folder, which is read first from then on.
    Table()[7] = PaletteEntry{1, 2, 3, 0};
    ASSERT_EQ(SavePalette(), 1);
    ResetPalette();
    EXPECT_EQ(LoadPalette(), 1);
    EXPECT_EQ(Table()[7].Color(), RGB(1, 2, 3));
    EXPECT_EQ(ReadAll(program + QStringLiteral("/QUORVI3.PAL")), Pattern(576)); // untouched
}

TEST(Palette, DamagedOwnFileIsKeptUntilTheUserChangesThePalette)
{
    ScopedTestFolders folders;
    QDir().mkpath(CProgramFolder::UserDir());
    const QByteArray damaged = Pattern(300);
    WriteAll(OwnFile(), damaged);

    // Start-up: the default colours, and the exit save leaves the file as it was.
    ResetPalette();
    EXPECT_EQ(LoadPalette(), 0);
    EXPECT_TRUE(IsPaletteFileProtected());
    EXPECT_EQ(Table()[1].Color(), RGB(32, 32, 32));
    EXPECT_EQ(SavePalette(), 0);
    EXPECT_EQ(ReadAll(OwnFile()), damaged);
    // Saving elsewhere does not lift it.
    EXPECT_EQ(SavePalette(folders.Path(QStringLiteral("other.PAL"))), 1);
    EXPECT_EQ(SavePalette(), 0);
    EXPECT_EQ(ReadAll(OwnFile()), damaged);

    // Once the user has changed the palette, the exit save writes it.
    Table()[0] = PaletteEntry{9, 9, 9, 0};
    NotePaletteEdited();
    EXPECT_EQ(SavePalette(), 1);
    const QByteArray saved = ReadAll(OwnFile());
    ASSERT_EQ(saved.size(), 576);
    EXPECT_EQ(saved.left(4).toHex(), QByteArray("09090900"));

    // A save the user asks for onto the own file lifts it too.
    WriteAll(OwnFile(), damaged);
    EXPECT_EQ(LoadPalette(), 0);
    EXPECT_EQ(SavePalette(OwnFile()), 1);
    EXPECT_FALSE(IsPaletteFileProtected());
    EXPECT_EQ(ReadAll(OwnFile()).size(), 576);
}

TEST(Palette, FailedSaveLeavesTheOldFile)
{
    ScopedTestFolders folders;
    ResetPalette();
    ASSERT_EQ(SavePalette(), 1);
    const QByteArray before = ReadAll(OwnFile());
    Table()[3] = PaletteEntry{7, 7, 7, 0};
    CAtomicFile::SetFailureHook([](const QString&) { return true; });
    EXPECT_EQ(SavePalette(), 0);
    CAtomicFile::SetFailureHook(nullptr);
    EXPECT_EQ(ReadAll(OwnFile()), before);
    // A folder that cannot hold the file.
    EXPECT_EQ(SavePalette(folders.Path(QStringLiteral("no/such/folder/x.PAL"))), 0);
    ResetPalette();
}
