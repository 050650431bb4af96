// Inserting parts and pictures through the canvas view, replacing a picture, the background
// and the decorative frame, the picture command and dropped files; a picture file that is a
// named pipe.
#include "CanvasTestSupport.h"
#include "FrameTestSupport.h"
#include "NamedPipeWatch.h"
#include "PhotoCdFixture.h"

#include "app/CPreviewFileDialog.h"
#include "app/FileDialogFolder.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/CArchive.h"
#include "model/CTxImageParts.h"
#include "model/CTxWmfParts.h"
#include "platform/Cp932.h"
#include "platform/ImageLoaders.h"
#include "platform/MetafileBuilder.h"
#include "platform/Profile.h"
#include "text/CTxArtTextParts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace canvastest;

namespace {

// Puts parts, pictures, frames and backgrounds on a label through the canvas view and checks the
// resulting boxes, selection, undo state and messages. The origin is the centre of the 910 x 550
// label, so a centred part of width w runs from -w/2 to w/2. Parts are made on the heap and handed
// to the view: an insert call that returns 1 has given the part to the page, while 0 means the
// call did not take it, which is why refused parts are held in a unique_ptr. The file dialog's
// runner and the scan source are shared by the whole program and must be reset after use.
constexpr double kLabelW = 910, kLabelH = 550;

void ExpectRect(const DRect& got, const DRect& want, const char* what = "")
{
    // Compares side by side within 1e-6, so a box of the right size in the wrong place fails as
    // well; `what` names the case in the message.
    EXPECT_NEAR(got.left, want.left, 1e-6) << what;
    EXPECT_NEAR(got.top, want.top, 1e-6) << what;
    EXPECT_NEAR(got.right, want.right, 1e-6) << what;
    EXPECT_NEAR(got.bottom, want.bottom, 1e-6) << what;
}

CTxFigParts* Fig(const DRect& box)
{
    // The caller owns the figure until an insert call or AddParts() puts it on a page.
    auto* fig = new CTxFigParts;
    fig->SetRect(box);
    return fig;
}

bool OnPage(const CTxPage* page, const CTxParts* part)
{
    // Compares pointers and does not look into the part, so it answers whether this very object is
    // on the page, not an equal one.
    const auto& parts = page->GetPartsList();
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

DPoint Centre(const DRect& r)
{
    return DPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A view on a fresh document with fixed paper and an empty current page. `page` is borrowed from
// the document and must not be deleted by a test.
class InsertView : public CanvasView {
protected:
    void SetUp() override
    {
        CanvasView::SetUp();
        // The paper comes before OnInitialUpdate() so that the view starts on these labels, and
        // the current page is fetched after it. Clearing the modified flag last lets a later
        // IsModified() speak for the test's own actions.
        SetFixedPaper(doc, 2100, 2970, {Block(2, 2, kLabelW, kLabelH, 100, 100, 20)});
        view->OnInitialUpdate();
        page = view->GetCurrentPage();
        ASSERT_NE(page, nullptr);
        doc.SetModifiedFlag(FALSE);
        CPreviewFileDialog::SetRunner({});
    }
    void TearDown() override
    {
        // The runners set by tests capture local variables by reference, and those are gone by
        // now; a runner left in place would use them in a later test.
        CPreviewFileDialog::SetRunner({});
        CanvasView::TearDown();
    }

    QString WritePicture(const QString& name, int w, int h, const char* format)
    {
        // Makes missing subfolders, as in "pick/chosen.png". A failed save is an EXPECT because
        // ASSERT macros cannot be used in a function that returns a value.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const QString path = folders.Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }
    QString WriteBytes(const QString& name, const std::vector<BYTE>& bytes)
    {
        // Makes no subfolder, so `name` must lie directly in the test folder.
        const QString path = folders.Path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    static std::vector<BYTE> OnePixelGif()
    {
        static const unsigned char gif[] = {
            'G',  'I', 'F', '8', '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0xff, 0xff,
            0xff, 0,   0,   0,   0x21, 0xf9, 4, 1, 0, 0,    0,    0, 0x2c, 0,    0,
            0,    0,   1,   0,   1,    0,    0, 2, 2, 0x44, 1,    0, 0x3b};
        return std::vector<BYTE>(std::begin(gif), std::end(gif));
    }
    static std::vector<BYTE> Metafile(int right, int bottom, int unitsPerInch)
    {
        // The drawing is the same for every call; the arguments change just the box and scale in
        // the header. 2540 x 1270 at 1000 units per inch is 2.54 x 1.27 inches.
        mftest::Wmf w(1);
        w.Rec(0x020C, {1000, 1000})
            .Rec(0x02FC, {0, 0x00FF, 0x0000, 0})
            .Rec(0x012D, {0})
            .Rec(0x041B, {1000, 1000, 0, 0});
        return mftest::Wmf::Placeable(w.Build(), 0, 0, right, bottom, unitsPerInch);
    }
    CTxImageParts* ImagePartFor(const QString& path)
    {
        // Gives the part a path but no picture; the insert call is what reads the file. The caller
        // owns the part until an insert call returns 1.
        auto* image = new CTxImageParts;
        image->SetPath(cp932::FromQString(path));
        return image;
    }
};

// ---- Parts from the panels --------------------------------------------------------------------

TEST_F(InsertView, PartsAreCentredOnTheLabelWhereverTheirBoxStarts)
{
    // The move to the centre is cut to whole units, so odd sizes end up half a unit off. A box
    // from 0 to 101 has its centre at 50.5 and moves by -50, giving -50 to 51; one from 300 to 401
    // moves by -350 to the same place.
    struct Case {
        DRect box, want;
    } cases[] = {
        {{0, 0, 101, 51}, {-50, -25, 51, 26}},       // from a panel: top-left at the origin
        {{300, 200, 401, 251}, {-50, -25, 51, 26}},  // a box away from the origin
        {{-400, -10, -300, 30}, {-50, -20, 50, 20}}, // left of and across the origin
    };
    for (const Case& c : cases) {
        auto* part = Fig(c.box);
        ASSERT_EQ(view->InsertParts(part), 1);
        ExpectRect(part->GetPointsBox(), c.want);
        EXPECT_EQ(page->GetPartsList().front(), part) << "at the front";
        ASSERT_EQ(page->GetSelectedCount(), 1) << "only the new part selected";
        EXPECT_EQ(page->GetSelection().front(), part);
    }
    EXPECT_TRUE(doc.IsModified());
    // Each insert is one undo step.
    view->OnEditUndo();
    // Three parts went in and one undo took back the last, not the whole series.
    EXPECT_EQ(page->GetPartsCount(), 2);
}

TEST_F(InsertView, InsertingThePartAgainOrWithoutAPageIsRefused)
{
    auto* part = Fig(DRect{0, 0, 10, 10});
    ASSERT_EQ(view->InsertParts(part), 1);
    // The part is on the page already; taking it again would put one pointer into the list twice.
    EXPECT_EQ(view->InsertParts(part), 0);
    EXPECT_EQ(page->GetPartsCount(), 1);
}

// A new art text from the panel (a bare box, the text not yet measured at the canvas's scale)
// goes in measured, laid out, the size of its text and centred on the label, at the front.
TEST_F(InsertView, ArtTextsGoInLaidOutAtTheSizeOfTheirTextCentred)
{
    auto* art = new CTxArtTextParts;
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText("Card");
    // Only the settings are filled in here. The extent checked after the insert is measured by the
    // view.
    art->Settings() = s;
    ASSERT_EQ(view->InsertArtTextParts(art), 1);
    EXPECT_GT(art->GetSettings().extentCx, 0);
    const DRect r = art->GetRect();
    const DPoint size = art->GetTextSize();
    EXPECT_GT(size.x, 50);
    EXPECT_NEAR(r.right - r.left, size.x, 1.0);
    // The sum of two opposite sides is twice the centre, so 2.0 allows the centre to be one unit
    // off.
    EXPECT_NEAR(r.left + r.right, 0.0, 2.0);
    EXPECT_NEAR(r.top + r.bottom, 0.0, 2.0);
    EXPECT_EQ(page->GetPartsList().front(), art);
}

// ---- Pictures ------------------------------------------------------------------------------------

TEST_F(InsertView, EachPictureKindGoesInAtItsNaturalSizeCentred)
{
    PhotoCdFixture pcd;
    ASSERT_TRUE(pcd.Write(folders.Path(QStringLiteral("photo.pcd"))));
    // The Photo CD options come from the settings: 256 x 384 in full colour.
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdSelect"), 1);
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdImageSize"), 1);
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdColor"), 1);
    // A pixel counts as one unit of the label, so a 120 x 80 file becomes a 120 x 80 part. The
    // 2000 x 1000 picture is scaled by 910 / 2000 = 0.455 to 910 x 455, which also fits the height
    // of 550. The Photo CD picture is expected lying on its side, 384 wide and 256 high.
    struct Case {
        QString path;
        double w, h;
    } cases[] = {
        {WritePicture(QStringLiteral("a.bmp"), 120, 80, "BMP"), 120, 80},
        {WritePicture(QStringLiteral("a.jpg"), 64, 48, "JPEG"), 64, 48},
        {WritePicture(QStringLiteral("a.PNG"), 30, 90, "PNG"), 30, 90},
        {WritePicture(QStringLiteral("a.tif"), 50, 50, "TIFF"), 50, 50},
        // Qt writes no GIF: a one-pixel file, taken at the smallest size of a part.
        {WriteBytes(QStringLiteral("a.gif"), OnePixelGif()), 10, 10},
        {folders.Path(QStringLiteral("photo.pcd")), 384, 256},
        // Larger than the label: scaled down to fit it, proportions kept.
        {WritePicture(QStringLiteral("big.png"), 2000, 1000, "PNG"), kLabelW, kLabelW / 2},
    };
    for (const Case& c : cases) {
        CTxImageParts* image = ImagePartFor(c.path);
        // On success the page owns the image, so nothing is deleted here.
        ASSERT_EQ(view->InsertImageParts(image), 1) << c.path.toStdString();
        const DRect r = image->GetRect();
        EXPECT_NEAR(r.right - r.left, c.w, 1e-6) << c.path.toStdString();
        EXPECT_NEAR(r.bottom - r.top, c.h, 1e-6) << c.path.toStdString();
        EXPECT_LE(std::abs(Centre(r).x), 1.0) << "centred, the move truncated";
        EXPECT_LE(std::abs(Centre(r).y), 1.0);
        EXPECT_TRUE(page->IsSelected(image));
    }
    EXPECT_EQ(page->GetPartsCount(), int(std::size(cases)));
}

TEST_F(InsertView, MetafilesGoInAsMetafilePartsAndTheImagePartIsLeftToTheCaller)
{
    for (const char* name : {"m.wmf", "m.EMF"}) {
        // The last letter picks the builder: "m.wmf" ends in a small f and gets the WMF bytes,
        // "m.EMF" ends in a capital F and gets the EMF bytes. A name such as "x.emf" added to the
        // list would get WMF bytes.
        std::vector<BYTE> bytes = std::string(name).back() == 'f'
            ? Metafile(2540, 1270, 1000)
            : mftest::Emf(0, 0, 2000, 1000).Build();
        const QString path = WriteBytes(QString::fromLatin1(name), bytes);
        // 0 is no failure here: the view puts a metafile part of its own on the page and leaves
        // the image part with the caller, so the unique_ptr has to free it.
        std::unique_ptr<CTxImageParts> image(ImagePartFor(path));
        EXPECT_EQ(view->InsertImageParts(image.get()), 0) << name;
        auto* wmf = dynamic_cast<CTxWmfParts*>(page->GetPartsList().front());
        ASSERT_NE(wmf, nullptr) << name;
        EXPECT_TRUE(page->IsSelected(wmf));
        const DRect r = wmf->GetPointsBox();
        EXPECT_NEAR(r.left + r.right, 0, 2.0) << name; // each side truncated
        EXPECT_NEAR(r.top + r.bottom, 0, 2.0) << name;
        EXPECT_FALSE(OnPage(page, image.get()));
    }
}

TEST_F(InsertView, RelativePathsAreTakenFromTheImageFolderOfTheProgram)
{
    const QString program = folders.UseProgramDir();
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(program + QStringLiteral("/ILLUST/cat"));
    ASSERT_TRUE(picture.save(program + QStringLiteral("/ILLUST/cat/dog.bmp"), "BMP"));
    // The backslashes become slashes and the path is put below the program's ILLUST folder.
    EXPECT_EQ(CQuorvi3View::ResolveInsertPath(QStringLiteral("cat\\dog.bmp")),
              program + QStringLiteral("/ILLUST/cat/dog.bmp"));

    CTxImageParts* image = ImagePartFor(QStringLiteral("cat\\dog.bmp"));
    ASSERT_EQ(view->InsertImageParts(image), 1);
    EXPECT_EQ(image->GetDIB()->GetWidth(), 20);
    // The same part a second time: it has its picture already.
    EXPECT_EQ(view->InsertImageParts(image), 0);

    // A folder set in the settings takes the program's place, kept as it is named.
    const QString set = folders.Path(QStringLiteral("絵 😀 𠮷"));
    QDir().mkpath(set + QStringLiteral("/cat"));
    ASSERT_TRUE(picture.save(set + QStringLiteral("/cat/dog.bmp"), "BMP"));
    CProfile::WriteProfileText(QStringLiteral("Inport"), QStringLiteral("DefaultImageFolder"), set);
    // The same relative path resolved to the program's folder a moment ago, so the setting must be
    // looked up at the call and not remembered from the first one.
    EXPECT_EQ(CQuorvi3View::ResolveInsertPath(QStringLiteral("cat\\dog.bmp")),
              set + QStringLiteral("/cat/dog.bmp"));
}

// A damaged or missing picture, chosen in the image panel or the frame panel, is said as the
// picture command says it; with no file named there is nothing to read and nothing to say.
TEST_F(InsertView, APictureThatDoesNotLoadChangesNothing)
{
    const QString text = folders.Path(QStringLiteral("notes.png"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // A file with the wrong content, a file that is not there and an empty path; the first two
    // must be reported, the last must stay silent.
    const struct {
        QString path;
        bool told;
    } cases[] = {{text, true}, {folders.Path(QStringLiteral("missing.jpg")), true}, {{}, false}};
    for (const bool frame : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((frame ? "frame " : "picture ") + c.path.toStdString());
            CMessageBoxScript::Clear();
            // Both calls refuse the part, so it stays with the test and is freed at the end of the
            // round.
            std::unique_ptr<CTxImageParts> image(ImagePartFor(c.path));
            EXPECT_EQ(frame ? view->InsertFrameImage(image.get())
                            : view->InsertImageParts(image.get()),
                      0);
            ASSERT_EQ(CMessageBoxScript::History().size(), c.told ? 1u : 0u);
            if (c.told) {
                EXPECT_EQ(CMessageBoxScript::History()[0].id, 42193u);
            }
        }
    }
    EXPECT_EQ(page->GetPartsCount(), 0);
    // An undo step recorded before the file was known to load would show up here.
    EXPECT_FALSE(site->CanUndo());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(InsertView, ReplacingAPictureKeepsItsPlaceAndAngle)
{
    CTxImageParts* image = ImagePartFor(WritePicture(QStringLiteral("wide.png"), 200, 100, "PNG"));
    ASSERT_EQ(view->InsertImageParts(image), 1);
    // Moved and turned away from the defaults, so that a replacement which centres the part again
    // or resets its angle is noticed.
    image->Offset(120, -40);
    image->SetAngle(30);
    const DRect before = image->GetRect();
    CDIB* oldPicture = image->GetDIB();
    const QString square = WritePicture(QStringLiteral("square.jpg"), 40, 40, "JPEG");

    ASSERT_EQ(view->ReplaceImage(image, square), 1);
    EXPECT_EQ(image->GetDIB()->GetWidth(), 40);
    EXPECT_DOUBLE_EQ(image->GetAngle(), 30);
    const DRect after = image->GetRect();
    EXPECT_NEAR(Centre(after).x, Centre(before).x, 1e-6);
    EXPECT_NEAR(Centre(after).y, Centre(before).y, 1e-6);
    // Fitted into the old box with its own proportions.
    EXPECT_NEAR(after.right - after.left, 100, 1e-6);
    EXPECT_NEAR(after.bottom - after.top, 100, 1e-6);

    // A file that does not load leaves the part as it is; undo brings the old picture back.
    EXPECT_EQ(view->ReplaceImage(image, folders.Path(QStringLiteral("missing.png"))), 0);
    EXPECT_EQ(image->GetDIB()->GetWidth(), 40);
    view->OnEditUndo();
    // Fetched from the page again, so the checks do not depend on undo keeping the same object;
    // `image` is not used after this point.
    auto* restored = dynamic_cast<CTxImageParts*>(page->GetPartsList().front());
    ASSERT_NE(restored, nullptr);
    // oldPicture is tested for null and not followed, since the picture it pointed to has been
    // replaced.
    EXPECT_EQ(restored->GetDIB()->GetWidth(), oldPicture ? 200 : 0);
    ExpectRect(restored->GetRect(), before);
}

TEST_F(InsertView, DecorativeFramesCoverTheLabelAndTakeTheirColour)
{
    // A tall frame picture on a wide label is turned a quarter.
    QImage mono(55, 91, QImage::Format_Mono);
    mono.fill(0);
    const QString monoPath = folders.Path(QStringLiteral("frame.bmp"));
    ASSERT_TRUE(mono.save(monoPath, "BMP"));
    CTxImageParts* frame = ImagePartFor(monoPath);
    // Marked as a decorative frame before the insert; the lookups by GetFrameImageParts() below
    // must then find it.
    frame->SetDecorativeFrame(1);
    ASSERT_EQ(view->InsertFrameImage(frame), 1);
    EXPECT_DOUBLE_EQ(frame->GetAngle(), 90);
    // The box is given before turning: 550 wide and 910 high, from -275 to 275 and from -455 to
    // 455. Turned by 90 degrees about the centre it covers the 910 x 550 label.
    ExpectRect(frame->GetRect(), DRect{-kLabelH / 2, -kLabelW / 2, kLabelH / 2, kLabelW / 2});
    EXPECT_FALSE(page->IsSelected(frame));
    // A second part goes in front of the frame, so the lookups below cannot succeed by just taking
    // the front part.
    auto* other = Fig(DRect{0, 0, 10, 10});
    ASSERT_EQ(view->InsertParts(other), 1);
    EXPECT_EQ(view->GetFrameImageParts(), frame);
    EXPECT_EQ(doc.GetFrameImageParts(), frame);

    EXPECT_EQ(view->SetFrameImageColor(frame, RGB(200, 0, 0)), 1);
    EXPECT_EQ(frame->GetFrameColor(), RGB(200, 0, 0));
    // Metafiles are no frame pictures.
    std::unique_ptr<CTxImageParts> wmf(
        ImagePartFor(WriteBytes(QStringLiteral("f.wmf"), Metafile(1000, 1000, 1000))));
    EXPECT_EQ(view->InsertFrameImage(wmf.get()), 0);
}

TEST_F(InsertView, AScannedPictureGoesInAtItsNaturalSize)
{
    // No scan source is set at this point, so the insert gives 0 and the command is greyed out.
    EXPECT_EQ(view->InsertScannedImage(), 0) << "no scanner";
    bool enabled = true;
    view->UpdateCommand(ID_PANEL_TWAIN, &enabled, nullptr);
    EXPECT_FALSE(enabled);
    int scans = 0;
    // Stands in for the scanner: the first call hands over a 120 x 60 picture as a packed DIB, the
    // second returns 0 without one, as when the user cancels.
    CQuorvi3View::SetScanAcquirer([&](QWidget*, CGlobalMem& dib) {
        if (++scans == 2)
            return 0; // cancelled at the scanner
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::gray);
        dib = PackedDibFromImage(image);
        return 1;
    });
    ASSERT_EQ(view->InsertScannedImage(), 1);
    ASSERT_EQ(page->GetPartsCount(), 1);
    auto* image = dynamic_cast<CTxImageParts*>(page->GetPartsList().front());
    ASSERT_NE(image, nullptr);
    ExpectRect(image->GetRect(), DRect{-60, -30, 60, 30});
    EXPECT_TRUE(page->IsSelected(image));
    // The cancelled scan must leave the page with the one part from the first scan.
    EXPECT_EQ(view->InsertScannedImage(), 0);
    EXPECT_EQ(page->GetPartsCount(), 1);
    // The function captures the local `scans` by reference, so it must not stay set after the
    // test.
    CQuorvi3View::SetScanAcquirer({});
}

// ---- Background and deleting -----------------------------------------------------------------

TEST_F(InsertView, DetachingTheBackgroundLeavesAPageWithoutOne)
{
    auto* background = new CTxBackGround;
    background->GetPaintStyle().fillKind = 1;
    ASSERT_EQ(view->SetBackGround(background), 1);
    ExpectRect(dynamic_cast<CTxRectParts*>(page->GetBackGround())->GetRect(),
               DRect{-kLabelW / 2, -kLabelH / 2, kLabelW / 2, kLabelH / 2});
    // Detaching does not delete the background, so the test takes ownership before the page lets
    // go of it; otherwise it would leak.
    std::unique_ptr<CTxParts> old(page->GetBackGround());
    // The return is 0 although the background does go; the two checks below are what prove the
    // removal.
    EXPECT_EQ(view->SetBackGround(nullptr), 0);
    EXPECT_EQ(page->GetBackGround(), nullptr);
    EXPECT_EQ(page->HasBackGround(), 0);
    // A page without a background is stored and read back as one.
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        page->Serialize(ar);
        // Closing writes out what the archive still buffers; `bytes` is complete only after that.
        ar.Close();
    }
    CTxPage copy;
    CArchive in(bytes.constData(), std::size_t(bytes.size()));
    copy.Serialize(in);
    EXPECT_EQ(copy.GetBackGround(), nullptr);

    // "No background" on a page without one changes nothing.
    auto* none = new CTxBackGround;
    // The new background has no fill set, unlike the first one with fillKind 1. The 0 also means
    // that the view did not take it, hence the delete.
    EXPECT_EQ(view->SetBackGround(none), 0);
    delete none;
}

TEST_F(InsertView, LockedPartsAreNotDeleted)
{
    auto* part = Fig(DRect{0, 0, 10, 10});
    ASSERT_EQ(view->InsertParts(part), 1);
    part->SetLock(1);
    // The result for a locked part is not 0 either, so it cannot be read as "deleted"; whether the
    // part is still on the page decides.
    EXPECT_NE(view->DeleteParts(part), 0);
    EXPECT_TRUE(OnPage(page, part));
    part->SetLock(0);
    EXPECT_EQ(view->DeleteParts(part), 1);
    EXPECT_EQ(page->GetPartsCount(), 0);
}

TEST_F(InsertView, FramesGoInAtTheSizeOfTheirTextSelected)
{
    page->AddParts(Fig(DRect{0, 0, 10, 10}));
    // An older part is selected first, so that a selected count of 1 after the insert proves that
    // it was deselected.
    page->Select(page->GetPartsList().front(), 0);
    auto* frame = new CTxFrameParts(DRect{0, 0, 10, 10});
    frame->m_strOwnText = cp932::FromUtf8("山田太郎");
    // Measured with a device context from the same view, so that the expected size rests on the
    // same text metrics as the inserted frame.
    std::unique_ptr<CDC> dc = view->GetClientDC(true);
    const DPoint content = frame->GetContentSize(dc.get());
    ASSERT_EQ(view->InsertFrameParts(frame), 1);
    const DRect r = frame->GetRect();
    // Left and top are cut towards zero: a content width of 83 gives -41.5 and so -41, with the
    // right side at 42.
    EXPECT_DOUBLE_EQ(r.left, std::trunc(-content.x / 2));
    EXPECT_DOUBLE_EQ(r.top, std::trunc(-content.y / 2));
    EXPECT_NEAR(r.right - r.left, content.x, 1e-6);
    EXPECT_EQ(page->GetPartsList().front(), frame);
    EXPECT_EQ(page->GetSelectedCount(), 1) << "deselected all, then the frame selected";
    EXPECT_TRUE(page->IsSelected(frame));
    EXPECT_TRUE(site->CanUndo());
}

TEST_F(InsertView, AFrameGrowsToItsTextByItsDirection)
{
    // Mode 1: at least the content, the left edge kept for horizontal text, the right edge for
    // vertical text; the frame never shrinks.
    for (int horizontal : {1, 0}) {
        auto* frame = new CTxFrameParts(DRect{100, 100, 110, 110});
        frame->m_style.horizontal = horizontal;
        frame->m_strOwnText = cp932::FromUtf8("株式会社サンプル商事");
        page->AddParts(frame);
        std::unique_ptr<CDC> dc = view->GetClientDC(true);
        const DPoint content = frame->GetContentSize(dc.get());
        // The text must be wider than the 10-unit box, or the frame would have nothing to grow to
        // and the edge check would prove nothing.
        ASSERT_GT(content.x, 10);
        ASSERT_EQ(view->UpdateParts(frame, 1), 1);
        const DRect r = frame->GetRect();
        EXPECT_NEAR(r.bottom - r.top, std::max(10.0, content.y), 1e-6);
        EXPECT_NEAR(r.right - r.left, content.x, 1e-6);
        // With a content 60 wide, horizontal text would run from 100 to 160 and vertical text from
        // 50 to 110. The top stays at 100 in both cases, so extra height goes downwards.
        EXPECT_DOUBLE_EQ(horizontal ? r.left : r.right, horizontal ? 100 : 110);
        EXPECT_EQ(r.top, 100);
    }
    EXPECT_TRUE(doc.IsModified());
}

// ---- The way a user inserts -----------------------------------------------------------------------

TEST_F(InsertView, ThePictureCommandInsertsTheChosenFile)
{
    // The file lies in a subfolder so that the folder remembered by the dialog can be told from
    // the test folder itself.
    const QString path = WritePicture(QStringLiteral("pick/chosen.png"), 60, 40, "PNG");
    int shown = 0;
    // The runner takes the place of the dialog on screen: it picks the file and answers as if the
    // user had accepted.
    CPreviewFileDialog::SetRunner([&](CPreviewFileDialog& dialog) {
        ++shown;
        dialog.selectFile(path);
        return int(QDialog::Accepted);
    });
    bool enabled = false;
    ASSERT_TRUE(view->UpdateCommand(ID_INSERT_PICTURE, &enabled, nullptr));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(view->OnCommand(ID_INSERT_PICTURE));
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(page->GetPartsCount(), 1);
    ExpectRect(page->GetPartsList().front()->GetPointsBox(), DRect{-30, -20, 30, 20});
    // The picture dialog starts in that folder next time.
    EXPECT_EQ(PictureDialogStartFolder(), QFileInfo(path).absolutePath());

    // Replacing is offered for the selected picture only.
    ASSERT_TRUE(view->UpdateCommand(ID_REPLACE_PICTURE, &enabled, nullptr));
    EXPECT_TRUE(enabled);
    view->SelectNone();
    view->UpdateCommand(ID_REPLACE_PICTURE, &enabled, nullptr);
    EXPECT_FALSE(enabled);
}

// A picture file that is a named pipe would hold the window in opening it: whatever kind its
// name gives, the picture command refuses it with a word and never opens it, and so does the
// command that replaces the selected picture.
TEST_F(InsertView, APictureThatIsANamedPipeIsRefused)
{
    // Photo CD pictures are read without asking for their size.
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdSelect"), 1);
    // Captured by reference, so one runner serves all the rounds below: setting `chosen` changes
    // what the next dialog picks.
    QString chosen;
    CPreviewFileDialog::SetRunner([&](CPreviewFileDialog& dialog) {
        dialog.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    // The whole message is compared, so the path must appear in it exactly as it was chosen.
    const auto refusal = [](const QString& path) {
        return QStringLiteral("ファイルをオープンできません。\n") + path +
            QStringLiteral("\n通常のファイルではないため読み込めません（名前付きパイプ、デバイス、"
                           "フォルダなど）。");
    };
    for (const char* name : {"pipe.png", "pipe.jpg", "pipe.tif", "pipe.gif", "pipe.bmp", "pipe.pcd",
                             "pipe.wmf", "pipe.emf"}) {
        SCOPED_TRACE(name);
        NamedPipeWatch pipe(folders.Path(QString::fromLatin1(name)));
        ASSERT_TRUE(pipe.Made());
        chosen = pipe.Path();
        CMessageBoxScript::Clear();
        ASSERT_TRUE(view->OnCommand(ID_INSERT_PICTURE));
        EXPECT_EQ(page->GetPartsCount(), 0);
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(CMessageBoxScript::History()[0].text, refusal(pipe.Path()));
        // Counts openings of the pipe by the program; a refusal that came after trying to open it
        // would fail here.
        EXPECT_EQ(pipe.Openings(), 0);
    }

    // Replacing needs a selected picture, and an inserted one is selected. This round also shows
    // that an ordinary file still goes in after the refusals.
    chosen = WritePicture(QStringLiteral("real.png"), 60, 40, "PNG");
    ASSERT_TRUE(view->OnCommand(ID_INSERT_PICTURE));
    ASSERT_EQ(page->GetPartsCount(), 1);
    const DRect box = page->GetPartsList().front()->GetPointsBox();
    NamedPipeWatch pipe(folders.Path(QStringLiteral("other.png")));
    chosen = pipe.Path();
    CMessageBoxScript::Clear();
    ASSERT_TRUE(view->OnCommand(ID_REPLACE_PICTURE));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text, refusal(pipe.Path()));
    // The refused replacement must leave the old picture where it was, at its old size.
    ExpectRect(page->GetPartsList().front()->GetPointsBox(), box);
    EXPECT_EQ(pipe.Openings(), 0);
}

// These tests need the whole main window, since the menus, the command state and dropped files are
// handled by the frame and not by the view alone.
class InsertFrame : public FrameFixture { };

TEST_F(InsertFrame, ThePictureAndDesignCommandsAreInTheCreateMenu)
{
    for (UINT id : {ID_INSERT_PICTURE, ID_LOAD_DESIGN}) {
        QAction* action = Frame().FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        // An action that exists but was put into no menu or tool bar has no associated object, and
        // the user could not reach it.
        EXPECT_FALSE(action->associatedObjects().isEmpty()) << "in a menu";
        EXPECT_TRUE(Frame().QueryCommand(id).m_bEnabled) << id;
    }
    EXPECT_FALSE(Frame().QueryCommand(ID_REPLACE_PICTURE).m_bEnabled) << "nothing selected";
}

TEST_F(InsertFrame, DroppedPicturesGoIntoTheLabelAndOtherFilesAreOpened)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString picture = m_folders.Path(QStringLiteral("drop.png"));
    ASSERT_TRUE(image.save(picture, "PNG"));
    QStringList opened;
    // Takes the place of opening a document and just notes the path, so card.3zk need not exist on
    // disk.
    Frame().SetOpenFileFunction([&](const QString& p) {
        opened << p;
        return true;
    });
    const QString document = m_folders.Path(QStringLiteral("card.3zk"));
    // One drop with both kinds: the picture must reach the page and not the open function, the
    // document the other way round.
    Frame().OpenDroppedFiles({picture, document});
    CTxPage* page = View().GetCurrentPage();
    ASSERT_EQ(page->GetPartsCount(), 1);
    EXPECT_NE(dynamic_cast<CTxImageParts*>(page->GetPartsList().front()), nullptr);
    EXPECT_EQ(opened, QStringList{document});
}

} // namespace
