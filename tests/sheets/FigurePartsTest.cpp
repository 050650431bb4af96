// The figure-parts library: reading, damaged files refused, the shipped library, the page's grid
// and inserting a figure as a closed polygon or curve with the sheet's styles.
#include "FigureSheetSupport.h"
#include "TestFolders.h"

#include "sheets/CBitmapButtonEx.h"
#include "sheets/CFigPartsLibrary.h"
#include "sheets/CFigPartsPage.h"
#include "sheets/CFigPartsPopup.h"
#include "sheets/CFigureSheet.h"

#include "model/CTxBezierParts.h"
#include "model/CTxPolyParts.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QTabWidget>
#include <climits>
#include <gtest/gtest.h>

namespace {

using Entry = CFigPartsLibrary::Entry;

// Builds an entry whose validity depends on type, closed flag and count; type 1 is a curve and 0 a
// polygon. The y values wrap to stay within 0 to 255: point 7 would be 259 and becomes 3. Counts
// below 10 give a two-character name such as "f7", and the byte offsets in the damaged-file cases
// rely on that length.
Entry Make(int type, int closed, int count)
{
    Entry e;
    e.name = "f" + std::to_string(count);
    e.type = type;
    e.closed = closed;
    for (int i = 0; i < count; ++i)
        e.points.push_back(POINT{10 * i, (i * 37) % 256});
    return e;
}

TEST(FigPartsLibrary, ReadsTheFormatAndRefusesDamagedFiles)
{
    // One entry of each pairing of type and closed flag, all with counts the reader accepts. The
    // damaged copies below are made from these bytes, so each fails for its own change alone.
    const std::vector<Entry> good{Make(1, 1, 7), Make(1, 0, 7), Make(0, 1, 5), Make(0, 0, 3)};
    const QByteArray bytes = CFigPartsLibrary::Write(good);
    // The documented layout: banner, version, count, then the first entry's name.
    EXPECT_EQ(bytes.left(10), QByteArray("\x09VeskParts", 10));
    // Both numbers are four bytes, low byte first: version 1, then 4 entries.
    EXPECT_EQ(bytes.mid(10, 8), QByteArray("\x01\0\0\0\x04\0\0\0", 8));
    std::vector<Entry> read;
    ASSERT_TRUE(CFigPartsLibrary::ReadBytes(bytes, read));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].points, good[0].points);
    EXPECT_EQ(read[2].closed, 1);

    // Overwrites bytes in a copy without changing the length, so the offsets of everything behind
    // the patch stay as they were.
    auto patched = [&](int at, QByteArray with) {
        QByteArray b = bytes;
        b.replace(at, with.size(), with);
        return b;
    };
    // Version is at 10 and the entry count at 14. Writing 0 and 1 there gives 256, low byte first.
    // The point count of the first entry is at 29: 18 bytes of header, 3 for the name (a length
    // byte and "f7") and 8 for the two numbers before it. The value put there is the greatest int,
    // which must be refused from the bytes at hand.
    const std::vector<std::pair<const char*, QByteArray>> bad = {
        {"banner", patched(1, "X")},
        {"version 2", patched(10, QByteArray("\x02", 1))},
        {"count 0", patched(14, QByteArray("\0", 1))},
        {"count 256", patched(14, QByteArray("\0\x01", 2))},
        {"truncated", bytes.left(bytes.size() - 3)},
        {"huge point count", patched(10 + 8 + 3 + 8, QByteArray("\xff\xff\xff\x7f", 4))},
        {"empty", QByteArray()},
    };
    for (const auto& [what, b] : bad) {
        EXPECT_FALSE(CFigPartsLibrary::ReadBytes(b, read)) << what;
        // The vector still holds the four good entries when the first bad file is read, so a
        // failed read has to empty it and not just return false.
        EXPECT_TRUE(read.empty()) << what;
    }
    // Curves whose counts break the curve layout, or a curve of no segment.
    for (const Entry& e : {Make(1, 1, 8), Make(1, 0, 6), Make(1, 1, 4), Make(0, 0, 1)}) {
        // Seven points fit a curve as 3 x 2 + 1; 8 and 6 do not fit that pattern. Four points do
        // fit, but a closed curve counts one segment fewer than an open one, which leaves none.
        // The last entry is a polygon of a single point.
        EXPECT_FALSE(CFigPartsLibrary::ReadBytes(CFigPartsLibrary::Write({e}), read))
            << e.type << "/" << e.closed << "/" << e.points.size();
    }
    // Coordinates far outside the box, the most negative int among them.
    const std::pair<POINT, bool> corners[] = {
        {{4096, -4096}, true}, {{-4096, 4096}, true}, {{4097, 0}, false},    {{0, -4097}, false},
        {{INT_MIN, 0}, false}, {{0, INT_MIN}, false}, {{INT_MAX, 0}, false},
    };
    // The limit of 4096 is inclusive on both sides, and one step beyond fails. INT_MIN has its own
    // cases because its negation does not fit in an int, so a range check built on the absolute
    // value would go wrong there.
    for (const auto& [corner, usable] : corners) {
        Entry e = Make(0, 0, 3);
        e.points[1] = corner;
        EXPECT_EQ(CFigPartsLibrary::ReadBytes(CFigPartsLibrary::Write({e}), read), usable)
            << corner.x << "," << corner.y;
    }
}

TEST(FigPartsLibrary, TheShippedLibraryLoadsWithCurvesAndPolygons)
{
    std::vector<Entry> entries;
    ASSERT_TRUE(
        CFigPartsLibrary::Read(CProgramFolder::FindFile(CFigPartsLibrary::FileName()), entries));
    EXPECT_GE(entries.size(), 30u);
    int curves = 0;
    for (const Entry& e : entries) {
        curves += e.type == 1;
        // The box is 0 to 256 with both ends included, far tighter than the 4096 the reader
        // accepts.
        for (const POINT& p : e.points) {
            EXPECT_GE(p.x, 0) << e.name;
            EXPECT_LE(p.x, 256) << e.name;
            EXPECT_GE(p.y, 0) << e.name;
            EXPECT_LE(p.y, 256) << e.name;
        }
    }
    EXPECT_GE(curves, 10);
}

TEST(FigPartsLibrary, PartsFromEntries)
{
    // MakePart returns a new part that the caller owns, hence the smart pointer at each call.
    std::unique_ptr<CTxParts> open(CFigPartsLibrary::MakePart(Make(1, 0, 7)));
    auto* curve = dynamic_cast<CTxBezierParts*>(open.get());
    ASSERT_NE(curve, nullptr);
    // Seven stored points make (7 - 1) / 3 = 2 segments, and the open curve comes out with three
    // points more, 10. The closed entry below keeps its 7 points and counts 1 segment. In both,
    // the points number 3 x (segments + 1) + 1.
    EXPECT_EQ(curve->GetPointCount(), 10);
    EXPECT_EQ(curve->GetSegmentCount(), 2);
    std::unique_ptr<CTxParts> closed(CFigPartsLibrary::MakePart(Make(1, 1, 7)));
    curve = dynamic_cast<CTxBezierParts*>(closed.get());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetPointCount(), 7);
    EXPECT_EQ(curve->GetSegmentCount(), 1);
    std::unique_ptr<CTxParts> poly(CFigPartsLibrary::MakePart(Make(0, 1, 5)));
    ASSERT_NE(dynamic_cast<CTxPolyParts*>(poly.get()), nullptr);
    // One point fewer than the entry stores. The last stored point is (40, 148) and the first (0,
    // 0), so the drop does not depend on the two being equal.
    EXPECT_EQ(poly->GetPointCount(), 4);
}

TEST(FigPartsPopup, SeventeenEntriesScrollOverTwoFirstRows)
{
    CFigPartsPopup popup;
    std::vector<Entry> entries(17, Make(0, 0, 3));
    popup.SetEntries(entries);
    // Four entries to a row put 17 entries on five rows, and four rows are in view, so the first
    // row can be 0 or 1.
    EXPECT_EQ(popup.GreatestFirstRow(), 1);
    popup.ScrollTo(5);
    EXPECT_EQ(popup.FirstRow(), 1);
    // Rows are counted from the top of the view: with one row scrolled away, row 3 is the fifth
    // row and holds entry 16 alone.
    EXPECT_EQ(popup.EntriesInRow(3), 1);
    const int s = popup.CellSize();
    // The cells begin 4 pixels in from the edge; half a cell more aims at the middle of the cell
    // in column 0, row 3.
    popup.ClickAt(QPoint(4 + s / 2, 4 + 3 * s + s / 2));
    EXPECT_EQ(popup.SelectedIndex(), 16);
    popup.ClickAt(QPoint(4 + s + s / 2, 4 + 3 * s + s / 2)); // past the last entry
    EXPECT_EQ(popup.SelectedIndex(), 16);
}

// Open puts a library file in place first and then builds the sheet, since the sheet's parts page
// reads it from there. The folders and the site are declared before the sheet so that they outlive
// it.
struct PageFixture : ::testing::Test {
    ScopedTestFolders folders;
    RecordingSite site;
    std::unique_ptr<CFigureSheet> sheet;

    void Open(const QByteArray& library)
    {
        QFile f(folders.UseProgramDir() + QStringLiteral("/Quorvi3.pts"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(library);
        f.close();
        sheet = std::make_unique<CFigureSheet>();
        sheet->SetSite(&site);
        sheet->show();
        sheet->TabControl()->setCurrentWidget(sheet->PartsPage());
    }
    ~PageFixture() override { sheet.reset(); }
};

TEST_F(PageFixture, InsertingALibraryFigureGivesAClosedPartWithTheSheetsStyles)
{
    Open(CFigPartsLibrary::Write({Make(1, 0, 7), Make(0, 1, 5)}));
    CFigPartsPage& page = *sheet->PartsPage();
    ASSERT_EQ(page.Popup()->Entries().size(), 2u);
    // The styles are set in the sheet's working records, not on the pages, to show that the
    // inserted part takes them from there.
    sheet->Working().line.color = RGB(1, 2, 3);
    sheet->Working().paint.fillKind = 1;
    sheet->Working().paint.color = RGB(9, 8, 7);

    page.Popup()->ClickAt(QPoint(6, 6));
    page.InsertButton()->click();
    ASSERT_EQ(site.inserted.size(), 1u);
    auto* curve = dynamic_cast<CTxBezierParts*>(site.inserted[0].get());
    ASSERT_NE(curve, nullptr);
    // The library entry is open, yet the inserted curve is closed, and the working record is
    // switched to closed with it, as checked below.
    EXPECT_EQ(curve->IsClosed(), 1);
    EXPECT_EQ(curve->GetPointCount(), 10);
    EXPECT_EQ(curve->GetLineStyle().color, RGB(1, 2, 3));
    EXPECT_EQ(curve->GetPaintStyle().color, RGB(9, 8, 7));
    // A successful insert clears the choice; -1 stands for no figure chosen.
    EXPECT_EQ(page.Popup()->SelectedIndex(), -1);
    EXPECT_EQ(sheet->Working().closed, 1);

    // The document refuses the next one: nothing is kept.
    site.refuse = 1;
    // One cell to the right of the first click, so the polygon entry is chosen.
    page.Popup()->ClickAt(QPoint(6 + page.Popup()->CellSize(), 6));
    EXPECT_EQ(page.Insert(), 0);
    // The site takes ownership just when it returns 1. A refused part stays with the page, and the
    // count here remains at the first insert.
    EXPECT_EQ(site.inserted.size(), 1u);
    // Nothing chosen: the message, no insert.
    EXPECT_EQ(page.Insert(), 0);
    ASSERT_FALSE(CMessageBoxScript::History().empty());
    EXPECT_EQ(CMessageBoxScript::History().back().id, 42159u);
}

TEST_F(PageFixture, ADamagedLibraryShowsTheMessageAndNoFigures)
{
    QByteArray bytes = CFigPartsLibrary::Write({Make(0, 0, 3)});
    bytes[10] = 2; // version 2
    Open(bytes);
    EXPECT_TRUE(sheet->PartsPage()->Popup()->Entries().empty());
    // The sheet is shown with this page in front, so the popup being invisible means that it was
    // hidden itself.
    EXPECT_FALSE(sheet->PartsPage()->Popup()->isVisible());
    ASSERT_FALSE(CMessageBoxScript::History().empty());
    EXPECT_EQ(CMessageBoxScript::History().front().text,
              QStringLiteral("図形部品ファイルを読み込めません！"));
}

} // namespace
