// The card background: placement of its picture by fit mode, drawing, the stored form of every
// document version, sharing of its picture item, and the search for a picture that is missing.

#include "PartsTestUtil.h"
#include "tests/TestFolders.h"

#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "model/CTxPageDocument.h"
#include "model/ModelClasses.h"

#include "graphics/CArchive.h"
#include "graphics/CDIB.h"
#include "graphics/PaintStyle.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using partstest::Bytes;

namespace {

using Doc = partstest::TestDocumentT<CTxPageDocument>;

// A picture of one row of the given colours (0xRRGGBB), one pixel each.
CTxImageItem* RowPicture(std::initializer_list<QRgb> colours)
{
    // RGB32 has no alpha, so the colours can be given as plain 0xRRGGBB.
    QImage image(int(colours.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (QRgb c : colours)
        image.setPixel(x++, 0, c);
    CGlobalMem dib = PackedDibFromImage(image);
    // The item goes to the caller, and the tests hand it to a background through AdoptPicture,
    // which then holds the one share.
    auto* item = new CTxImageItem;
    EXPECT_EQ(item->AttachDIB(dib), 1);
    return item;
}

QImage Render(CTxBackGround& bg, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The white ground marks pixels that were not drawn. The tests use a canvas larger than the
    // background area, so drawing past its edge would show.
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    bg.DrawBackground(&dc, nullptr, 0);
    return image;
}

} // namespace

TEST(Background, PlacementByFitMode)
{
    PictureStyle style;
    CTxBackGround::InitPictureStyle(style);
    // The 4:1 picture covers by height: 550 high makes it 2200 wide, and (910 - 2200) / 2 = -645.
    // Fitted to the width it is 227.5 high, and (550 - 227.5) / 2 = 161.25.
    const struct {
        int mode;
        double left, top, right, bottom;
    } cases[] = {
        // 400 x 100 on 910 x 550
        {CTxBackGround::kCover, -645, 0, 1555, 550},
        {CTxBackGround::kFitHeight, -645, 0, 1555, 550},
        {CTxBackGround::kFitWidth, 0, 161.25, 910, 388.75},
        {CTxBackGround::kStretch, 0, 0, 910, 550},
        {17, -645, 0, 1555, 550}, // unknown modes act as cover
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // After the mode and the picture size come the four edges of the area, not its width and
        // height. The custom test below shows this with an area that does not start at 0.
        const auto p = CTxBackGround::ComputePlacement(c.mode, 400, 100, 0, 0, 910, 550, style);
        EXPECT_DOUBLE_EQ(p.left, c.left);
        EXPECT_DOUBLE_EQ(p.top, c.top);
        EXPECT_DOUBLE_EQ(p.right, c.right);
        EXPECT_DOUBLE_EQ(p.bottom, c.bottom);
        EXPECT_EQ(p.rotation, 0);
    }
    // A tall picture covers by width.
    const auto tall =
        CTxBackGround::ComputePlacement(CTxBackGround::kCover, 100, 400, 0, 0, 910, 550, style);
    // The scale is 910 / 100 = 9.1, so the height becomes 3640. Scaling to the height of 550 would
    // leave the picture just 137.5 wide.
    EXPECT_DOUBLE_EQ(tall.right - tall.left, 910);
    EXPECT_DOUBLE_EQ(tall.bottom - tall.top, 3640);
}

TEST(Background, CustomPlacement)
{
    PictureStyle style;
    CTxBackGround::InitPictureStyle(style);
    // At 200 the box is half the area in each direction: 455 x 275. Covering it takes the height
    // of 275, since the width of 455 would make the 4:1 picture only 113.75 high.
    style.sizeX = style.sizeY = 200;
    // A full turn is taken off and the fraction dropped, so 370.7 becomes 10.
    style.rotation = 370.7;
    // Box 455 x 275 made to cover 4:1 -> 1100 x 275, centred in 910 x 550.
    auto p =
        CTxBackGround::ComputePlacement(CTxBackGround::kCustom, 400, 100, 10, 20, 920, 570, style);
    EXPECT_DOUBLE_EQ(p.left, 10 + (910 - 1100) / 2);
    // This is integer division: 275 / 2 gives 137, so the expected top is 157 and not 157.5.
    // Custom placement centres on whole units here, while the fit modes above keep fractions such
    // as 161.25.
    EXPECT_DOUBLE_EQ(p.top, 20 + (550 - 275) / 2);
    EXPECT_DOUBLE_EQ(p.right - p.left, 1100);
    EXPECT_DOUBLE_EQ(p.bottom - p.top, 275);
    EXPECT_EQ(p.rotation, 10);

    // Offsets move by a percentage of the box; a zero size percentage draws nothing.
    style.rotation = 0;
    // A positive offset moves the picture to the left. Ten percent is taken of the covering width
    // of 1100, not of the area, so the left edge goes from -95 to -205.
    style.offsetX = 10;
    p = CTxBackGround::ComputePlacement(CTxBackGround::kCustom, 400, 100, 0, 0, 910, 550, style);
    EXPECT_DOUBLE_EQ(p.left, (910 - 1100) / 2 - 110);
    style.sizeX = 0;
    p = CTxBackGround::ComputePlacement(CTxBackGround::kCustom, 400, 100, 0, 0, 910, 550, style);
    EXPECT_EQ(p.right - p.left, 0);
}

TEST(Background, DrawsSolidAndPictureByFitMode)
{
    CTxBackGround bg;
    bg.SetArea(DRect{0, 0, 20, 10});
    // Kind 1 fills with the plain colour and kind 4 draws the picture. Adopting a picture is not
    // enough, which is why the test sets the kind as well.
    bg.GetPaintStyle().fillKind = 1;
    bg.GetPaintStyle().color = RGB(255, 0, 0);
    EXPECT_EQ(Render(bg, 30, 20).pixel(10, 5), qRgb(255, 0, 0));

    // Stretched over 20 columns each of the four pixels becomes 5 wide, so column 1 is red and
    // column 18 yellow.
    bg.AdoptPicture(RowPicture({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}));
    bg.GetPaintStyle().fillKind = 4;
    bg.SetFitMode(CTxBackGround::kStretch);
    QImage img = Render(bg, 30, 20);
    EXPECT_EQ(img.pixel(1, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(18, 5), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(25, 5), qRgb(255, 255, 255)); // clipped to the area
    // Fit height: 40 x 10 centred, so the area shows the middle two columns.
    bg.SetFitMode(CTxBackGround::kFitHeight);
    // At 40 columns each pixel is 10 wide and the first 10 columns fall off to the left. The area
    // then starts with green and ends with blue.
    img = Render(bg, 30, 20);
    EXPECT_EQ(img.pixel(1, 5), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(18, 5), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(25, 5), qRgb(255, 255, 255));
}

TEST(Background, PictureWithoutBitmapDrawsNothing)
{
    CTxBackGround bg;
    bg.SetArea(DRect{0, 0, 20, 10});
    // The item exists but no bitmap was attached to it. Drawing has to notice that and leave the
    // area white, without falling back to a plain colour.
    bg.AdoptPicture(new CTxImageItem);
    bg.GetPaintStyle().fillKind = 4;
    const QImage img = Render(bg, 30, 20);
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(Background, CloneSharesOrDuplicatesThePicture)
{
    // Allocated on the heap because the order of deletion is part of the test.
    auto* bg = new CTxBackGround;
    bg->AdoptPicture(RowPicture({0xFF0000, 0x00FF00}));
    CTxImageItem* item = bg->GetPicture();
    EXPECT_EQ(item->GetShareCount(), 1);

    // Clone(1) shares the picture item and raises its share count, while Clone(0) makes a separate
    // item with pixels of its own.
    auto* shared = static_cast<CTxBackGround*>(bg->Clone(1));
    EXPECT_EQ(shared->GetPicture(), item);
    EXPECT_EQ(item->GetShareCount(), 2);
    auto* own = static_cast<CTxBackGround*>(bg->Clone(0));
    ASSERT_NE(own->GetPicture(), item);
    EXPECT_EQ(own->GetPicture()->GetShareCount(), 1);
    EXPECT_EQ(own->GetPicture()->GetDIB()->GetPixelColor(1, 0), RGB(0, 255, 0));

    delete bg; // the shared copy keeps the item alive
    // Reading through item is still valid at this point because the shared copy holds the last
    // share. Once that copy is deleted the pointer must not be used.
    EXPECT_EQ(item->GetShareCount(), 1);
    EXPECT_EQ(shared->GetPicture()->GetDIB()->GetPixelColor(0, 0), RGB(255, 0, 0));
    delete shared;
    delete own;
}

namespace {

// The record of a background as a document of the given version stores it.
QByteArray OldRecord(int version, UINT schema, const PaintStyle& paint)
{
    Bytes b;
    // The fields up to the paint style depend on the schema, and what follows it depends on the
    // document version. A change to the stored form has to respect both.
    b.Dword(2).Point(0, 0).Point(910, 550).Int(0);
    if (schema >= 2)
        b.Int(0);
    // Schema 4 has two extra integers, and from 5 on a word follows them, so the two conditions
    // exclude each other. Schema 3 has neither.
    if (schema == 4)
        b.Int(0).Int(0);
    if (schema >= 5)
        b.Int(0).Int(0).Word(0);
    b.Double(0.0).Word(0);
    QByteArray tail;
    {
        CArchive ar(&tail, CArchive::store);
        WritePaintStyleRaw(ar, paint);
        // From version 0x1000 the picture's path follows, and from 0x2000 also the picture style,
        // as raw bytes of the structure, and the fit mode. The values 12 and 4 differ from the
        // defaults, so the reader cannot pass by leaving them out.
        if (version >= 0x1000)
            ar << std::string("C:\\bkg\\sky.bmp");
        if (version >= 0x2000) {
            PictureStyle style;
            CTxBackGround::InitPictureStyle(style);
            style.brightness = 12;
            ar.Write(&style, UINT(sizeof(style)));
            ar << std::int32_t(4);
        }
        // A mark behind the record. Reading it back intact shows that Serialize took exactly the
        // bytes of the record, neither more nor fewer.
        ar << DWORD(0xA5A55A5A);
        // Closing flushes the archive's buffer, so it has to happen before tail is appended.
        ar.Close();
    }
    b.Append(tail);
    return b.Data();
}

} // namespace

TEST(Background, ReadsTheStoredFormOfEachVersion)
{
    RegisterModelClasses();
    PaintStyle paint;
    paint.fillKind = 1;
    paint.color = RGB(1, 2, 3);
    // Each pair reaches another stage of the record: no path, path, path with style and fit mode,
    // and finally the longer schema fields with the same tail.
    const struct {
        int version;
        UINT schema;
    } cases[] = {{0x500, 2}, {0x1000, 3}, {0x2000, 4}, {0x3000, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        QByteArray bytes = OldRecord(c.version, c.schema, paint);
        Doc doc;
        // The version reaches Serialize through the document and the schema through the archive.
        // The schema is set by hand because the object is serialized directly, with no class
        // header in front of it.
        doc.version = c.version;
        CArchive ar(&bytes, CArchive::load);
        ar.m_pDocument = &doc;
        ar.SetObjectSchema(c.schema);
        CTxBackGround bg;
        bg.Serialize(ar);
        DWORD sentinel = 0;
        ar >> sentinel;
        EXPECT_EQ(sentinel, 0xA5A55A5Au);
        EXPECT_EQ(bg.GetPaintStyle().color, RGB(1, 2, 3));
        EXPECT_EQ(bg.GetPicturePath(), c.version >= 0x1000 ? "C:\\bkg\\sky.bmp" : "");
        // Fields that an older version lacks must end up at their defaults: an empty path, fit
        // mode 2 and brightness 0.
        EXPECT_EQ(bg.GetFitMode(), c.version >= 0x2000 ? 4 : 2);
        EXPECT_EQ(bg.GetPictureStyle().brightness, c.version >= 0x2000 ? 12 : 0);
        EXPECT_EQ(bg.GetPictureStyle().gamma, 1.0);
    }
}

TEST(Background, PictureSurvivesStoreAndLoad)
{
    RegisterModelClasses();
    CTxBackGround bg;
    bg.SetArea(DRect{0, 0, 910, 550});
    bg.AdoptPicture(RowPicture({0xFF0000, 0x00FF00, 0x0000FF}));
    bg.GetPaintStyle().fillKind = 4;
    bg.SetPicturePath("C:\\bkg\\sky.bmp");
    bg.SetFitMode(CTxBackGround::kFitWidth);
    bg.GetPictureStyle().sizeX = 150;

    // The picture is stored once by an archive without a file name and once by one that has a
    // name. Loading must give the same background from both.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named);
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // The inner block ends the archive and the buffer before bytes is read, so nothing is
            // left unwritten.
            CArchive ar(&buffer, CArchive::store, CArchive::kDefaultBufferSize,
                        named ? QStringLiteral("card.dat") : QString());
            bg.Serialize(ar);
            ar << DWORD(0xA5A55A5A);
            ar.Close();
        }
        Doc doc;
        CArchive ar(&bytes, CArchive::load);
        ar.m_pDocument = &doc;
        // Storing the object directly puts no schema in the data, so the reader has to be told the
        // one that matches.
        ar.SetObjectSchema(5);
        CTxBackGround back;
        back.Serialize(ar);
        DWORD sentinel = 0;
        ar >> sentinel;
        EXPECT_EQ(sentinel, 0xA5A55A5Au);
        // Asserted because the lines below go through the pointer and would crash without a
        // picture.
        ASSERT_NE(back.GetPicture(), nullptr);
        ASSERT_TRUE(back.GetPicture()->HasBitmap());
        // The loaded background is the sole holder, so no reference from the loading itself is
        // left behind.
        EXPECT_EQ(back.GetPicture()->GetShareCount(), 1);
        // The last pixel is checked, since a row that was cut short or had red and blue exchanged
        // would fail there.
        EXPECT_EQ(back.GetPicture()->GetDIB()->GetPixelColor(2, 0), RGB(0, 0, 255));
        EXPECT_EQ(back.GetFitMode(), CTxBackGround::kFitWidth);
        EXPECT_EQ(back.GetPictureStyle().sizeX, 150);
        EXPECT_EQ(back.GetPicturePath(), "C:\\bkg\\sky.bmp");
    }
}

TEST(Background, FindMissingPicture)
{
    // Declared first, so the folders set up for the test last until its end.
    ScopedTestFolders folders;
    const QString program = folders.UseProgramDir();
    QDir(program).mkpath(QStringLiteral("illust/Flower"));
    // An empty file will do, since the search goes by folder and file name and the picture is not
    // loaded here.
    QFile(program + QStringLiteral("/illust/Flower/ROSE.bmp")).open(QIODevice::WriteOnly);
    QDir(program).mkpath(QStringLiteral("disc/BKG"));
    QFile(program + QStringLiteral("/disc/BKG/sky.bmp")).open(QIODevice::WriteOnly);
    const QStringList discs{program + QStringLiteral("/disc/")};
    const QStringList none;

    struct Case {
        const char* stored;
        const QStringList* discs;
        std::vector<int> answers;
        const char* found; // relative to the program folder; null: the placeholder
        int boxes;
    };
    // The drive and leading folders of the stored path are ignored, and names match without regard
    // to case, so ILLUST\flower\rose.bmp finds illust/Flower/ROSE.bmp. A path with no catalogue
    // folder in it gives the placeholder.
    const Case cases[] = {
        {"D:\\DATA\\ILLUST\\flower\\rose.bmp", &none, {}, "illust/Flower/ROSE.bmp", 1},
        {"E:\\bkg\\sky.bmp", &discs, {}, "disc/BKG/sky.bmp", 1},
        {"E:\\bkg\\sky.bmp", &none, {IDNO}, nullptr, 2}, // asks for the disc, then gives up
        {"C:\\rose.bmp", &none, {}, nullptr, 1},         // one folder level only
        {"rose.bmp", &none, {}, nullptr, 1},
        {"C:\\PHOTOS\\flower\\rose.bmp", &none, {}, nullptr, 1}, // not a catalogue folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stands in for the real drives, so the outcome does not depend on the machine.
        CTxBackGround::SetCdRomRootsForTest(c.discs);
        // Clearing drops the history and any answers left from the previous case, so the number of
        // boxes belongs to this one.
        CMessageBoxScript::Clear();
        // Answers are queued before the call, because the boxes are shown and answered inside it.
        for (int a : c.answers)
            CMessageBoxScript::Push(a);
        const QString result = CTxBackGround::FindMissingPicture(c.stored);
        const auto& shown = CMessageBoxScript::History();
        // Asserted because shown.back() below needs at least one box. A successful search shows
        // one as well.
        ASSERT_EQ(int(shown.size()), c.boxes);
        if (c.found) {
            EXPECT_EQ(QDir::cleanPath(result), QDir::cleanPath(program + '/' + c.found));
            EXPECT_TRUE(shown.back().text.contains(QStringLiteral("です")));
        } else {
            // When the search fails the placeholder picture is returned, and the last box names
            // the path as it was stored.
            EXPECT_TRUE(result.endsWith(QStringLiteral("MeishiDef.bmp")));
            EXPECT_TRUE(shown.back().text.contains(QString::fromLatin1(c.stored)));
        }
    }
    // The roots are static and would outlive this test, so they are reset to keep later tests
    // unaffected.
    CTxBackGround::SetCdRomRootsForTest(nullptr);
    CMessageBoxScript::Clear();
}
