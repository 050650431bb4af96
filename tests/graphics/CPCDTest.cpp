/*
 * Checks how CPCD turns library answers into load results and how it decodes files on disk. The
 * first test calls the error mapping alone, the second runs Load against a fake library that
 * counts closes, and the third installs no fake and reads files written by PhotoCdFixture. The
 * current library is shared state, so LibraryScope both sets and withdraws the fake.
 */
#include "PhotoCdFixture.h"

#include "CDIB.h"
#include "CPCD.h"
#include "platform/PhotoCdLibrary.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A library that answers as told and records its calls.
struct FakeLibrary : CPhotoCdLibrary {
    int openResult = 0;
    // Bit n stands for resolution n: the load test asks for 3, so a mask of 1u << 2 makes it
    // missing.
    std::uint32_t mask = 1u << 3;
    int queryResult = 0, resolutionResult = 0, formatResult = 0, readResult = 0;
    int closes = 0, reads = 0;
    int Open(const QString&, PcdImage& image) override
    {
        // A non-zero handle comes back only with success, so a failed Open leaves nothing to
        // close.
        image = openResult ? 0 : 7;
        return openResult;
    }
    int QueryResolutions(PcdImage, std::uint32_t& m, std::uint32_t& o) override
    {
        m = mask;
        o = 0;
        return queryResult;
    }
    int SetResolution(PcdImage, int) override { return resolutionResult; }
    int SetFormat(PcdImage, int) override { return formatResult; }
    int Read(PcdImage, int, CGlobalMem& dib) override
    {
        ++reads;
        // Only a successful Read touches dib; after a failed one, a null block must be Load's own
        // work.
        if (readResult == 0)
            dib = CGlobalMem::Alloc(64);
        return readResult;
    }
    int Close(PcdImage) override
    {
        ++closes;
        return 0;
    }
};

// Declare it after the fake it installs: destroyed first, it withdraws the pointer before the fake
// dies.
struct LibraryScope {
    explicit LibraryScope(CPhotoCdLibrary* l) { CPhotoCdLibrary::SetCurrent(l); }
    ~LibraryScope() { CPhotoCdLibrary::SetCurrent(nullptr); }
};

} // namespace

TEST(CPCD, MapsLibraryResults)
{
    // 0x10000 + 12 gives 2 just as 12 does, so the high word plays no part.
    const std::pair<int, int> table[] = {
        {0, 0},    {12, 2},   {3000, 3}, {3005, 3}, {3001, 4}, {3002, 4},
        {3004, 4}, {3006, 4}, {3003, 1}, {1, 5},    {3100, 5}, {0x10000 + 12, 2},
    };
    for (auto [lib, code] : table)
        EXPECT_EQ(CPCD::MapError(lib), code) << lib;
}

TEST(CPCD, LoadFlowClosesWhatItOpened)
{
    struct Case {
        const char* name;
        void (*setup)(FakeLibrary&);
        int result;
        // 0 where Open failed, 1 wherever it succeeded, even if a later step fails.
        int closes;
        bool dib;
    };
    const Case cases[] = {
        {"success", [](FakeLibrary&) {}, 0, 1, true},
        {"cannot open", [](FakeLibrary& f) { f.openResult = 3002; }, 4, 0, false},
        {"not a Photo CD", [](FakeLibrary& f) { f.openResult = 12; }, 2, 0, false},
        {"resolution missing", [](FakeLibrary& f) { f.mask = 1u << 2; }, 4, 1, false},
        {"query fails", [](FakeLibrary& f) { f.queryResult = 3004; }, 4, 1, false},
        {"format refused", [](FakeLibrary& f) { f.formatResult = 3005; }, 3, 1, false},
        {"no memory", [](FakeLibrary& f) { f.readResult = 3003; }, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLibrary lib;
        c.setup(lib);
        LibraryScope scope(&lib);
        // A filled block goes in, so the failing cases prove that Load empties it.
        CGlobalMem dib = CGlobalMem::Alloc(8);
        EXPECT_EQ(CPCD().Load(QStringLiteral("x.pcd"), 3, 11, dib), c.result);
        EXPECT_EQ(lib.closes, c.closes);
        EXPECT_EQ(!dib.IsNull(), c.dib);
    }
}

TEST(CPCD, DecodesBaseResolutionsOfAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("img0001.pcd"));
    PhotoCdFixture fx;
    // Makes resolution 4 present, so that asking for it gives 5 rather than the 4 for a missing
    // one.
    fx.extraBeyondBase = true;
    ASSERT_TRUE(fx.Write(path));

    struct Case {
        int resolution;
        int format;
        int result;
        LONG width;
        LONG height;
        int bits;
    };
    const Case cases[] = {
        {1, 11, 0, 192, 128, 24}, {2, 10, 0, 384, 256, 8},
        {3, 13, 0, 768, 512, 8},  {4, 11, 5, 0, 0, 0}, // present, but not decoded here
        {3, 99, 3, 0, 0, 0},                           // unknown colour format
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution * 100 + c.format);
        CGlobalMem block;
        ASSERT_EQ(CPCD().Load(path, c.resolution, c.format, block), c.result);
        if (c.result != 0) {
            EXPECT_TRUE(block.IsNull());
            continue;
        }
        CDIB dib;
        ASSERT_EQ(dib.SetBits(block), 0);
        EXPECT_EQ(dib.GetWidth(), c.width);
        EXPECT_EQ(dib.GetHeight(), c.height);
        EXPECT_EQ(dib.GetBitCount(), c.bits);
    }

    // A file that holds only Base/16: the other resolutions are missing (4); no file at all: 4;
    // a file without the signature: 2.
    PhotoCdFixture small;
    small.bases = 1;
    ASSERT_TRUE(small.Write(path));
    CGlobalMem block;
    EXPECT_EQ(CPCD().Load(path, 3, 11, block), 4);
    EXPECT_EQ(CPCD().Load(path, 1, 11, block), 0);
    EXPECT_EQ(CPCD().Load(dir.filePath(QStringLiteral("none.pcd")), 1, 11, block), 4);
    PhotoCdFixture unsigned_;
    unsigned_.signature = false;
    ASSERT_TRUE(unsigned_.Write(path));
    EXPECT_EQ(CPCD().Load(path, 1, 11, block), 2);
    // The successful load above filled block; a later failure must have emptied it.
    EXPECT_TRUE(block.IsNull());
}
