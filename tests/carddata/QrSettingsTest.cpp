/*
 * Checks the QR settings from three sides: the values that the defaults and presets give, the side
 * length computed from them, and the bytes exchanged with an archive. Store and Load wrap the two
 * archive calls, while Record lays out the same bytes by hand, so the stored form is compared with
 * an independent layout and damaged values can be fed to Load. Bad input has two outcomes: numbers
 * out of range are pulled back into it, but a record that ends early throws and changes nothing.
 */
#include "carddata/QrSettings.h"

#include "graphics/CArchive.h"

#include <QByteArray>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

QByteArray Store(const QrSettings& s)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    StoreQrSettings(ar, s);
    ar.Close();
    return out;
}

QrSettings Load(const QByteArray& bytes, QrSettings into = {})
{
    // The archive takes a non-const pointer to its buffer, so it works on a copy and the caller's
    // bytes stay const.
    QByteArray copy = bytes;
    CArchive ar(&copy, CArchive::load);
    LoadQrSettings(ar, into);
    return into;
}

// The stored record: six int32, a double, three int32.
QByteArray Record(int form, int model, int level, int version, int reserved, int preset,
                  double cell, int margin, int autoCorrect, int white)
{
    QByteArray b;
    // Each value is appended by itself in the host's byte order, so no struct padding gets in: 6 x
    // 4 + 8 + 3 x 4 = 44 bytes, with the double at offset 24.
    auto put = [&b](const void* p, int n) { b.append(static_cast<const char*>(p), n); };
    for (int v : {form, model, level, version, reserved, preset})
        put(&v, 4);
    put(&cell, 8);
    for (int v : {margin, autoCorrect, white})
        put(&v, 4);
    return b;
}

} // namespace

TEST(QrSettings, DefaultsAndPresets)
{
    const QrSettings d = DefaultQrSettings();
    EXPECT_EQ(d.phoneBookForm, 0);
    EXPECT_EQ(d.modelCode, 1);
    EXPECT_EQ(d.level, 1);
    EXPECT_EQ(d.version, 6);
    EXPECT_EQ(d.reserved, 4);
    EXPECT_EQ(d.preset, 0);
    EXPECT_DOUBLE_EQ(d.cellSize, 0.38);
    EXPECT_EQ(d.marginCells, 4);
    EXPECT_EQ(d.autoCorrect, 1);
    EXPECT_EQ(d.whiteBackground, 0);

    struct Case {
        int preset, level;
        int version;
        double cell;
    };
    // Start from version 9, 0.99 mm: a preset outside the table keeps them.
    const Case cases[] = {{0, 3, 6, 0.38}, {1, 0, 7, 0.46}, {2, 2, 8, 0.52},
                          {3, 1, 2, 0.75}, {4, 3, 9, 0.99}, {-1, 0, 9, 0.99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        QrSettings s = d;
        s.version = 9;
        s.cellSize = 0.99;
        // The preset number and level are stored even for a preset outside 0 to 3; only version
        // and cell size depend on the table.
        QrSettings& back = SetQrPreset(s, c.preset, c.level);
        EXPECT_EQ(&back, &s);
        EXPECT_EQ(s.preset, c.preset);
        EXPECT_EQ(s.level, c.level);
        EXPECT_EQ(s.version, c.version);
        EXPECT_DOUBLE_EQ(s.cellSize, c.cell);
    }
}

TEST(QrSettings, SideOfTheCode)
{
    struct Case {
        int preset, margin, model;
        double withMargin, without;
    };
    // A symbol of version v has 17 + 4v cells a side, and the margin counts on both sides. Preset
    // 0 is version 6 with 3.8 units a cell: 41 x 3.8 = 155.8, and (41 + 8) x 3.8 = 186.2. Preset 3
    // is version 2: 25 x 7.5 = 187.5 and 33 x 7.5 = 247.5.
    const Case cases[] = {
        {0, 4, 1, 186.2, 155.8}, // 15.58 x 15.58 mm on the page
        {3, 4, 1, 247.5, 187.5}, {1, 10, 1, (45 + 20) * 4.6, 45 * 4.6},
        {0, 4, 2, 100.0, 100.0}, // only model code 1 has the formula
        {0, 4, 0, 100.0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset * 100 + c.model);
        QrSettings s = DefaultQrSettings();
        SetQrPreset(s, c.preset, 1);
        s.marginCells = c.margin;
        s.modelCode = c.model;
        const DPoint with = GetQrSide(s, true), without = GetQrSide(s, false);
        EXPECT_NEAR(with.x, c.withMargin, 1e-9);
        EXPECT_EQ(with.x, with.y);
        EXPECT_NEAR(without.x, c.without, 1e-9);
        EXPECT_EQ(without.x, without.y);
    }
}

TEST(QrSettings, StoredFormIsFortyFourBytesInFieldOrder)
{
    QrSettings s;
    s.phoneBookForm = 1;
    s.modelCode = 1;
    s.level = 3;
    s.version = 8;
    s.reserved = 77;
    s.preset = 3;
    s.cellSize = 0.61;
    s.marginCells = 7;
    s.autoCorrect = 0;
    s.whiteBackground = 1;
    const QByteArray bytes = Store(s);
    // A round trip alone would still pass if storing and loading shared the same wrong field
    // order; the comparison with Record pins it.
    EXPECT_EQ(bytes, Record(1, 1, 3, 8, 77, 3, 0.61, 7, 0, 1));
    EXPECT_EQ(bytes.size(), 44);
    EXPECT_EQ(Load(bytes), s);
}

TEST(QrSettings, DamagedValuesFromFilesAreBroughtIntoRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int level, version;
        double cell;
        int margin;
        int wantLevel, wantVersion;
        double wantCell;
        int wantMargin;
    };
    // The accepted ranges are level 0 to 3, version 1 to 40, cell size 0.1 to 10.0 and margin 0 to
    // 10. Infinities go to the nearer limit, but NaN compares false with both limits, so it needs
    // its own case and becomes the default 0.38.
    const Case cases[] = {
        {"values in range are kept", 2, 40, 0.35, 0, 2, 40, 0.35, 0},
        {"too small", -1, 0, 0.0, -3, 0, 1, 0.1, 0},
        {"too large", 9, 41, 1e300, 11, 3, 40, 10.0, 10},
        {"negative cell", 0, -7, -0.5, 4, 0, 1, 0.1, 4},
        {"cell not a number", 1, 6, nan, 4, 1, 6, 0.38, 4},
        {"infinite cell", 1, 6, inf, 4, 1, 6, 10.0, 4},
        {"negative infinite cell", 1, 6, -inf, 4, 1, 6, 0.1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The six remaining arguments all differ from the defaults, so a field that was reset
        // instead of kept would show.
        const QrSettings s =
            Load(Record(5, 9, c.level, c.version, -1, 12, c.cell, c.margin, 7, -2));
        EXPECT_EQ(s.level, c.wantLevel);
        EXPECT_EQ(s.version, c.wantVersion);
        EXPECT_DOUBLE_EQ(s.cellSize, c.wantCell);
        EXPECT_EQ(s.marginCells, c.wantMargin);
        // The fields every value of which is harmless are kept as stored.
        EXPECT_EQ(s.phoneBookForm, 5);
        EXPECT_EQ(s.modelCode, 9);
        EXPECT_EQ(s.reserved, -1);
        EXPECT_EQ(s.preset, 12);
        EXPECT_EQ(s.autoCorrect, 7);
        EXPECT_EQ(s.whiteBackground, -2);
    }
}

TEST(QrSettings, RecordCutShortIsRefusedAndLeavesTheSettings)
{
    const QByteArray bytes = Record(1, 1, 3, 8, 4, 3, 0.61, 7, 0, 1);
    QrSettings before = DefaultQrSettings();
    // The cuts fall before the first field, after it, inside the double, after the double and one
    // byte before the end. The first field is 1 here and 0 in the defaults, so assigning fields as
    // they are read would already fail at cut 4.
    for (int cut : {0, 4, 27, 32, 43}) {
        SCOPED_TRACE(cut);
        QrSettings s = before;
        QByteArray part = bytes.left(cut);
        CArchive ar(&part, CArchive::load);
        EXPECT_THROW(LoadQrSettings(ar, s), CArchiveException);
        EXPECT_EQ(s, before);
    }
}
