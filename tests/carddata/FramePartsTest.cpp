// Flow-in frames as objects: the text style record, the stored form of every kind and schema,
// damaged records, copies, content changes, attributes and the geometry a frame overrides.
#include "carddata/CTxFrameParts.h"
#include "carddata/CardDataClasses.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveDocument.h"
#include "graphics/CArchiveException.h"
#include "graphics/CDIB.h"
#include "graphics/CException.h"
#include "graphics/StorableClasses.h"
#include "model/ModelClasses.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Gives the loading code a file version to ask for: Load hangs an instance on the archive as its
// document. Store attaches none.
class FileVersion : public CArchiveDocument {
public:
    int GetFileVersion() const override { return 0x3000; }
};

// Writes through WriteObject, so the bytes begin with the class tag (schema word, name length,
// name) and the frame's fields follow. The tests that patch bytes rely on that tag being there.
QByteArray Store(CObject& obj)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.WriteObject(&obj);
    ar.Close();
    return out;
}

// Registration comes before ReadObject because the class is looked up by the name in the stored
// tag. The caller owns the returned frame. A CArchiveException from a damaged record passes
// straight through, which the damage tests count on.
std::unique_ptr<CTxFrameParts> Load(const QByteArray& bytes)
{
    RegisterGraphicsClasses();
    RegisterModelClasses();
    RegisterCardDataClasses();
    // The archive takes a pointer to a modifiable array, so it reads from a copy and the caller's
    // bytes can be used again.
    QByteArray copy = bytes;
    FileVersion doc;
    CArchive ar(&copy, CArchive::load);
    ar.m_pDocument = &doc;
    return std::unique_ptr<CTxFrameParts>(
        static_cast<CTxFrameParts*>(ar.ReadObject(RUNTIME_CLASS(CTxFrameParts))));
}

std::unique_ptr<CTxFrameParts> RoundTrip(CTxFrameParts& frame)
{
    return Load(Store(frame));
}

// With the defaults the frame is unbound text: group 0, field -1, in a box 500 wide and 200 high.
// The members are set directly and not through SetContent, so no picture is loaded and no barcode
// defaults are filled in, even when kind asks for one.
std::unique_ptr<CTxFrameParts> Frame(int group = 0, int kind = CTxFrameParts::kText, int field = -1)
{
    auto f = std::make_unique<CTxFrameParts>(DRect{100, 100, 600, 300});
    f->m_nGroup = group;
    f->m_nKind = kind;
    f->m_nField = field;
    return f;
}

// A small picture file of the given kind in dir; answers its path in CP932.
std::string WritePicture(const QTemporaryDir& dir, const char* name)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    const QString path = dir.filePath(QString::fromLatin1(name));
    image.save(path);
    return cp932::FromUtf8(path.toStdString());
}

// Answers the offset of the first match at any byte position, aligned or not, or -1 if there is
// none. Callers therefore search for marker values unlikely to occur by chance, or for a field
// known to come first.
int FindInt(const QByteArray& bytes, std::int32_t value)
{
    return int(bytes.indexOf(QByteArray(reinterpret_cast<const char*>(&value), 4)));
}

} // namespace

// Reads the style record by byte offset and not by member name, so a member that is moved, resized
// or padded differently fails here even though all code using the names would still compile.
TEST(FrameParts, TextStyleDefaultsAtTheirOffsets)
{
    CTxFrameParts frame;
    const auto* raw = reinterpret_cast<const unsigned char*>(&frame.m_style);
    const auto i16 = [&](int off) {
        std::int16_t v;
        // Copying the bytes out avoids reading the record through a pointer of another type.
        std::memcpy(&v, raw + off, 2);
        return v;
    };
    const auto i32 = [&](int off) {
        std::int32_t v;
        std::memcpy(&v, raw + off, 4);
        return v;
    };
    double width;
    std::memcpy(&width, raw + 8, 8);
    EXPECT_EQ(i16(0), 0);
    EXPECT_EQ(i16(2), 140);
    EXPECT_EQ(width, 100.0);
    EXPECT_STREQ(reinterpret_cast<const char*>(raw + 16), kFrameDefaultFace);
    EXPECT_STREQ(reinterpret_cast<const char*>(raw + 52), kFrameDefaultFace);
    EXPECT_EQ(i16(84), 1);
    EXPECT_EQ(i32(88), 1);         // solid fill
    EXPECT_EQ(i32(100), 0xFFFFFF); // hatch background
    EXPECT_EQ(i32(128), 1);        // horizontal
    EXPECT_EQ(i32(136), 1);        // centred block
    EXPECT_EQ(i16(140), 10);
    EXPECT_EQ(i16(142), 10);
    EXPECT_EQ(i32(180), 256);      // paint raster
    EXPECT_EQ(i32(208), 2);        // two gradient stops
    EXPECT_EQ(i32(216), 100);      // second stop at 100 %
    EXPECT_EQ(i32(244), 0);        // black at the first stop
    EXPECT_EQ(i32(248), 0xFFFFFF); // white at the second
    EXPECT_EQ(i32(292), 3);
    EXPECT_EQ(i32(296), 3);
    EXPECT_EQ(i32(300), 1);
    EXPECT_EQ(frame.m_strSeparator, "\x82\xCC");
    EXPECT_EQ(frame.m_postalBoxes.height, 85);
    EXPECT_EQ(frame.m_postalBoxes.color, 0x2040F0u);
    EXPECT_EQ(frame.m_barcode.m_qr.marginCells, 4);
    EXPECT_EQ(frame.m_barcode.m_qr.version, 6);
    EXPECT_EQ(frame.m_nReserved, -1);
    EXPECT_EQ(frame.m_nField, -1);
}

TEST(FrameParts, StoredFormRoundTripOfEachKind)
{
    // Unbound text with a styled font, the reserved list and the postal boxes.
    auto text = Frame();
    text->m_strOwnText = "ABC\r\n\x82\xA0";
    text->m_style.sizeMode = FrameTextStyle::kSetSize;
    text->m_style.fill.kind = 3;
    text->m_reservedList = {7, -2};
    text->m_postalBoxes.gap = 22;
    text->m_dAlignOffset = 12.5;
    text->m_bDieCut = 1;
    auto back = RoundTrip(*text);
    EXPECT_EQ(back->m_strOwnText, text->m_strOwnText);
    // Compares the whole record, padding included, so it has to come back byte for byte.
    EXPECT_EQ(std::memcmp(&back->m_style, &text->m_style, sizeof text->m_style), 0);
    EXPECT_EQ(back->m_reservedList, text->m_reservedList);
    EXPECT_EQ(back->m_postalBoxes.gap, 22);
    EXPECT_EQ(back->m_dAlignOffset, 12.5);
    EXPECT_EQ(back->m_bDieCut, 1);
    EXPECT_EQ(back->GetPointsBox().right, 600.0);

    // A CODE 128 frame stores its record; an NW-7 frame's check flag is forced off.
    auto code = Frame(5, 2 + CTxBarcodeParts::kCode128, 3);
    // The symbology is set before SetContent because the defaults are chosen by it: CODE 128 gets
    // a bar height of 1.27 here, while JAN-13 gets 2.54 in SetContentActsOnlyOnChange.
    code->m_barcode.m_nSymbology = CTxBarcodeParts::kCode128;
    code->SetContent(code->m_nKind, "AB12", 1, 0);
    code->m_barcode.m_code128.count = 2;
    // A negative entry shows that the codes keep their sign through the archive.
    code->m_barcode.m_code128.codes[1] = -1;
    back = RoundTrip(*code);
    EXPECT_EQ(back->m_barcode.m_strData, "AB12");
    EXPECT_EQ(back->m_barcode.m_strBarHeight, "1.27");
    EXPECT_EQ(back->m_barcode.m_code128.count, 2);
    EXPECT_EQ(back->m_barcode.m_code128.codes[1], -1);
    auto nw7 = Frame(5, 8, 3);
    nw7->m_barcode.m_nSymbology = CTxBarcodeParts::kNw7;
    nw7->SetContent(8, "A123A", 1, 0);
    // Set by hand after SetContent, so the 0 that comes back must be the work of storing or
    // loading and not of the defaults.
    nw7->m_barcode.m_bCheckChar = 1;
    EXPECT_EQ(RoundTrip(*nw7)->m_barcode.m_bCheckChar, 0);
    // Only CODE 128 stores the 132-byte record.
    EXPECT_EQ(Store(*code).size() - Store(*nw7).size() > 100, true);

    // A QR frame (symbology 100) stores its settings; unbound kind 12 its phone-book data.
    auto qr = Frame(0, CTxFrameParts::kQr, 15);
    qr->m_barcode.m_nSymbology = CTxBarcodeParts::kQr;
    qr->m_barcode.m_qr.level = 3;
    qr->m_barcode.m_qr.whiteBackground = 1;
    qr->m_phoneBook.head = 9;
    qr->m_phoneBook.strings[0] = "Taro";
    qr->m_phoneBook.strings[6] = "memo";
    back = RoundTrip(*qr);
    // Both parts of the record are compared as wholes, so a setting or string lost on the way
    // shows up even if it is not named here.
    EXPECT_EQ(back->m_barcode.m_qr, qr->m_barcode.m_qr);
    EXPECT_EQ(back->m_phoneBook, qr->m_phoneBook);
    EXPECT_TRUE(IsPhoneBookQrFrame(back.get()));
    // A bound QR frame stores no phone-book data.
    qr->m_nGroup = 3;
    // The phone-book data is still set in qr itself. Only the group has changed, from 0 to 3, and
    // that alone makes the loaded frame come back with default data.
    EXPECT_EQ(RoundTrip(*qr)->m_phoneBook, QrPhoneBookData{});
    EXPECT_FALSE(IsPhoneBookQrFrame(text.get()));
}

TEST(FrameParts, ImageFrameWithoutPictureStoresKind11)
{
    // The kind is set without SetContent, so the frame holds a path but no picture, which is the
    // state that is stored as kind 11.
    auto image = Frame(1, CTxFrameParts::kImage, 2);
    image->m_strMerged = "/nowhere/photo.png";
    const QByteArray bytes = Store(*image);
    // Kind 11 follows the item group in the stored form.
    const int group = FindInt(bytes, 1);
    ASSERT_GE(group, 0);
    std::int32_t storedKind;
    std::memcpy(&storedKind, bytes.constData() + group + 4, 4);
    EXPECT_EQ(storedKind, CTxFrameParts::kImageWithoutPicture);
    auto back = Load(bytes);
    // The stored kind is only a form of the file: loading turns 11 back into the ordinary image
    // kind.
    EXPECT_EQ(back->m_nKind, CTxFrameParts::kImage);
    EXPECT_EQ(back->m_pScreenDib, nullptr);
}

TEST(FrameParts, PictureOfMissingFileSurvivesSaveAndReload)
{
    QTemporaryDir dir;
    const std::string path = WritePicture(dir, "photo.png");
    // The frame starts as text so that SetContent sees a change of kind and loads the file.
    auto image = Frame(1, CTxFrameParts::kText, 2);
    image->SetContent(CTxFrameParts::kImage, path, 0, 0);
    ASSERT_NE(image->m_pScreenDib, nullptr);
    const QByteArray first = Store(*image);
    // With the file gone, the picture can only come from the stored bytes from here on.
    QDir(dir.path()).remove(QStringLiteral("photo.png"));

    // Loaded without its file: the stored picture and the path stay, and are stored again.
    auto loaded = Load(first);
    ASSERT_NE(loaded->m_pScreenDib, nullptr);
    EXPECT_EQ(loaded->m_strMerged, path);
    // Storing the loaded frame a second time shows that a picture without its file is not dropped
    // at the next save.
    auto again = RoundTrip(*loaded);
    ASSERT_NE(again->m_pScreenDib, nullptr);
    EXPECT_EQ(again->m_pScreenDib->GetWidth(), 8);
    EXPECT_EQ(again->m_nKind, CTxFrameParts::kImage);

    // A copy keeps the picture it copied when the file cannot be read again.
    std::unique_ptr<CTxFrameParts> copy(static_cast<CTxFrameParts*>(again->Clone(0)));
    // Clone hands back a new object that the caller must delete, hence the unique_ptr.
    ASSERT_NE(copy->m_pScreenDib, nullptr);
    EXPECT_EQ(copy->m_pScreenDib->GetHeight(), 6);
    EXPECT_EQ(copy->m_strMerged, path);
}

TEST(FrameParts, CloneOfBoundImageLoadsAgainAndNeverCopiesThePrintPicture)
{
    QTemporaryDir dir;
    const std::string path = WritePicture(dir, "p.png");
    auto image = Frame(1, CTxFrameParts::kText, 2);
    image->SetContent(CTxFrameParts::kImage, path, 0, 0);
    // Path and kind are the same as in the call before; only the last argument differs. The print
    // picture must be loaded all the same, although the content has not changed.
    image->SetContent(CTxFrameParts::kImage, path, 0, 1); // printing loads the print picture
    ASSERT_NE(image->m_pPrintDib, nullptr);
    std::unique_ptr<CTxFrameParts> copy(static_cast<CTxFrameParts*>(image->Clone(0)));
    EXPECT_NE(copy->m_pScreenDib, nullptr);
    // Each frame owns its picture through a smart pointer, so the copy needs a picture object of
    // its own.
    EXPECT_NE(copy->m_pScreenDib.get(), image->m_pScreenDib.get());
    EXPECT_EQ(copy->m_pPrintDib, nullptr);
    EXPECT_EQ(copy->m_nKind, CTxFrameParts::kImage);
}

TEST(FrameParts, MetafileFrameStoresNoPictureBlock)
{
    QTemporaryDir dir;
    auto frame = Frame(1, CTxFrameParts::kImage, 2);
    frame->m_bPictureFile = 1;
    // The file is never created; the extension alone marks it as a metafile. Kind and path have to
    // survive the trip without a picture in the record.
    frame->m_strMerged = cp932::FromUtf8(dir.filePath(QStringLiteral("gone.wmf")).toStdString());
    auto back = RoundTrip(*frame);
    EXPECT_EQ(back->m_nKind, CTxFrameParts::kImage);
    EXPECT_EQ(back->m_pScreenDib, nullptr);
    EXPECT_EQ(back->m_strMerged, frame->m_strMerged);
}

TEST(FrameParts, SchemaFourHasNoDieCutFlag)
{
    auto frame = Frame();
    frame->m_bDieCut = 0x5A5A5A5A; // a marker to find in the stored bytes
    frame->m_nFormatKind = 0x0BADF00D;
    // A distinctive value, compared exactly after loading. If the reader took the wrong number of
    // bytes for an older schema, whatever follows in the record would be read from the wrong
    // place.
    BlockEffectStyle effect;
    effect.transparency = 0x7B7B7B7B;
    frame->SetBlockEffect(effect);
    // The frame is stored with the current schema and then turned into a schema 4 record by hand:
    // the flag and the option word are cut out and the schema number is lowered.
    QByteArray bytes = Store(*frame);
    const int marker = FindInt(bytes, 0x5A5A5A5A);
    ASSERT_GE(marker, 0);
    bytes.remove(marker, 4);
    // Schema 4 parts have no block-effect option word either.
    const int transparency = FindInt(bytes, 0x7B7B7B7B);
    ASSERT_GE(transparency, 0);
    // The option word is the two bytes that start 8 bytes after the transparency value.
    bytes.remove(transparency + 8, 2);
    // The class tag holds the schema word before the name's length and the name.
    const int name = int(bytes.indexOf("CTxFrameParts"));
    ASSERT_GE(name, 4);
    // Two bytes before the name is its length and four bytes before is the low byte of the schema
    // word. Checking for 5 first makes the test stop here when the current schema is raised,
    // instead of patching a record it no longer describes.
    ASSERT_EQ(bytes[name - 4], char(5));
    bytes[name - 4] = char(4);
    auto back = Load(bytes);
    EXPECT_EQ(back->m_bDieCut, 0);
    EXPECT_EQ(back->m_nFormatKind, 0x0BADF00D);
}

TEST(FrameParts, DamagedRecordsAreRefused)
{
    // Stores a good frame and overwrites four fields located from two markers. Group and kind lie
    // 8 and 4 bytes before the reserved marker and the field index 4 bytes after it; the
    // picture-file flag lies 8 bytes before the format kind. A change in the order of the stored
    // fields needs new offsets here.
    const auto patched = [](int group, int kind, int field, int pictureFile) {
        auto f = Frame(2, 0, 4);
        f->m_nReserved = 0x13572468; // the words before and after this marker are patched
        f->m_bPictureFile = 0;
        f->m_nFormatKind = 0x2468ACE0;
        QByteArray bytes = Store(*f);
        const int at = FindInt(bytes, 0x13572468);
        std::int32_t v[3] = {group, kind, field};
        std::memcpy(bytes.data() + at - 8, &v[0], 4);
        std::memcpy(bytes.data() + at - 4, &v[1], 4);
        std::memcpy(bytes.data() + at + 4, &v[2], 4);
        const int fk = FindInt(bytes, 0x2468ACE0);
        std::memcpy(bytes.data() + fk - 8, &pictureFile, 4);
        return bytes;
    };
    // Patches in the values the frame already had. This has to load, so the refusals below come
    // from the values and not from the patching.
    EXPECT_NO_THROW(Load(patched(2, 0, 4, 0)));
    const struct {
        // Each row breaks one field and leaves the others good. The values lie just outside what
        // is accepted elsewhere in these tests: kind 12, field 15 and field -1 all load.
        int group, kind, field, pictureFile;
    } damaged[] = {{7, 0, 4, 0},  {-1, 0, 4, 0}, {2, 13, 4, 0}, {2, -1, 4, 0},
                   {2, 0, 16, 0}, {2, 0, -2, 0}, {2, 0, 4, 2}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(testing::Message() << d.group << " " << d.kind << " " << d.field);
        EXPECT_THROW(Load(patched(d.group, d.kind, d.field, d.pictureFile)), CArchiveException);
    }
    // A record cut short.
    QByteArray whole = Store(*Frame());
    // Thirty bytes are missing from the end, so the reader runs out of data inside the object and
    // must throw instead of returning a half-filled frame.
    EXPECT_THROW(Load(whole.left(whole.size() - 30)), CArchiveException);
}

TEST(FrameParts, FacesWithoutTerminatorAreCutOnLoading)
{
    auto frame = Frame();
    // Fills the array to its last byte, leaving no terminator. Loading must put one in the last
    // place, so 31 of the 32 characters remain; without it strlen below would run on into the next
    // member.
    std::memset(frame->m_style.face1, 'A', sizeof frame->m_style.face1);
    std::memset(frame->m_barcode.m_szDigitFace, 'B', sizeof frame->m_barcode.m_szDigitFace);
    // The frame is still of kind text. The symbology decides whether the QR settings are stored,
    // so without this line the two values below would not reach the loader.
    frame->m_barcode.m_nSymbology = CTxBarcodeParts::kQr;
    frame->m_barcode.m_qr.marginCells = 99;
    frame->m_barcode.m_qr.version = 0;
    auto back = RoundTrip(*frame);
    EXPECT_EQ(std::strlen(back->m_style.face1), 31u);
    EXPECT_EQ(std::strlen(back->m_barcode.m_szDigitFace), 31u);
    // Out-of-range settings are moved to the nearest limit and not refused: 99 cells becomes the
    // maximum and version 0 becomes 1.
    EXPECT_EQ(back->m_barcode.m_qr.marginCells, QrSettings::kMaxMarginCells);
    EXPECT_EQ(back->m_barcode.m_qr.version, 1);
}

TEST(FrameParts, BoundQrFrameKeepsItsSettingsFromRecordToRecord)
{
    auto frame = Frame(3, CTxFrameParts::kText, 15);
    frame->SetContent(CTxFrameParts::kQr, "MECARD:N:A;;", 0, 0);
    EXPECT_EQ(frame->m_barcode.m_qr.preset, 0);
    frame->m_barcode.m_qr.level = 3;
    frame->m_barcode.m_qr.marginCells = 2;
    frame->m_barcode.m_qr.whiteBackground = 1;
    // The data differs from the first call, so the new content is taken, while the settings edited
    // in between must stay as they are.
    frame->SetContent(CTxFrameParts::kQr, "MECARD:N:B;;", 0, 1);
    EXPECT_EQ(frame->m_barcode.m_strData, "MECARD:N:B;;");
    EXPECT_EQ(frame->m_barcode.m_qr.level, 3);
    EXPECT_EQ(frame->m_barcode.m_qr.marginCells, 2);
    EXPECT_EQ(frame->m_barcode.m_qr.whiteBackground, 1);
}

TEST(FrameParts, SetContentActsOnlyOnChange)
{
    auto frame = Frame(5, CTxFrameParts::kText, 1);
    frame->SetContent(CTxFrameParts::kText, "Tokyo", 0, 0);
    EXPECT_EQ(frame->m_strMerged, "Tokyo");
    // With 0 as the third argument the text counts as unchanged, so the old spelling is kept; the
    // next call passes 1 and the new spelling is taken.
    frame->SetContent(CTxFrameParts::kText, "TOKYO", 0, 0); // same without regard to case
    EXPECT_EQ(frame->m_strMerged, "Tokyo");
    frame->SetContent(CTxFrameParts::kText, "TOKYO", 1, 0);
    EXPECT_EQ(frame->m_strMerged, "TOKYO");
    // Barcode defaults follow the symbology; NW-7 has no check character.
    frame->m_barcode.m_nSymbology = CTxBarcodeParts::kJan13;
    frame->SetContent(3, "4901234567894", 0, 0);
    EXPECT_EQ(frame->m_barcode.m_strBarHeight, "2.54");
    EXPECT_EQ(frame->m_barcode.m_strModule, "0.33");
    EXPECT_EQ(frame->m_barcode.m_bCheckChar, 1);
    EXPECT_EQ(frame->m_barcode.m_strRatio, "2.5");
    // The customer barcode has a part of its own, so its data goes to m_customerBar and not to
    // m_barcode.
    frame->SetContent(CTxFrameParts::kCustomerBar, "1000001", 0, 0);
    EXPECT_EQ(frame->m_customerBar.m_strData, "1000001");
    EXPECT_EQ(frame->m_customerBar.m_dPointSize, 10.0);
}

TEST(FrameParts, Attributes)
{
    auto frame = Frame();
    const int size = 100;
    // Setting takes an int and getting fills a double, each through an untyped pointer, so the
    // caller must pass the right type. The scales differ too: 100 units at 254 to the inch are 100
    // * 720 / 254 = 283.46, kept as 283 tenths of a point, and are read back as 10.0, which is
    // millimetres.
    EXPECT_EQ(frame->SetAttribute(kAttrCharSize, &size, 0), 1);
    EXPECT_EQ(frame->m_dTextSize, 100.0);
    EXPECT_EQ(frame->m_style.fontSize, 283);
    double got = 0;
    EXPECT_EQ(frame->GetAttribute(kAttrCharSize, &got, 0), 1);
    EXPECT_DOUBLE_EQ(got, 10.0);

    FaceReplacementList none{{"Other", -1, "New", -1}};
    // No face matches, yet the call answers 1 and leaves the faces as they were. The result does
    // not tell whether anything was replaced.
    EXPECT_EQ(frame->SetAttribute(kAttrFaces, &none, 0), 1);
    EXPECT_STREQ(frame->m_style.face1, kFrameDefaultFace);
    FaceReplacementList second{{kFrameDefaultFace, -1, "IPAGothic", -1}};
    // Both faces hold the default name at this point, so this shows that only the second one is
    // replaced.
    EXPECT_EQ(frame->SetAttribute(kAttrSecondFace, &second, 0), 1);
    EXPECT_STREQ(frame->m_style.face2, "IPAGothic");
    EXPECT_STREQ(frame->m_style.face1, kFrameDefaultFace);
    frame->m_style.face1[0] = '\0';
    // An empty first face gives 0, whereas a face that merely matched nothing gave 1 above.
    EXPECT_EQ(frame->SetAttribute(kAttrFaces, &second, 0), 0);

    const int values[3] = {1, 1, 0};
    const int masks[3] = {1, 0, 1};
    // The masks travel as a pointer in the integer argument. A value is taken only where its mask
    // is 1: the second value is 1 but its mask is 0, so that bit stays 0.
    frame->SetAttribute(kAttrStyleBits, values, reinterpret_cast<std::intptr_t>(masks));
    int bits[4] = {};
    frame->GetAttribute(kAttrStyleBits, bits, 0);
    EXPECT_EQ(bits[0], 1);
    EXPECT_EQ(bits[1], 0); // masked out
    EXPECT_EQ(frame->GetAttribute(99, bits, 0), 0);
}

TEST(FrameParts, RotationAndNaturalSize)
{
    const struct {
        int flags;
        double angle, degrees, angleAfter;
        int flagsAfter;
    } cases[] = {
        {0, 0, 90, 90, 0}, {1, 0, 90, 270, 1}, {2, 30, 40, 350, 2},
        {3, 90, 90, 0, 0}, {3, 0, 90, 90, 3},  {0, 300, 90, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.angle << " " << c.degrees);
        auto f = Frame();
        f->SetFlags(c.flags);
        f->SetAngle(c.angle);
        f->Rotate(c.degrees, nullptr);
        EXPECT_NEAR(f->GetAngle(), c.angleAfter, 1e-9);
        EXPECT_EQ(f->GetFlags(), c.flagsAfter);
        // The saved angle and flags must follow the rotation, or a later restore would bring back
        // the old position.
        EXPECT_EQ(f->m_dSavedAngle, f->GetAngle());
        EXPECT_EQ(f->m_wSavedFlags, f->GetFlags());
    }
    auto locked = Frame();
    locked->SetLock(1);
    locked->Rotate(90, nullptr);
    // A locked frame ignores the call without reporting anything.
    EXPECT_EQ(locked->GetAngle(), 0.0);
    EXPECT_EQ(locked->CanFlip(), 0);
    EXPECT_EQ(locked->CanRestoreAspectRatio(), 0);

    auto picture = Frame(1, CTxFrameParts::kImage, 2);
    const DPoint area{200, 500};
    picture->SetNaturalSize(&area, nullptr);
    EXPECT_DOUBLE_EQ(picture->GetPointsBox().Width(), 200.0);
    // Without a picture the natural size is 340 by 190. The area is 200 by 500, so the width is
    // the tighter limit: 200 / 340 scales the height to about 111.8.
    EXPECT_DOUBLE_EQ(picture->GetPointsBox().Height(), 190.0 * 200.0 / 340.0);
    auto text = Frame();
    // Lower than one line of text. The frame takes the full width of 1000 but is as high as a line
    // of the default 140 tenths of a point, about 49.4 units, even though the area allows only 30.
    const DPoint low{1000, 30};
    text->SetNaturalSize(&low, nullptr);
    EXPECT_DOUBLE_EQ(text->GetPointsBox().Width(), 1000.0);
    EXPECT_DOUBLE_EQ(text->GetPointsBox().Height(), 140.0 * 254.0 / 720.0);
    text->SetNaturalSize(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(text->GetPointsBox().Width(), 340.0);
    const DPoint tiny{4, 4};
    picture->SetNaturalSize(&tiny, nullptr);
    // A width of 10 is the floor, even where the area is only 4 wide.
    EXPECT_DOUBLE_EQ(picture->GetPointsBox().Width(), 10.0);
}

TEST(FrameParts, OutlineBoundsGrowForItalicAndShadow)
{
    auto f = Frame();
    DPoint p[4];
    // With no style set and no margin, the bounds are the box itself: p[0] is its top left corner
    // and p[2] its bottom right.
    f->GetOutlineBounds(p, 0.0);
    EXPECT_EQ(p[0].x, 100.0);
    EXPECT_EQ(p[2].y, 300.0);
    f->m_style.shadow = 1;
    f->m_style.shadowX = -6;
    f->m_style.shadowY = 4;
    // Italic on the second face alone is enough to widen the bounds.
    f->m_style.face2Style = 2;
    f->GetOutlineBounds(p, 1.0);
    // The slant of 14 degrees over a character height of about 49.4 units adds about 12.3 to the
    // right and to the bottom.
    const double grow = std::tan(14.0 * M_PI / 180.0) * 140.0 * 254.0 / 720.0;
    // A shadow grows only the side it falls on. To the left, 100 - 6 - 1 (margin) = 93, and the
    // right side gets no share of it; downwards, 300 + 4 + 1 = 305 plus the slant.
    EXPECT_NEAR(p[0].x, 93.0, 1e-9);
    EXPECT_NEAR(p[2].x, 601.0 + grow, 1e-9);
    EXPECT_NEAR(p[2].y, 305.0 + grow, 1e-9);
    // Picture frames do not grow.
    auto image = Frame(1, CTxFrameParts::kImage, 2);
    // Takes over the italic and the shadow, so only the frame kind can keep the bounds at the box.
    image->m_style = f->m_style;
    image->GetOutlineBounds(p, 0.0);
    EXPECT_EQ(p[2].x, 600.0);
}

TEST(FrameParts, OnePictureTableForFramesAndRecords)
{
    // The kind is decided by the extension alone, without regard to case; these files do not
    // exist.
    EXPECT_EQ(cardpicture::KindOf(QStringLiteral("a.emf")), cardpicture::Kind::Metafile);
    EXPECT_EQ(cardpicture::KindOf(QStringLiteral("a.WMF")), cardpicture::Kind::Metafile);
    EXPECT_EQ(cardpicture::KindOf(QStringLiteral("a.gif")), cardpicture::Kind::Bitmap);
    QTemporaryDir dir;
    for (const char* name : {"a.png", "b.JPG", "c.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = WritePicture(dir, name);
        // A new frame for each file, so a picture left from the one before cannot pass for a
        // successful load.
        CTxFrameParts frame;
        EXPECT_EQ(frame.LoadImageFile(path, nullptr, 0), 1);
        ASSERT_NE(frame.m_pScreenDib, nullptr);
        EXPECT_EQ(frame.m_pScreenDib->GetWidth(), 8);
        // The last argument picks the target: 0 fills the screen picture, 1 the print picture.
        EXPECT_EQ(frame.LoadImageFile(path, nullptr, 1), 1);
        EXPECT_NE(frame.m_pPrintDib, nullptr);
    }
    // A missing or unreadable file leaves no picture.
    CTxFrameParts frame;
    // The added letter makes a path next to a real file that itself does not exist.
    EXPECT_EQ(frame.LoadImageFile(WritePicture(dir, "d.png") + "x", nullptr, 0), 0);
    EXPECT_EQ(frame.m_pScreenDib, nullptr);
    QFile bad(dir.filePath(QStringLiteral("e.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // Closed before loading so that the bytes are on disk when the loader opens the file.
    bad.close();
    EXPECT_EQ(frame.LoadImageFile(cp932::FromUtf8(bad.fileName().toStdString()), nullptr, 0), 0);
    EXPECT_EQ(frame.m_pScreenDib, nullptr);
}

// Stored doubles no frame has (one changed byte): a resolution or text size beyond any is taken
// back into range, a text box beyond any card is damage; the frame then lays out and draws.
TEST(FrameParts, StoredNumbersBeyondAnyFrame)
{
    // Stores a frame in which one of three doubles is off by 0.125 and overwrites that one with
    // value. An eighth is exact in binary, so the eight bytes can be searched for, and the other
    // two fields keep their plain values and are not hit by mistake.
    const auto patched = [](double marker, double value) {
        auto f = Frame(0, CTxFrameParts::kText, -1);
        f->m_strOwnText = "abc";
        f->m_dUnitsPerInch = 254.0;
        f->m_dTextSize = 140.0;
        f->m_textBox = DRect{100, 100, 600, 300};
        if (marker == 254.0)
            f->m_dUnitsPerInch = 254.125;
        else if (marker == 140.0)
            f->m_dTextSize = 140.125;
        else
            f->m_textBox.right = 600.125;
        QByteArray bytes = Store(*f);
        const double was = marker + 0.125;
        const qsizetype at = bytes.indexOf(QByteArray(reinterpret_cast<const char*>(&was), 8));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // returns the bytes.
        EXPECT_GE(at, 0);
        std::memcpy(bytes.data() + at, &value, 8);
        return bytes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Too large, negative and not a number all fall back to the same 254, not to the nearest
    // limit.
    for (double upi : {1e300, -5.0, nan}) {
        auto f = Load(patched(254.0, upi));
        EXPECT_EQ(f->m_dUnitsPerInch, 254.0) << upi;
    }
    // The text size is clamped: too large becomes 32767 and negative becomes 0. NaN has no nearest
    // limit, since every ordering comparison with it is false, so it falls back to 140.
    for (const auto& [size, kept] : {std::pair{1e300, 32767.0}, {-1e300, 0.0}, {nan, 140.0}}) {
        auto f = Load(patched(140.0, size));
        EXPECT_EQ(f->m_dTextSize, kept) << size;
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        // Nothing is checked afterwards. The point is that layout and drawing finish with the
        // repaired sizes, 0 and 32767 included.
        f->Draw(&dc, nullptr);
    }
    // The box is refused and not repaired. -3e9 is also below what a 32-bit integer can hold, and
    // NaN needs a check that does not rely on a plain range comparison being true.
    for (double right : {1e300, -3e9, nan})
        EXPECT_THROW(Load(patched(600.0, right)), CArchiveException) << right;
}
