// The document's stored form: writing, reading every accepted version, refused files, damaged
// files, opening and saving through files.
#include "DocTestSupport.h"
#include "print/CPrintSettings.h"

#include "app/FileDialogFolder.h"
#include "graphics/CArchiveException.h"
#include "graphics/CFileException.h"
#include "model/CTxBackGround.h"
#include "model/CTxFigParts.h"
#include "model/CTxImageItem.h"
#include "model/CTxImageParts.h"
#include "model/PaperLimits.h"
#include "platform/CAtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/WinGdi.h"
#include "tests/FullFileSystem.h"
#include "tests/PictureFiles.h"
#include "tests/TestFolders.h"
#include "tests/model/ListedGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace doctest;

namespace {

class DocFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        fonts.AddFace(Sj("ＭＳ 明朝"));
        fonts.AddFace("Arial");
        doc.SetScreenFonts(&fonts);
    }
    void TearDown() override { CQuorvi3Doc::SetSaveDialogHook({}); }

    // A 2 x 2 sheet with one page per label, two parts in front, one at the back.
    void FillSample(CQuorvi3Doc& d)
    {
        UsePaper(d, FixedPaper({100, 1000}, {200, 700}, 900, 500));
        d.m_frontPages[0]->AddParts(NewRectPart(-100, -50, 100, 50));
        d.m_frontPages[0]->AddParts(NewRectPart(-10, -20, 30, 40));
        d.m_backPages[1]->AddParts(NewRectPart(0, 0, 200, 100));
        d.SetPrintSettings(CPrintSettings(d.GetPrintSettings())
                               .SetPrintSides(2)
                               .SetPrintOffsetX(-12)
                               .SetPrintOffsetY(34)
                               .SetHeaderPos(2)
                               .SetHeader(Sj("表題"))
                               .SetHeader2("second")
                               .SetFooterPos(3)
                               .SetFooter("foot")
                               .SetFooter2(Sj("裏"))
                               .SetHFColor(RGB(10, 20, 30))
                               .SetHFFontSize(90)
                               .SetPhotoCard(1)
                               .SetLabelsPerPerson(3));
        d.m_nStoredFlag = 7;
    }

    ScopedTestFolders folders;
    CFontList fonts;
    CQuorvi3Doc doc;
};

// Builds files of the older versions item by item, as the versions lay them out.
struct OldFileLayout {
    int version = 0x3000;
    std::string banner = Sj("カルセトニア for Windows");
    int pages = 2;
    int storedFlag = 5;
    int labelReverse = 1;
    int photoCard = 1;
    int labelsPerPerson = 2;
    int thumbKind = 0;       // 1 raw, 2 compressed, others: nothing follows
    bool background = false; // the first front page carries a solid background
};

// A 4 x 2 bitmap of 24 bits, every byte 0x33.
std::unique_ptr<CDIB> SmallDib()
{
    auto dib = std::make_unique<CDIB>();
    const int stride = 12, h = 2;
    CGlobalMem block = CGlobalMem::Alloc(40 + stride * h);
    std::memset(block.Data(), 0x33, 40 + stride * h);
    BITMAPINFOHEADER bih{};
    bih.biSize = 40;
    bih.biWidth = 4;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    std::memcpy(block.Data(), &bih, sizeof bih);
    dib->SetBits(block);
    return dib;
}

QByteArray OldFile(const OldFileLayout& s)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    char banner[64] = {};
    std::memcpy(banner, s.banner.data(), std::min<std::size_t>(s.banner.size(), 64));
    ar.Write(banner, 64);
    ar << s.version;
    if (s.version >= 0x400) {
        ar << s.thumbKind;
        if (s.thumbKind == 1)
            SmallDib()->Serialize(ar);
        else if (s.thumbKind == 2)
            SmallDib()->SerializeCompressed(ar);
    }
    ar << DWORD(1) << std::string("Arial");
    CPaperInfo paper = FixedPaper({100, 1000}, {200}, 900, 500);
    paper.Serialize(ar);
    ar << int(1) << int(0); // as defined, a page per label
    if (s.version >= 0x1000)
        ar << s.labelReverse;
    ar << s.pages;
    auto emptyPage = [&] {
        ar.WriteCount(0);
        if (s.version >= 0x400)
            ar << DWORD(0);
    };
    for (int i = 0; i < s.pages; ++i) {
        if (i == 0 && s.background && s.version >= 0x400) {
            ar.WriteCount(0);
            ar << DWORD(1);
            // The part record in its newest form: two points, lock, screen-only mark,
            // transparency, blur, option bits; the rectangle's angle and mirror flags.
            ar << DWORD(2) << -455.0 << -275.0 << 455.0 << 275.0;
            ar << int(1) << int(1) << int(40) << int(3) << WORD(6);
            ar << 30.0 << WORD(2);
            // The paint block: the first 116 bytes of the current layout and 4 ignored bytes
            // (versions up to 0x400), else all 128.
            PaintStyle paint;
            paint.fillKind = 1;
            paint.hatch = 3;
            paint.color = 0x204060;
            paint.patternColor = 0x112233;
            paint.gradKind = 7;
            paint.raster = 64;
            paint.rotation = 45.0;
            paint.shiftX = 10.0;
            paint.shiftY = 20.0;
            paint.stopCount = 3;
            paint.stopPos[2] = 50;
            paint.stopColor[2] = 0x0000FF;
            paint.gradFlags = paint.gradScale = paint.gradDetail = 0x7777;
            QByteArray raw(reinterpret_cast<const char*>(&paint), int(sizeof paint));
            if (s.version <= 0x400)
                raw = raw.left(116) + QByteArray(4, '\x55');
            ar.Write(raw.constData(), UINT(raw.size()));
            if (s.version >= 0x1000)
                ar << std::string("pic.bmp");
            if (s.version >= 0x2000) {
                PictureStyle style{};
                ar.Write(&style, UINT(sizeof style));
                ar << int(1);
            }
            continue;
        }
        emptyPage();
    }
    if (s.version >= 0x1000)
        for (int i = 0; i < s.pages; ++i)
            emptyPage();
    if (s.version >= 0x500)
        ar << s.storedFlag;
    if (s.version < 0x1000) {
        // The old card-data block: values, a string list, entries of a value and a list.
        ar << int(3) << int(11) << int(12) << int(13);
        ar.WriteStringList({"a", Sj("漢字"), ""});
        ar << int(2);
        ar << int(7);
        ar.WriteStringList({"x"});
        ar << int(8);
        ar.WriteStringList({});
    }
    ar << int(1) << int(1) << int(0) << int(0); // numbering switches, no card data
    ar << WORD(0) << WORD(0) << WORD(s.labelsPerPerson);
    ar << int(1);
    if (s.version >= 0x2000)
        ar << s.photoCard;
    ar << int(1) << int(5) << int(6);
    ar << int(1) << int(200) << std::string("head");
    if (s.version >= 0x1000)
        ar << std::string("head2");
    ar << int(3) << int(250) << std::string("foot");
    if (s.version >= 0x1000)
        ar << std::string("foot2");
    ar << std::string("Arial") << int(0x123456) << int(100);
    ar.Close();
    return out;
}

} // namespace

TEST_F(DocFile, WrittenFileHasBannerVersionAndZeroTail)
{
    FillSample(doc);
    const QByteArray bytes = Store(doc);
    const std::string banner = Sj("カルセトニア for Windows");
    ASSERT_GT(bytes.size(), 64 + 8 + 128);
    EXPECT_EQ(bytes.left(int(banner.size())), QByteArray::fromStdString(banner));
    EXPECT_EQ(bytes.mid(int(banner.size()), 64 - int(banner.size())),
              QByteArray(64 - int(banner.size()), '\0'));
    int version = 0, thumb = -1;
    std::memcpy(&version, bytes.constData() + 64, 4);
    std::memcpy(&thumb, bytes.constData() + 68, 4);
    EXPECT_EQ(version, 0x3000);
    EXPECT_EQ(thumb, 0); // no view, no thumbnail
    EXPECT_EQ(bytes.right(128), QByteArray(128, '\0'));
}

TEST_F(DocFile, RoundTripIsByteForByte)
{
    FillSample(doc);
    const QByteArray first = Store(doc);

    CQuorvi3Doc copy;
    copy.SetScreenFonts(&fonts);
    Load(copy, first);
    EXPECT_EQ(Store(copy), first);

    EXPECT_EQ(copy.GetPageCount(), 4);
    EXPECT_EQ(copy.m_backPages.size(), copy.m_frontPages.size());
    EXPECT_EQ(copy.m_frontPages[0]->GetPartsCount(), 2);
    EXPECT_EQ(copy.m_backPages[1]->GetPartsCount(), 1);
    for (CTxPage* page : copy.m_frontPages)
        EXPECT_EQ(page->GetDocument(), &copy);
    EXPECT_EQ(copy.GetPrintSettings().GetHeader(), Sj("表題"));
    EXPECT_EQ(copy.GetPrintSettings().GetFooter2(), Sj("裏"));
    EXPECT_EQ(copy.GetPrintSettings().GetPrintOffsetX(), -12);
    EXPECT_EQ(copy.GetPrintSettings().GetLabelsPerPerson(), 3);
    EXPECT_EQ(copy.m_nStoredFlag, 7);
    EXPECT_EQ(copy.GetPrintSettings().GetPhotoCard(), 1);
    EXPECT_EQ(copy.m_paper.GetLabelCount(), 4);
    EXPECT_EQ(copy.GetFileVersion(), 0x3000);
}

TEST_F(DocFile, ReadingForcesRecordSwitchesAndKeepsTheLabelsToPrint)
{
    FillSample(doc);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetMarkedOnly(0).SetGroupLabels(0));
    doc.SetPrintSelection({1, 0, 0, 1}, 1);
    // would stall pagination
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetLabelsPerPerson(0));

    CQuorvi3Doc copy;
    Load(copy, Store(doc));
    EXPECT_EQ(copy.GetPrintSettings().GetMarkedOnly(), 1);
    EXPECT_EQ(copy.GetPrintSettings().GetGroupLabels(), 1);
    // The labels chosen for printing stay chosen.
    EXPECT_EQ(copy.m_bSelectionActive, 1);
    EXPECT_EQ(copy.m_printSelection, (std::vector<UINT>{1, 0, 0, 1}));
    EXPECT_EQ(copy.GetPrintSettings().GetLabelsPerPerson(), 1);

    // A file of an older writer (reserved bytes zero or cut off) prints every label.
    for (int cut : {0, 128}) {
        QByteArray bytes = Store(doc);
        if (cut)
            bytes.chop(cut);
        else
            bytes.replace(bytes.size() - 128, 4, QByteArray(4, '\0'));
        CQuorvi3Doc older;
        Load(older, bytes);
        EXPECT_EQ(older.m_bSelectionActive, 0) << cut;
        EXPECT_EQ(older.m_printSelection, std::vector<UINT>(4, 1u)) << cut;
    }
}

TEST_F(DocFile, ThumbnailFromTheViewIsStoredCompressedAndReadBack)
{
    FakeCanvasView view;
    view.thumbnail = [] {
        auto dib = std::make_unique<CDIB>();
        const int w = 5, h = 3, stride = 16;
        CGlobalMem block = CGlobalMem::Alloc(40 + stride * h);
        BYTE* p = block.Data();
        std::memset(p, 0x5A, 40 + stride * h);
        BITMAPINFOHEADER bih{};
        bih.biSize = 40;
        bih.biWidth = w;
        bih.biHeight = h;
        bih.biPlanes = 1;
        bih.biBitCount = 24;
        std::memcpy(p, &bih, sizeof bih);
        EXPECT_EQ(dib->SetBits(block), 0);
        return dib;
    };
    doc.SetCanvasView(&view);
    const QByteArray bytes = Store(doc);
    int thumb = -1;
    std::memcpy(&thumb, bytes.constData() + 68, 4);
    EXPECT_EQ(thumb, 2);

    CQuorvi3Doc copy;
    Load(copy, bytes);
    ASSERT_TRUE(copy.m_pThumbnail);
    EXPECT_EQ(copy.m_pThumbnail->GetWidth(), 5);
    EXPECT_EQ(copy.m_pThumbnail->GetHeight(), 3);
    EXPECT_EQ(copy.m_pThumbnail->GetPixelColor(1, 1), RGB(0x5A, 0x5A, 0x5A));
    doc.SetCanvasView(nullptr);
}

TEST_F(DocFile, OlderVersionsReadWithTheirLayouts)
{
    struct Case {
        int version;
        int storedFlag, labelReverse, photoCard;
        const char* header2;
    };
    const Case cases[] = {
        {0x300, 0, 0, 0, ""},       {0x400, 0, 0, 0, ""},       {0x500, 5, 0, 0, ""},
        {0x1000, 5, 1, 0, "head2"}, {0x1FFF, 5, 1, 0, "head2"}, {0x2000, 5, 1, 1, "head2"},
        {0x3000, 5, 1, 1, "head2"}, {0x7777, 5, 1, 1, "head2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        OldFileLayout layout;
        layout.version = c.version;
        CQuorvi3Doc d;
        ASSERT_NO_THROW(Load(d, OldFile(layout)));
        EXPECT_EQ(d.GetPageCount(), 2);
        EXPECT_EQ(d.m_backPages.size(), 2u);
        EXPECT_EQ(d.m_nStoredFlag, c.storedFlag);
        EXPECT_EQ(d.m_nLabelReverse, c.labelReverse);
        EXPECT_EQ(d.GetPrintSettings().GetPhotoCard(), c.photoCard);
        EXPECT_EQ(d.GetPrintSettings().GetHeader2(), c.header2);
        EXPECT_EQ(d.GetPrintSettings().GetFooter2(), *c.header2 ? "foot2" : "");
        // Items after the old card-data block are in place.
        EXPECT_EQ(d.GetPrintSettings().GetLabelsPerPerson(), 2);
        EXPECT_EQ(d.GetPrintSettings().GetPrintOffsetX(), 5);
        EXPECT_EQ(d.GetPrintSettings().GetPrintOffsetY(), 6);
        EXPECT_EQ(d.GetPrintSettings().GetFooterMargin(), 250);
        EXPECT_EQ(d.GetPrintSettings().GetHFFont(), "Arial");
        EXPECT_EQ(d.GetPrintSettings().GetHFColor(), COLORREF(0x123456));
        EXPECT_EQ(d.GetPrintSettings().GetUseCardData(), 0);
        EXPECT_FALSE(d.m_pThumbnail);
        EXPECT_EQ(d.GetFileVersion(), 0x3000);
    }
}

TEST_F(DocFile, ThumbnailKinds)
{
    for (int kind : {0, 1, 2, 3, -1}) {
        SCOPED_TRACE(kind);
        OldFileLayout layout;
        layout.thumbKind = kind;
        CQuorvi3Doc d;
        d.m_pThumbnail = SmallDib(); // from an earlier read: replaced
        ASSERT_NO_THROW(Load(d, OldFile(layout)));
        EXPECT_EQ(d.GetPrintSettings().GetFooter2(), "foot2"); // the rest is in place
        if (kind == 1 || kind == 2) {
            ASSERT_TRUE(d.m_pThumbnail);
            EXPECT_EQ(d.m_pThumbnail->GetWidth(), 4);
            EXPECT_EQ(d.m_pThumbnail->GetPixelColor(3, 1), RGB(0x33, 0x33, 0x33));
        } else {
            EXPECT_FALSE(d.m_pThumbnail);
        }
    }
}

TEST_F(DocFile, SiblingBannerIsAccepted)
{
    OldFileLayout layout;
    layout.version = 0x1000;
    layout.banner = Sj("ミルダーナ for Windows");
    CQuorvi3Doc d;
    EXPECT_NO_THROW(Load(d, OldFile(layout)));
    EXPECT_EQ(d.m_nLabelReverse, 1);
}

TEST_F(DocFile, RefusedBannersAndVersionsLeaveTheDocumentAsItWas)
{
    struct Case {
        int version;
        std::string banner;
    };
    const Case cases[] = {
        {0x600, Sj("カルセトニア for Windows")}, {0x301, Sj("カルセトニア for Windows")},
        {0x2FF, Sj("カルセトニア for Windows")}, {0x401, Sj("カルセトニア for Windows")},
        {0xFFF, Sj("カルセトニア for Windows")}, {-0x3000, Sj("カルセトニア for Windows")},
        {0x3000, Sj("カルセトニア for Linux")},  {0x3000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CQuorvi3Doc d;
        FakeCanvasView view;
        FillSample(d);
        const QByteArray before = Store(d);
        d.SetCanvasView(&view);
        view.current = d.m_frontPages[0];
        OldFileLayout layout;
        layout.version = c.version;
        layout.banner = c.banner;
        try {
            Load(d, OldFile(layout));
            ADD_FAILURE() << "not refused";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        }
        // The document the user had stays, and the view keeps its page.
        EXPECT_EQ(view.current, d.m_frontPages[0]);
        EXPECT_EQ(view.dropped, 0);
        EXPECT_EQ(d.GetFileVersion(), 0x3000);
        d.SetCanvasView(nullptr);
        EXPECT_EQ(Store(d), before);
    }
}

TEST_F(DocFile, OldCardDataBlockWithDamagedCountsIsAnError)
{
    // A negative count in the old block: the file is refused as damaged, never allocated.
    OldFileLayout layout;
    layout.version = 0x500;
    QByteArray bytes = OldFile(layout);
    // The block starts after the last page and the stored flag: find its first count (3).
    const QByteArray marker = QByteArray::fromRawData("\x03\0\0\0\x0b\0\0\0", 8);
    const int at = bytes.indexOf(marker);
    ASSERT_GT(at, 0);
    bytes[at + 3] = char(0x80);
    CQuorvi3Doc d;
    EXPECT_THROW(Load(d, bytes), CArchiveException);
    EXPECT_EQ(d.GetFileVersion(), 0x3000);
}

TEST_F(DocFile, SheetWithAbsurdLabelCountIsRefused)
{
    // 200 x 100 labels: more than any label stock; the print selection would be sized by it.
    // A sheet at the limit that every paper reader keeps (100 x 100) reads back.
    for (const std::size_t columnCount : {std::size_t(100), std::size_t(200)}) {
        SCOPED_TRACE(columnCount);
        std::vector<double> columns(columnCount), rows(100);
        for (std::size_t i = 0; i < columns.size(); ++i)
            columns[i] = double(i);
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = double(i);
        CQuorvi3Doc source;
        source.m_paper.Copy(FixedPaper(columns, rows, 1, 1));
        source.m_bPagePerBlock = 1;
        source.RebuildPages(FALSE);
        const QByteArray bytes = Store(source);

        CQuorvi3Doc d;
        if (columnCount * rows.size() <= std::size_t(kMaxPaperLabels)) {
            ASSERT_NO_THROW(Load(d, bytes));
            EXPECT_EQ(d.m_paper.GetLabelCount(), kMaxPaperLabels);
            continue;
        }
        try {
            Load(d, bytes);
            ADD_FAILURE() << "not refused";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::genericError);
        }
        EXPECT_EQ(d.GetPageCount(), 1);
        EXPECT_EQ(d.m_printSelection.size(), 1u);
    }
}

TEST_F(DocFile, LabelsPerRecordBeyondAnySheetIsRefused)
{
    // The persons page offers up to 999 labels a record, one record a sheet takes the sheet's
    // labels (kMaxPaperLabels at most): more is damage, and it would size a print job.
    FillSample(doc);
    for (const int labels : {999, kMaxPaperLabels, kMaxPaperLabels + 1, 0xFFFF}) {
        SCOPED_TRACE(labels);
        doc.SetPrintSettings(
            CPrintSettings(doc.GetPrintSettings()).SetLabelsPerPerson(WORD(labels)));
        CQuorvi3Doc d;
        if (labels <= kMaxPaperLabels) {
            ASSERT_NO_THROW(Load(d, Store(doc)));
            EXPECT_EQ(d.GetPrintSettings().GetLabelsPerPerson(), labels);
            continue;
        }
        try {
            Load(d, Store(doc));
            ADD_FAILURE() << "not refused";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::genericError);
        }
    }
}

// A card whose stored picture is damaged, of each kind a picture comes in: JPEG and PNG keep
// their files' bytes, the others a compressed bitmap. The open says the file's contents are
// damaged; nothing was wrong with the disc, so it never says the file could not be read or
// written.
TEST_F(DocFile, ADamagedStoredPictureIsReportedAsDamagedContents)
{
    struct Case {
        const char* kind;
        const char* file;
        DWORD itemKind;
    };
    const Case cases[] = {{"png", "pic.png", CTxImageItem::kPng},
                          {"jpeg", "pic.jpg", CTxImageItem::kJpeg},
                          {"tiff", "pic.tif", CTxImageItem::kTiff},
                          {"gif", "pic.gif", CTxImageItem::kGif},
                          {"bmp", "pic.bmp", CTxImageItem::kBitmapFile}};
    const auto le32 = [](std::uint32_t v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * i)));
        return b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString picture = folders.Path(QLatin1String(c.file));
        {
            QFile f(picture);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
            ASSERT_TRUE(picturefiles::WritePattern(f, c.kind, 40, 30));
        }
        const QString card = folders.Path(QLatin1String(c.kind) + QStringLiteral(".3zk"));
        {
            CQuorvi3Doc source;
            auto* image = new CTxImageParts;
            ASSERT_EQ(image->LoadFile(picture), 1);
            image->SetRect(DRect{-100, -50, 100, 50});
            source.m_frontPages[0]->AddParts(image);
            ASSERT_TRUE(source.OnSaveDocument(card));
        }
        QFile f(card);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        if (c.itemKind == CTxImageItem::kPng || c.itemKind == CTxImageItem::kJpeg) {
            QFile p(picture);
            ASSERT_TRUE(p.open(QIODevice::ReadOnly));
            const qsizetype at = bytes.indexOf(p.readAll());
            ASSERT_GE(at, 0) << "the card keeps the file's bytes";
            if (c.itemKind == CTxImageItem::kPng) {
                // A byte of the pixel data: the reader's data check fails.
                const qsizetype data = bytes.indexOf("IDAT", at);
                ASSERT_GE(data, 0);
                bytes[data + 10] = char(bytes[data + 10] ^ 0x5A);
            } else {
                bytes[at] = bytes[at + 1] = 0; // the picture's start marker
            }
        } else {
            // The stored bitmap's height no longer matches its rows.
            const QByteArray head =
                le32(c.itemKind) + le32(CTxImageItem::kFormCompressed) + le32(40) + le32(30);
            const qsizetype at = bytes.indexOf(head);
            ASSERT_GE(at, 0) << "the card keeps a compressed bitmap";
            bytes.replace(at + 12, 4, le32(31));
        }
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();

        CMessageBoxScript::Clear();
        CQuorvi3Doc d;
        EXPECT_FALSE(d.OnOpenDocument(card));
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        const QString said = CMessageBoxScript::History()[0].text;
        EXPECT_TRUE(said.endsWith(QStringLiteral("\nファイルの内容が壊れています。")))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("読み書き"))) << said.toStdString();
    }
}

TEST_F(DocFile, FailedOpenLeavesTheOpenDocumentAsItWas)
{
    CQuorvi3Doc source;
    FillSample(source);
    const QByteArray full = Store(source);
    const QString path = folders.Path(QStringLiteral("cut.3zk"));

    // Every cut before the reserved tail fails; try a spread of them.
    const int body = int(full.size()) - 128;
    for (int cut = 0; cut < body; cut += std::max(1, body / 40)) {
        SCOPED_TRACE(cut);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(full.left(cut));
        f.close();

        // The user's document, with its own file and an unsaved change.
        CQuorvi3Doc d;
        FakeCanvasView view;
        FillSample(d);
        const QByteArray before = Store(d);
        d.SetPathName(folders.Path(QStringLiteral("mine.3zk")));
        d.SetModifiedFlag(TRUE);
        d.SetCanvasView(&view);
        view.current = d.m_frontPages[1];
        CMessageBoxScript::Clear();
        EXPECT_FALSE(d.OnOpenDocument(path));
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(CMessageBoxScript::History()[0].id, 61697u);

        EXPECT_EQ(view.current, d.m_frontPages[1]);
        EXPECT_EQ(view.cleared, 0) << "the undo steps stay";
        EXPECT_EQ(d.GetPathName(), folders.Path(QStringLiteral("mine.3zk")));
        EXPECT_TRUE(d.IsModified());
        EXPECT_EQ(d.GetFileVersion(), 0x3000);
        EXPECT_EQ(d.m_pFileFonts, nullptr);
        d.SetCanvasView(nullptr);
        EXPECT_EQ(Store(d), before);
    }
}

TEST_F(DocFile, PartReferredToFromTwoPagesIsOwnedOnce)
{
    // A damaged file may refer back to a part of an earlier page: the writer makes one when a
    // part is listed on two pages.
    CQuorvi3Doc source;
    UsePaper(source, FixedPaper({100, 1000}, {200}, 900, 500));
    CTxParts* shared = NewRectPart(0, 0, 50, 50);
    source.m_frontPages[0]->AddParts(shared);
    source.m_frontPages[1]->AddParts(NewRectPart(0, 0, 70, 70));
    source.m_frontPages[1]->GetPartsList().push_front(shared);
    const QByteArray bytes = Store(source);
    source.m_frontPages[1]->GetPartsList().pop_front();

    CQuorvi3Doc copy;
    Load(copy, bytes);
    EXPECT_EQ(copy.m_frontPages[0]->GetPartsCount(), 1);
    EXPECT_EQ(copy.m_frontPages[1]->GetPartsCount(), 1);
    EXPECT_NE(copy.m_frontPages[0]->GetPartsList().front(),
              copy.m_frontPages[1]->GetPartsList().front());

    // Cut anywhere (also inside the second page, after the back reference): no part is freed
    // twice and the document is whole.
    for (int cut = 0; cut < int(bytes.size()) - 128; ++cut) {
        CQuorvi3Doc d;
        EXPECT_THROW(Load(d, bytes.left(cut)), CException) << cut;
        EXPECT_EQ(d.m_frontPages.size(), d.m_backPages.size());
    }
}

TEST_F(DocFile, GroupsTakeNoPartThatAnotherPageHolds)
{
    // A damaged file may list a part of an earlier page as a member of a group, and a member of
    // a group again on a later page. Each part stays with its first owner.
    CQuorvi3Doc source;
    UsePaper(source, FixedPaper({100, 1000}, {200}, 900, 500));
    CTxParts* shared = NewRectPart(0, 0, 50, 50);
    source.m_frontPages[0]->AddParts(shared);
    std::unique_ptr<CTxParts> member(NewRectPart(0, 0, 70, 70));
    auto* group = new ListedGroup;
    group->entries = {shared, member.get(), group};
    source.m_frontPages[1]->AddParts(group);
    source.m_backPages[0]->GetPartsList().push_front(member.get());
    const QByteArray bytes = Store(source);
    source.m_backPages[0]->GetPartsList().pop_front();

    CQuorvi3Doc copy;
    Load(copy, bytes);
    ASSERT_EQ(copy.m_frontPages[0]->GetPartsCount(), 1);
    ASSERT_EQ(copy.m_frontPages[1]->GetPartsCount(), 1);
    EXPECT_EQ(copy.m_backPages[0]->GetPartsCount(), 0);
    CTxParts* first = copy.m_frontPages[0]->GetPartsList().front();
    auto* read = dynamic_cast<CTxGroupParts*>(copy.m_frontPages[1]->GetPartsList().front());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetMembers().size(), 1u);
    EXPECT_NE(read->GetMembers().front(), first);
    EXPECT_EQ(read->GetMembers().front()->GetParentGroup(), read);
    EXPECT_EQ(first->GetParentGroup(), nullptr);
    EXPECT_EQ(first->GetPage(), copy.m_frontPages[0]);

    // Cut anywhere, also inside the group after it took its member: nothing is freed twice.
    for (int cut = 0; cut < int(bytes.size()) - 128; ++cut) {
        CQuorvi3Doc d;
        EXPECT_THROW(Load(d, bytes.left(cut)), CException) << cut;
        EXPECT_EQ(d.m_frontPages.size(), d.m_backPages.size());
    }
}

TEST_F(DocFile, OpenAndSaveThroughFiles)
{
    FillSample(doc);
    const QString path = folders.Path(QStringLiteral("card.3zk"));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.IsModified());

    CQuorvi3Doc opened;
    FakeCanvasView view;
    opened.SetCanvasView(&view);
    opened.SetScreenFonts(&fonts);
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_EQ(opened.GetPathName(), path);
    EXPECT_FALSE(opened.IsModified());
    EXPECT_EQ(opened.m_pFileFonts, nullptr);
    EXPECT_EQ(opened.m_frontPages[0]->GetPartsCount(), 2);
    EXPECT_GE(view.invalidated, 1);
    EXPECT_EQ(view.choosePersons, 0); // no application: nothing to choose from
    opened.SetCanvasView(nullptr);

    CMessageBoxScript::Clear();
    EXPECT_FALSE(opened.OnOpenDocument(folders.Path(QStringLiteral("missing.3zk"))));
    EXPECT_EQ(CMessageBoxScript::History().size(), 1u);
}

TEST_F(DocFile, FailedSaveKeepsTheOldFile)
{
    const QString path = folders.Path(QStringLiteral("keep.3zk"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    FakeCanvasView view;
    view.thumbnail = []() -> std::unique_ptr<CDIB> {
        throw CFileException(CFileException::diskFull, QStringLiteral("keep.3zk"));
    };
    doc.SetCanvasView(&view);
    doc.SetModifiedFlag();
    CMessageBoxScript::Clear();
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 61698u);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    EXPECT_EQ(QDir(folders.Path(QString())).entryList(QDir::Files).filter("keep").size(), 1);
    doc.SetCanvasView(nullptr);

    // A folder that does not exist: reported in the program's words, nothing written.
    CMessageBoxScript::Clear();
    EXPECT_FALSE(doc.OnSaveDocument(folders.Path(QStringLiteral("no/such/dir/x.3zk"))));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.endsWith(
        QStringLiteral("\nファイルが見つかりません。")))
        << CMessageBoxScript::History()[0].text.toStdString();

    // Every byte written, and the disk fails before the new file takes the old one's place.
    FillSample(doc);
    CAtomicFile::SetFailureHook([&](const QString& target) { return target == path; });
    CMessageBoxScript::Clear();
    EXPECT_FALSE(doc.OnSaveDocument(path));
    CAtomicFile::SetFailureHook({});
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 61698u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("ドキュメントを保存できませんでした。\n") + path +
                  QStringLiteral("\nディスクの空きが足りません。"));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("old contents"));
}

// A small document saved onto a really full disk.
TEST_F(DocFile, SaveOntoAFullDiskKeepsTheOldFile)
{
    ScopedFullFileSystem disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.Path(QStringLiteral("card.3zk"));
    CQuorvi3Doc first;
    first.SetScreenFonts(&fonts);
    ASSERT_TRUE(first.OnSaveDocument(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    ASSERT_TRUE(disk.Fill());

    FillSample(doc);
    doc.SetModifiedFlag();
    CMessageBoxScript::Clear();
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 61698u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.endsWith(
        QStringLiteral("\nディスクの空きが足りません。")))
        << CMessageBoxScript::History()[0].text.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

TEST_F(DocFile, ProposedSaveName)
{
    struct Case {
        const char* path;
        const char* title;
        BOOL replace;
        const char* expected;
    };
    const Case cases[] = {
        {"", "a;b", TRUE, "a.3zk"},
        {"", "card 1", TRUE, "card.3zk"},
        {"", "x#y%z", TRUE, "x.3zk"},
        {"", "dir/name", TRUE, "dir.3zk"},
        {"", "back\\slash", TRUE, "back.3zk"},
        {"", "plain", TRUE, "plain.3zk"},
        {"", "plain", FALSE, ""},
        {"/tmp/own.3zk", "t", TRUE, "/tmp/own.3zk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CQuorvi3Doc d;
        d.SetPathName(QString::fromUtf8(c.path));
        d.SetTitle(QString::fromUtf8(c.title));
        EXPECT_EQ(d.GetProposedSaveName(c.replace), QString::fromUtf8(c.expected));
    }
}

TEST_F(DocFile, DoSaveAsksForANameWithoutAPath)
{
    doc.SetTitle(QStringLiteral("a;b"));
    QString offered, folder;
    CQuorvi3Doc::SetSaveDialogHook([&](const QString& p, const QString& f) {
        offered = p;
        folder = f;
        return std::optional<QString>();
    });
    EXPECT_FALSE(doc.DoSave(QString(), TRUE)); // cancelled
    EXPECT_EQ(offered, QStringLiteral("a.3zk"));
    EXPECT_FALSE(folder.isEmpty());

    const QString target = folders.Path(QStringLiteral("chosen.3zk"));
    CQuorvi3Doc::SetSaveDialogHook(
        [&](const QString&, const QString&) { return std::optional<QString>(target); });
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.DoSave(QString(), TRUE));
    EXPECT_EQ(doc.GetPathName(), target);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(DocFile, FileVersionIsCurrentAfterEveryRead)
{
    // While reading, records see the file's version; afterwards the current one.
    OldFileLayout layout;
    layout.version = 0x400;
    CQuorvi3Doc d;
    Load(d, OldFile(layout));
    EXPECT_EQ(d.GetFileVersion(), 0x3000);
    QByteArray cut = OldFile(layout);
    cut.chop(20);
    EXPECT_THROW(Load(d, cut), CException);
    EXPECT_EQ(d.GetFileVersion(), 0x3000);
}

TEST_F(DocFile, VersionFourHundredBackgroundReadsEveryField)
{
    // 0x400 reads the part record in its newest form and the shorter paint block.
    OldFileLayout layout;
    layout.version = 0x400;
    layout.background = true;
    CQuorvi3Doc d;
    ASSERT_NO_THROW(Load(d, OldFile(layout)));
    auto* bg = dynamic_cast<CTxBackGround*>(d.m_frontPages[0]->GetBackGround());
    ASSERT_NE(bg, nullptr);
    ASSERT_EQ(bg->GetPointCount(), 2);
    EXPECT_EQ(bg->GetPointsBox(), (DRect{-455, -275, 455, 275}));
    EXPECT_EQ(bg->IsLocked(), 1);
    EXPECT_EQ(bg->GetScreenOnlyMark(), 1);
    EXPECT_EQ(bg->GetBlockEffect().transparency, 40);
    EXPECT_EQ(bg->GetBlockEffect().blur, 3);
    EXPECT_EQ(bg->GetBlockEffect().options, 6);
    EXPECT_EQ(bg->GetAngle(), 30.0);
    EXPECT_EQ(bg->GetFlags(), 2);
    const PaintStyle& p = bg->GetPaintStyle();
    EXPECT_EQ(p.fillKind, 1);
    EXPECT_EQ(p.hatch, 3);
    EXPECT_EQ(p.color, COLORREF(0x204060));
    EXPECT_EQ(p.patternColor, COLORREF(0x112233));
    EXPECT_EQ(p.gradKind, 7);
    EXPECT_EQ(p.raster, 64);
    EXPECT_EQ(p.rotation, 45.0);
    EXPECT_EQ(p.shiftX, 10.0);
    EXPECT_EQ(p.shiftY, 20.0);
    EXPECT_EQ(p.stopCount, 3);
    EXPECT_EQ(p.stopPos[1], 100);
    EXPECT_EQ(p.stopPos[2], 50);
    EXPECT_EQ(p.stopColor[1], COLORREF(0x0080FF));
    EXPECT_EQ(p.stopColor[2], COLORREF(0x0000FF));
    // The words after the stops are not in the old block.
    EXPECT_EQ(p.gradFlags, 0);
    EXPECT_EQ(p.gradScale, 0);
    EXPECT_EQ(p.gradDetail, 0);
    EXPECT_EQ(p.reserved1, 0);
    EXPECT_EQ(p.reserved2, 0);
    EXPECT_EQ(bg->GetPicturePath(), "");
    EXPECT_EQ(bg->GetFitMode(), int(CTxBackGround::kCover));
    PictureStyle fresh;
    CTxBackGround::InitPictureStyle(fresh);
    EXPECT_EQ(std::memcmp(&bg->GetPictureStyle(), &fresh, sizeof fresh), 0);
    // Nothing after the page was misread.
    EXPECT_EQ(d.GetPrintSettings().GetLabelsPerPerson(), 2);
    EXPECT_EQ(d.GetPrintSettings().GetHFFont(), "Arial");
    EXPECT_EQ(d.GetPrintSettings().GetHFColor(), COLORREF(0x123456));
}

TEST_F(DocFile, SaveDialogStartsWhereUsersKeepDocuments)
{
    QString offered, folder;
    QString answer;
    CQuorvi3Doc::SetSaveDialogHook([&](const QString& p, const QString& f) {
        offered = p;
        folder = f;
        return answer.isEmpty() ? std::optional<QString>() : std::optional<QString>(answer);
    });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fallback = QFileInfo(documents).isDir() ? documents : QDir::homePath();

    // A new card: its title is proposed, in the user's documents folder (never the program's or
    // the hidden per-user data folder).
    CQuorvi3Doc fresh;
    fresh.NewDocument(nullptr, 0, 0, 0);
    EXPECT_FALSE(fresh.DoSave(QString(), TRUE));
    EXPECT_EQ(offered, QStringLiteral("無題.3zk"));
    EXPECT_EQ(folder, fallback);

    // The folder chosen last is offered next time, also after the settings are read again.
    const QString mine = folders.Path(QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkpath(mine));
    answer = mine + QStringLiteral("/card.3zk");
    EXPECT_TRUE(fresh.DoSave(QString(), TRUE));
    CProfile::Sync();
    answer.clear();
    CQuorvi3Doc next;
    next.NewDocument(nullptr, 0, 0, 0);
    EXPECT_FALSE(next.DoSave(QString(), TRUE));
    EXPECT_EQ(folder, mine);

    // A folder set in the settings comes before the last one; the document's own folder first.
    const QString other = folders.Path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    CProfile::WriteProfileString(QStringLiteral("Config"), QStringLiteral("DefaultFolder"),
                                 cp932::FromQString(other));
    EXPECT_FALSE(next.DoSave(QString(), TRUE));
    EXPECT_EQ(folder, other);
    EXPECT_EQ(FileDialogStartFolder(mine + QStringLiteral("/card.3zk")), mine);
    // Folders that are gone do not count.
    CProfile::WriteProfileString(QStringLiteral("Config"), QStringLiteral("DefaultFolder"),
                                 "/no/such/folder");
    EXPECT_EQ(FileDialogStartFolder(QStringLiteral("/no/such/folder/x.3zk")), mine);
}

TEST_F(DocFile, OpenFailuresSayWhyInJapanese)
{
    CQuorvi3Doc source;
    FillSample(source);
    const QByteArray full = Store(source);
    QByteArray newer = full;
    const int future = 0x600; // between known versions: refused
    std::memcpy(newer.data() + 64, &future, 4);

    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"text", QByteArray("name,company\nyamada,tovan\n"), "名刺ファイルではありません"},
        {"empty", QByteArray(), "名刺ファイルではありません"},
        {"long text", QByteArray(300, 'a'), "名刺ファイルではありません"},
        {"newer", newer, "読めない版"},
        {"cut", full.left(full.size() / 2), "ファイルが途中で終わっています"},
    };
    const QString path = folders.Path(QStringLiteral("in.3zk"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        CMessageBoxScript::Clear();
        CQuorvi3Doc d;
        EXPECT_FALSE(d.OnOpenDocument(path));
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        // The message, the file, then the reason, wholly in Japanese.
        const QString reason = CMessageBoxScript::History()[0].text.section(QLatin1Char('\n'), -1);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << reason.toStdString();
    }
    // A file that is not there.
    CMessageBoxScript::Clear();
    CQuorvi3Doc d;
    EXPECT_FALSE(d.OnOpenDocument(folders.Path(QStringLiteral("gone.3zk"))));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text.section(QLatin1Char('\n'), -1),
              QStringLiteral("ファイルが見つかりません。"));
}
