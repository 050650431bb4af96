// OLE parts and their client items: the stored bytes of an embedded object survive loading and
// saving, bodies that cannot be delimited are refused, the extent arithmetic, share counting
// through shallow and deep clones with the weak owner reference, the item rectangle and the
// placeholder drawing.

#include "PartsTestUtil.h"
#include "platform/MetafileBuilder.h"

#include "model/CTxCntrItem.h"
#include "model/CTxContainerDocument.h"
#include "model/CTxOLEParts.h"
#include "model/CTxPage.h"
#include "model/CTxPageDocument.h"
#include "model/ModelClasses.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"
#include "platform/CDC.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

using partstest::Bytes;

namespace {

// Stands in for both the page document and the container document, and records each notification
// so that a test can see what an item reported after its extent changed.
class Doc : public partstest::TestDocumentT<CTxPageDocument>, public CTxContainerDocument {
public:
    std::vector<std::pair<int, CTxParts*>> updates;
    int modified = 0;
    void UpdateAllViewsForParts(int hint, CTxParts* part) override
    {
        // The part pointer is stored as a plain address, so an entry may be compared with a part
        // but not followed once that part is deleted.
        updates.emplace_back(hint, part);
    }
    void SetModifiedFlag() override { ++modified; }
};

// A compound file of three 512-byte sectors: header, FAT, directory.
QByteArray CompoundFile(int sectors = 3, WORD byteOrder = 0xFFFE)
{
    // Starting from zeros leaves just the non-zero fields to write. The count includes the header,
    // so sector n of the file starts at (n + 1) * 512, and three sectors make 1536 bytes.
    QByteArray f(sectors * 512, '\0');
    auto put16 = [&f](int at, int v) {
        f[at] = char(v & 0xFF);
        f[at + 1] = char((v >> 8) & 0xFF);
    };
    // Writes the low byte first, as the format wants: 0xFFFFFFFE becomes FE FF FF FF.
    auto put32 = [&f](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        f[i] = char(sig[i]);
    put16(0x18, 0x3E);
    // Major version 3 goes with the sector shift of 9 below, which gives 512-byte sectors. The
    // shift of 6 gives mini sectors of 64 bytes.
    put16(0x1A, 3);
    put16(0x1C, byteOrder);
    put16(0x1E, 9);
    put16(0x20, 6);
    put32(0x2C, 1); // one FAT sector
    put32(0x30, 1); // directory in sector 1
    // The mini stream cutoff of 4096 bytes: streams below it live in the mini stream.
    // CompoundFileWith has to split at the same size.
    put32(0x38, 0x1000);
    // End of chain in place of a first sector: the file has neither a mini FAT nor, in the next
    // field, a further list of FAT sectors.
    put32(0x3C, 0xFFFFFFFE);
    put32(0x44, 0xFFFFFFFE);
    put32(0x4C, 0); // FAT in sector 0
    // The header has room for 109 FAT sector numbers. The first is used, and the other 108 must be
    // marked free, since a zero there would name sector 0.
    for (int i = 1; i < 109; ++i)
        put32(0x4C + 4 * i, 0xFFFFFFFF);
    // The FAT sector describes itself first with its own marker, then the directory as a chain of
    // one sector. The remaining entries are free, including those of any sector beyond the third
    // that a caller asked for.
    put32(512, 0xFFFFFFFD);
    put32(516, 0xFFFFFFFE);
    for (int i = 2; i < 128; ++i)
        put32(512 + 4 * i, 0xFFFFFFFF);
    // A root entry name, so that the directory is not all zero.
    const char* root = "R\0o\0o\0t\0";
    // The name is UTF-16 with zero bytes in between, so a string copy would stop after the R. The
    // eight bytes are counted out instead, into sector 1 at offset 1024.
    for (int i = 0; i < 8; ++i)
        f[1024 + i] = root[i];
    return f;
}

// A compound file of 512-byte sectors holding one stream: a small stream (below 4096 bytes) in
// the mini stream, a larger one in sectors of its own.
QByteArray CompoundFileWith(const std::u16string& name, const QByteArray& stream)
{
    const bool small = stream.size() < 4096;
    // A small stream is rounded up to whole 64-byte mini sectors: 100 bytes take 128, which then
    // fit in one 512-byte sector. A large one keeps its size here and is rounded in the next step.
    const int dataBytes = small ? (stream.size() + 63) / 64 * 64 : stream.size();
    const int dataSectors = (dataBytes + 511) / 512;
    const int first = small ? 3 : 2; // FAT 0, directory 1, (mini FAT 2)
    const int sectors = first + dataSectors;
    // The extra sector is the header, which the sector numbers do not count.
    QByteArray f = CompoundFile(1 + sectors);
    auto put16 = [&f](int at, int v) {
        f[at] = char(v & 0xFF);
        f[at + 1] = char((v >> 8) & 0xFF);
    };
    auto put32 = [&f](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    auto sector = [](int s) { return (s + 1) * 512; };
    // A small stream needs a mini FAT, placed in sector 2. A large one has none, so the start is
    // end of chain and the count is zero.
    put32(0x3C, small ? 2 : 0xFFFFFFFE);
    put32(0x40, small ? 1 : 0);
    // FAT: itself, the directory, the mini FAT, then the data chain.
    put32(sector(0) + 8, small ? 0xFFFFFFFE : 3);
    // Each entry names the next sector and the last one ends the chain. For a large stream the
    // loop starts at entry 2 and replaces the value just written there. One FAT sector has 128
    // entries, so a stream needing more sectors than that would write its chain into the
    // directory.
    for (int s = first; s < sectors; ++s)
        put32(sector(0) + 4 * s, s + 1 < sectors ? std::uint32_t(s + 1) : 0xFFFFFFFE);
    // Directory: the root entry, then the stream.
    const std::u16string root = u"Root Entry";
    const int dir = sector(1);
    // CompoundFile has already put a name here, so the four 128-byte entries of the sector are
    // cleared before new ones are written.
    for (int i = 0; i < 128 * 4; ++i)
        f[dir + i] = '\0';
    for (std::size_t i = 0; i < root.size(); ++i)
        put16(dir + 2 * int(i), root[i]);
    // The name length is in bytes and counts the closing zero: ten characters give 22.
    put16(dir + 64, int(root.size() + 1) * 2);
    f[dir + 66] = 5;
    // The root entry owns the mini stream, so its start and size are those of the data sectors
    // when the stream is small. Otherwise there is no mini stream, and it gets end of chain and
    // zero.
    put32(dir + 116, small ? std::uint32_t(first) : 0xFFFFFFFE);
    put32(dir + 120, small ? std::uint32_t(dataBytes) : 0);
    const int e = dir + 128;
    for (std::size_t i = 0; i < name.size(); ++i)
        put16(e + 2 * int(i), name[i]);
    put16(e + 64, int(name.size() + 1) * 2);
    f[e + 66] = 2;
    // For a small stream this is a mini sector number, counted inside the mini stream and
    // therefore 0. For a large one it is an ordinary sector number.
    put32(e + 116, small ? 0 : std::uint32_t(first));
    // The exact size, not the rounded one, tells a reader where the data ends within its last
    // sector.
    put32(e + 120, std::uint32_t(stream.size()));
    if (small) {
        const int miniSectors = dataBytes / 64;
        // The mini FAT chains the 64-byte pieces. A stream of 100 bytes has two: entry 0 holds 1,
        // entry 1 ends the chain and the rest are free. Below 4096 bytes there are at most 64
        // pieces, so one sector is enough.
        for (int i = 0; i < 128; ++i)
            put32(sector(2) + 4 * i,
                  i < miniSectors ? (i + 1 < miniSectors ? std::uint32_t(i + 1) : 0xFFFFFFFE)
                                  : 0xFFFFFFFF);
    }
    // Replaces as many bytes as it inserts, so the file keeps its length and the tail of the last
    // sector stays zero.
    f.replace(sector(first), stream.size(), stream);
    return f;
}

// A presentation stream of a standard clipboard format.
QByteArray Presentation(DWORD format, const std::vector<BYTE>& data, DWORD declared = 0)
{
    Bytes b;
    b.Dword(0xFFFFFFFF).Dword(format).Dword(4);
    b.Dword(1).Dword(0xFFFFFFFF).Dword(0).Dword(0).Dword(1000).Dword(1000);
    // A non-zero declared size overrides the real one, which lets a case claim more data than
    // follows. Zero means the real size.
    b.Dword(declared ? declared : DWORD(data.size()));
    b.Append(QByteArray(reinterpret_cast<const char*>(data.data()), int(data.size())));
    return b.Data();
}

// The record of an OLE part of schema 5 whose item body is leading + count + storage.
QByteArray OleRecord(const QByteArray& leading, DWORD count, const QByteArray& storage)
{
    Bytes b;
    b.NewObject("CTxOLEParts", 5);
    // Two corner points give a box of 500 by 300, which agrees with the extent of 5000 by 3000
    // below at ten extent units to one page unit.
    b.Dword(2).Point(10, 20).Point(510, 320).Int(0).Int(0).Int(0).Int(0).Word(0);
    b.Double(30).Word(0);
    // The stored extent of the part, which comes after the fields shared with other parts and
    // before the item.
    b.Int(5000).Int(3000);
    b.NewObject("CTxCntrItem", 0);
    // The count is written as given and not taken from the storage, so that a case can pass one
    // that does not match.
    b.Append(leading).Dword(count).Append(storage);
    return b.Data();
}

// An item whose deletion can be seen.
class ProbeItem : public CTxCntrItem {
public:
    explicit ProbeItem(bool* dead, CTxPageDocument* doc = nullptr, CTxOLEParts* owner = nullptr)
        : CTxCntrItem(doc, owner), m_dead(dead)
    { }
    ~ProbeItem() override { *m_dead = true; }

private:
    // Not owned. The destructor writes through it, so the flag must be declared before whatever
    // holds the item.
    bool* m_dead;
};

std::string Str(const QByteArray& b)
{
    // The length is passed on because the stored bytes contain zeros, at which a plain C string
    // would end.
    return std::string(b.constData(), std::size_t(b.size()));
}

class OlePartsTest : public ::testing::Test {
protected:
    // The records name their classes, so the model classes have to be registered before a test
    // reads one.
    void SetUp() override { RegisterModelClasses(); }
};

} // namespace

TEST_F(OlePartsTest, StoredBytesSurviveLoadAndSave)
{
    const QByteArray storage = CompoundFile(4);
    // Ten bytes ahead of the count. The loader has to find where they end and the storage begins,
    // since the record does not state their length.
    const QByteArray leading = QByteArray::fromHex("0100"
                                                   "07000000"
                                                   "ffffffff");
    const QByteArray bytes = OleRecord(leading, DWORD(storage.size()), storage);
    Doc doc;
    auto loaded = partstest::LoadObject(bytes, &doc);
    auto* part = dynamic_cast<CTxOLEParts*>(loaded.get());
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetItem(), nullptr);
    // Loading has to set up both sides of the link: the part holds the item with a count of one,
    // and the item knows the part as its owner.
    EXPECT_EQ(part->GetItem()->GetOwner(), part);
    EXPECT_EQ(part->GetItem()->GetShareCount(), 1);
    EXPECT_EQ(part->GetItem()->GetLeadingBytes(), Str(leading));
    EXPECT_EQ(part->GetItem()->GetStorageBytes(), Str(storage));
    EXPECT_EQ(part->GetStoredExtent().cx, 5000);
    // Comparing the whole record covers the fields of the part as well as the item body.
    EXPECT_EQ(partstest::StoreObject(part), bytes);

    // Without leading fields, too.
    const QByteArray bare = OleRecord(QByteArray(), DWORD(storage.size()), storage);
    auto again = partstest::LoadObject(bare, &doc);
    EXPECT_EQ(partstest::StoreObject(again.get()), bare);
}

TEST_F(OlePartsTest, ItemMetTwiceInOneStreamIsShared)
{
    Doc doc;
    auto loaded = partstest::LoadObject(OleRecord(QByteArray(), 3 * 512, CompoundFile()), &doc);
    auto* a = static_cast<CTxOLEParts*>(loaded.get());
    // The shallow clone holds the same item, so the archive meets one object twice and can write a
    // back reference the second time.
    std::unique_ptr<CTxParts> b(a->Clone(1));
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        ar.WriteObject(a);
        ar.WriteObject(b.get());
        // Closing completes the buffer before it is opened again for reading.
        ar.Close();
    }
    CArchive ar(&bytes, CArchive::load);
    std::unique_ptr<CObject> x(ar.ReadObject());
    std::unique_ptr<CObject> y(ar.ReadObject());
    auto* px = static_cast<CTxOLEParts*>(x.get());
    auto* py = static_cast<CTxOLEParts*>(y.get());
    ASSERT_EQ(px->GetItem(), py->GetItem());
    EXPECT_EQ(px->GetItem()->GetShareCount(), 2);
    // Whichever part was the owner after loading, the one that remains must be the owner once the
    // other has gone.
    y.reset();
    EXPECT_EQ(px->GetItem()->GetShareCount(), 1);
    EXPECT_EQ(px->GetItem()->GetOwner(), px);
}

TEST_F(OlePartsTest, BodiesThatCannotBeDelimitedAreRefused)
{
    const QByteArray good = CompoundFile();
    QByteArray wrongVersion = good;
    wrongVersion[0x1A] = 4; // version 4 needs 4096-byte sectors
    // The good storage is 1536 bytes. A count of 512 covers its header alone, 2048 runs past its
    // end, and 2044 matches the bytes present but is no multiple of 512. The last case keeps 300
    // bytes of the whole record, far less than the storage needs.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no compound file", OleRecord(QByteArray(300, 'x'), 0, QByteArray(40, 'y'))},
        {"count too small", OleRecord(QByteArray(), 512, good)},
        {"count beyond the stream", OleRecord(QByteArray(), 4 * 512, good)},
        {"not whole sectors",
         OleRecord(QByteArray(), 4 * 512 - 4, CompoundFile(4).left(4 * 512 - 4))},
        {"byte order", OleRecord(QByteArray(), 3 * 512, CompoundFile(3, 0xFEFF))},
        {"version and sector size", OleRecord(QByteArray(), 3 * 512, wrongVersion)},
        {"cut short", OleRecord(QByteArray(), 3 * 512, good).left(300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps a refused load from affecting the next one.
        Doc doc;
        EXPECT_THROW(partstest::LoadObject(c.bytes, &doc), CArchiveException);
    }
}

TEST_F(OlePartsTest, PartIsSizedFromTheObjectsExtent)
{
    Doc doc;
    CTxPage page(&doc);
    // The box has no size yet, so the first extent has to supply it, while the top left corner at
    // 100, 200 stays fixed throughout.
    auto* part = new CTxOLEParts(DRect{100, 200, 100, 200});
    page.AddParts(part);
    auto* item = new CTxCntrItem(&doc, part);
    // The part already has the item from the constructor. The count is set by hand to match this
    // one holder.
    item->SetShareCount(1);
    EXPECT_EQ(part->GetItem(), item);

    // Without an extent nothing changes.
    EXPECT_EQ(item->UpdateFromExtent(), 1);
    EXPECT_EQ(part->GetRect(), (DRect{100, 200, 100, 200}));
    EXPECT_EQ(doc.modified, 0);

    // The steps depend on their order, since each starts from the box and extent the last one
    // left. Step one gives 5000 / 10 = 500 for the width. Step three stores 5000 by 6000 but keeps
    // the box at 1000 by 300. Step four then yields 1000 * 10000 / 5000 = 2000 and 300 * 12000 /
    // 6000 = 600.
    const struct {
        const char* name;
        SIZE extent;
        bool active;
        DRect want;
    } steps[] = {
        {"new object: 0.01 mm become 0.1 mm", {5000, 3000}, false, {100, 200, 600, 500}},
        {"server doubles the width", {10000, 3000}, false, {100, 200, 1100, 500}},
        {"active in place: only the stored extent", {5000, 6000}, true, {100, 200, 1100, 500}},
        {"scaled from the stored extent", {10000, 12000}, false, {100, 200, 2100, 800}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        item->SetItemState(s.active ? COleClientItem::activeState : COleClientItem::loadedState);
        item->SetExtent(s.extent);
        // Cleared so that the update found at the end belongs to this step.
        doc.updates.clear();
        item->UpdateFromExtent();
        EXPECT_EQ(part->GetRect(), s.want);
        EXPECT_EQ(part->GetStoredExtent().cx, s.extent.cx);
        EXPECT_EQ(part->GetStoredExtent().cy, s.extent.cy);
        ASSERT_FALSE(doc.updates.empty());
        EXPECT_EQ(doc.updates.back(), std::make_pair(2, static_cast<CTxParts*>(part)));
    }
    // One for each step, including the active one that left the box alone.
    EXPECT_EQ(doc.modified, 4);
    EXPECT_EQ(item->IsBlank(), FALSE);
    // Zero leaves the part alive and hands it back to the test, which deletes it below. Off the
    // page, the item counts as blank.
    page.RemoveParts(part, 0);
    EXPECT_EQ(item->IsBlank(), TRUE);
    delete part;
}

TEST_F(OlePartsTest, SharedItemOutlivesEveryHolderButTheLast)
{
    // Every order of deleting three parts that share one item.
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
    // The part that was the owner first goes at the start, at the end and in the middle, so
    // ownership has to move at different moments.
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        // Declared before the parts, because the item sets it while the last of them is being
        // deleted.
        bool dead = false;
        std::unique_ptr<CTxParts> parts[3];
        auto* first = new CTxOLEParts(DRect{0, 0, 10, 10});
        parts[0].reset(first);
        auto* item = new ProbeItem(&dead, nullptr, first);
        item->SetShareCount(1);
        parts[1].reset(first->Clone(1)); // undo copies share the item
        // A clone of a clone must count on the same item: one, then two, then three holders.
        parts[2].reset(parts[1]->Clone(1));
        EXPECT_EQ(item->GetShareCount(), 3);
        for (int k = 0; k < 3; ++k) {
            const int i = order[k];
            parts[i].reset();
            if (k < 2) {
                EXPECT_FALSE(dead);
                // The owner is always a part that still exists.
                CTxOLEParts* owner = item->GetOwner();
                // Needed before the search below, as the slots of deleted parts are null and would
                // match a null owner.
                ASSERT_NE(owner, nullptr);
                bool alive = false;
                for (const auto& p : parts)
                    alive = alive || p.get() == owner;
                EXPECT_TRUE(alive);
                EXPECT_EQ(owner->GetItem(), item);
                // What reaches the owner through the item works on the survivor.
                EXPECT_EQ(item->IsBlank(), TRUE); // on no page
                // An owner pointer left on a deleted part would be followed here.
                item->InvalidatePart();
                item->OnChange(COleClientItem::kChanged, 0);
            }
        }
        EXPECT_TRUE(dead);
    }
}

TEST_F(OlePartsTest, DeepCloneOnADocumentsPageCopiesTheObject)
{
    Doc doc;
    CTxPage page(&doc);
    auto loaded = partstest::LoadObject(OleRecord(QByteArray("ab"), 3 * 512, CompoundFile()), &doc);
    // The page takes the part over, so the smart pointer has to let go of it.
    auto* part = static_cast<CTxOLEParts*>(loaded.release());
    page.AddParts(part);
    CTxCntrItem* item = part->GetItem();

    std::unique_ptr<CTxParts> deep(part->Clone(0));
    auto* copy = static_cast<CTxOLEParts*>(deep.get());
    ASSERT_NE(copy->GetItem(), nullptr);
    EXPECT_NE(copy->GetItem(), item);
    EXPECT_EQ(copy->GetItem()->GetShareCount(), 1);
    EXPECT_EQ(copy->GetItem()->GetOwner(), copy);
    EXPECT_EQ(copy->GetItem()->GetStorageBytes(), item->GetStorageBytes());
    EXPECT_EQ(copy->GetStoredExtent().cx, 5000);
    // The deep copy must leave the source as it was, with its own item and a count of one.
    EXPECT_EQ(item->GetOwner(), part);
    EXPECT_EQ(item->GetShareCount(), 1);

    // Off a document's page, even a copy asked to be deep shares the item.
    page.RemoveParts(part, 0);
    // The document is reached through the page, so the link is cleared as well before the next
    // clone.
    part->SetPage(nullptr);
    std::unique_ptr<CTxParts> loose(part->Clone(0));
    EXPECT_EQ(static_cast<CTxOLEParts*>(loose.get())->GetItem(), item);
    EXPECT_EQ(item->GetShareCount(), 2);
    // The loose clone is now the last holder and has to become the owner.
    delete part;
    EXPECT_EQ(item->GetOwner(), loose.get());
}

TEST_F(OlePartsTest, TurnedPartDrawsItsPlaceholderInTheShrunkBox)
{
    CTxOLEParts part(DRect{0, 0, 100, 100});
    part.SetAngle(45);
    DRect r;
    part.GetItemRect(r);
    // A square of 100 turned by 45 degrees leaves room for one of 70.7 about the same centre, so
    // it runs from about 14.6 to 85.4.
    EXPECT_NEAR(r.Width(), 100 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(r.Center().x, 50, 1e-9);
    EXPECT_EQ(part.CanRestoreAspectRatio(), 0);
    EXPECT_EQ(part.BeginInPlaceEdit(nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(part.GetAngle(), 45); // nothing to activate: the part stays as it is

    QImage image(100, 100, QImage::Format_RGB32);
    // White shows which pixels the drawing left untouched.
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    part.Draw(&dc, nullptr); // no item: nothing
    EXPECT_EQ(image.pixel(40, 50), qRgb(255, 255, 255));
    // The part lives on the stack but the item on the heap: the count of one lets the part release
    // it at the end of the test.
    auto* item = new CTxCntrItem(nullptr, &part);
    item->SetShareCount(1);
    part.Draw(&dc, nullptr);
    EXPECT_EQ(image.pixel(40, 50), qRgb(224, 224, 224));
    // The point 5, 5 lies in the box of the part but outside the shrunk one, which starts near
    // 14.6.
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(OlePartsTest, DrawsTheStoredPresentation)
{
    // The records set a window of 100 by 100, create a solid brush whose colour has just its low
    // byte, red, set, select it and fill the whole window. A red pixel therefore proves that the
    // metafile was played.
    mftest::Wmf wmf(1);
    wmf.Rec(0x020C, {100, 100})
        .Rec(0x02FC, {0, 0x00FF, 0x0000, 0})
        .Rec(0x012D, {0})
        .Rec(0x041B, {100, 100, 0, 0});
    const QRgb grey = qRgb(224, 224, 224), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    // A format of 0 means that no usable presentation was found, and the grey of the placeholder
    // is then expected. The colours of the bitmaps and the metafile differ from it, so the pixel
    // tells which path drew.
    const struct {
        const char* name;
        std::u16string stream;
        QByteArray presentation;
        DWORD format;
        QRgb centre;
    } cases[] = {
        {"small bitmap, in the mini stream", u"\u0002OlePres000",
         Presentation(8, mftest::SolidDib(4, 4, RGB(0, 0, 255))), 8, blue},
        {"large bitmap, in sectors of its own", u"\u0002OlePres001",
         Presentation(8, mftest::SolidDib(64, 32, RGB(0, 0, 255))), 8, blue},
        {"metafile", u"\u0002OlePres000", Presentation(3, wmf.Build()), 3, red},
        {"data longer than the stream", u"\u0002OlePres000",
         Presentation(8, mftest::SolidDib(4, 4, RGB(0, 0, 255)), 5000), 0, grey},
        {"another stream name", u"\u0001Ole", Presentation(8, mftest::SolidDib(4, 4, 0)), 0, grey},
        {"a registered format", u"\u0002OlePres000", Presentation(0xC001, {1, 2, 3}), 0, grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTxOLEParts part(DRect{0, 0, 40, 40});
        auto* item = new CTxCntrItem(nullptr, &part);
        item->SetShareCount(1);
        const QByteArray file = CompoundFileWith(c.stream, c.presentation);
        // Succeeds in the cases without a usable presentation too, since a storage may be valid
        // and still have nothing to draw.
        ASSERT_TRUE(item->SetStoredBytes(std::string(), Str(file)));
        EXPECT_EQ(item->GetPresentationFormat(), c.format);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        part.Draw(&dc, nullptr);
        EXPECT_EQ(image.pixel(20, 8), c.centre); // off the placeholder's cross
        // The bytes are kept as they are, and so is the presentation of a copy.
        EXPECT_EQ(item->GetStorageBytes(), Str(file));
        // Has neither document nor owner and lives on the stack, so no part may hold it.
        CTxCntrItem copy;
        ASSERT_TRUE(copy.CloneItemFrom(*item));
        EXPECT_EQ(copy.GetPresentationFormat(), c.format);
    }
}
