// Pictures as large as the program takes, of every kind, as a user brings them in (the picture
// command of the window, a paste from another program): saved, then opened and printed by a
// fresh start of the program, and the printed picture compared with the file. One step beyond
// the rule is refused where it comes in, with a message that says so; a document that holds a
// picture beyond the rule is refused as damaged, without the memory the picture declares.
#include "FrameTestSupport.h"
#include "MenuClicks.h"
#include "OwnXServer.h"
#include "PdfPrintSupport.h"
#include "PictureFiles.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"
#include "TestTime.h"
#include "WindowInput.h"

#include "app/CPreviewFileDialog.h"
#include "app/CQuorvi3App.h"
#include "model/CTxImageParts.h"
#include "platform/ClipboardCopy.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "platform/WinDib.h"
#include "res/CommandIds.h"
#include "res/PictureMessages.h"
#include "sheets/CViewImage.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

using namespace sheettest;

namespace {

// The card: one square label of 100 x 100 mm on a sheet of its size, so that a picture fitted
// to the label fills the printed page.
constexpr double kLabel = 1000;

QString WritePicture(const QString& path, const char* kind, int w, int h, bool declaredOnly = false)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) ||
        !picturefiles::WritePattern(file, kind, w, h, declaredOnly))
        return QString();
    return path;
}

// Whether the page printed into pdf shows the pattern of a w x h picture fitted into the label:
// the picture's box has its proportions, and points spread over it show the colours of the
// pattern there (away from the quadrants' edges). The page is kept to look at under name.
::testing::AssertionResult PrintedPattern(const QString& pdf, int w, int h, const QString& name)
{
    const QImage page = pdfprint::Rasterise(pdf, 40, pdf + QStringLiteral("-page"));
    if (page.isNull())
        return ::testing::AssertionFailure() << "no page in " << pdf.toStdString();
    KeepPictureToLookAt(page, name + QStringLiteral(".png"));
    // The pattern's colours are all strong ones; the label's outline and the paper are grey.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) -
                    std::min({qRed(p), qGreen(p), qBlue(p)}) >
                100)
                box |= QRect(x, y, 1, 1);
        }
    if (box.isEmpty())
        return ::testing::AssertionFailure() << "a blank page";
    const double aspect = double(w) / h, printed = double(box.width()) / box.height();
    if (std::abs(printed - aspect) > 0.05 * aspect)
        return ::testing::AssertionFailure()
            << "printed " << box.width() << " x " << box.height() << " for " << w << " x " << h;
    for (double fy : {0.1, 0.3, 0.7, 0.9})
        for (double fx : {0.1, 0.3, 0.7, 0.9}) {
            const QRgb got =
                page.pixel(box.left() + int(fx * box.width()), box.top() + int(fy * box.height()));
            const QRgb want = picturefiles::PatternColour(int(fx * w), int(fy * h), w, h);
            if (std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                          std::abs(qBlue(got) - qBlue(want))}) > 40)
                return ::testing::AssertionFailure()
                    << "at " << fx << ", " << fy << ": " << std::hex << got << " for " << want;
        }
    return ::testing::AssertionSuccess();
}

// The largest peak resident memory of the programs this test started and waited for, in MB.
long ChildrenPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024;
}

class LargePictures : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        NewWindow();
    }
    // A new card in a new window: nothing of the last one is kept (its undo steps included).
    void NewWindow()
    {
        ResetFrame();
        m_doc = std::make_unique<CQuorvi3Doc>();
        SetFixedPaper(Doc(), kLabel, kLabel, {Block(1, 1, kLabel, kLabel)});
        Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetUseCardData(0));
        ASSERT_TRUE(ShowFrame(1024, 700));
    }
    void TearDown() override { CPreviewFileDialog::SetRunner({}); }

    // The picture command of the 作成 menu, the file chosen in its dialog.
    void InsertThroughTheWindow(const QString& path)
    {
        CPreviewFileDialog::SetRunner([path](CPreviewFileDialog& dialog) {
            dialog.selectFile(path);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(ChooseMenuItem(&Frame(), QStringLiteral("作成"),
                                   QStringLiteral("イメージファイルの挿入(&I)...")));
        ProcessEvents();
    }
    // The card saved from the window (名前を付けて保存) into path.
    void SaveThroughTheWindow(const QString& path)
    {
        CQuorvi3Doc::SetSaveDialogHook(
            [path](const QString&, const QString&) { return std::optional<QString>(path); });
        Frame().UpdateCommandUI();
        EXPECT_TRUE(ChooseMenuItem(&Frame(), QStringLiteral("ファイル"),
                                   QStringLiteral("名前を付けて保存(&A)...")));
        ProcessEvents();
        CQuorvi3Doc::SetSaveDialogHook({});
    }
    CTxPage* Page() { return View().GetCurrentPage(); }
    // Whether a message refused a picture (too large, cannot be opened, or nothing to paste).
    static ::testing::AssertionResult SaidRefused()
    {
        for (const CMessageBoxScript::Shown& shown : CMessageBoxScript::History())
            if (shown.id == 42258 || shown.id == 42193 || shown.id == 102)
                return ::testing::AssertionSuccess() << shown.text.toStdString();
        return ::testing::AssertionFailure();
    }
};

} // namespace

namespace {

struct LargestCase {
    const char* kind;
    const char* extension; // as the picture command knows the kind
    int w, h;
};

void PrintTo(const LargestCase& c, std::ostream* os)
{
    *os << c.kind << ' ' << c.w << " x " << c.h;
}

class LargestPicture : public LargePictures, public ::testing::WithParamInterface<LargestCase> { };

} // namespace

// The largest picture of each kind the program takes (100 million pixels), and a photograph of
// 48 million pixels: inserted with the picture command and saved, then printed by a fresh start
// of the program (`/pt`), which shows the picture of the file. One test a picture, each taking
// its own time.
TEST_P(LargestPicture, IsSavedThenOpenedAndPrintedByAFreshStart)
{
    const LargestCase& c = GetParam();
    ProgramTestFolders program;
    const QString stem = program.Path(QStringLiteral("picture"));
    const QString picture =
        WritePicture(stem + QStringLiteral(".") + QLatin1String(c.extension), c.kind, c.w, c.h);
    ASSERT_FALSE(picture.isEmpty());

    InsertThroughTheWindow(picture);
    ASSERT_FALSE(SaidRefused());
    ASSERT_EQ(Page()->GetPartsCount(), 1);
    auto* image = dynamic_cast<CTxImageParts*>(Page()->GetPartsList().front());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetDIB()->GetWidth(), c.w);
    const QString card = stem + QStringLiteral(".3zk");
    SaveThroughTheWindow(card);
    ASSERT_FALSE(Doc().IsModified());
    KeepFileToLookAt(card, QStringLiteral("%1-%2x%3.3zk").arg(c.kind).arg(c.w).arg(c.h));
    // The window lets go of the picture (hundreds of megabytes) before the program starts.
    NewWindow();
    QFile::remove(picture);

    const QString pdf = stem + QStringLiteral(".pdf");
    const ProgramRun run =
        RunProgram(program, {QStringLiteral("/pt"), card, pdf}, testtime::Ms(240000));
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(
        PrintedPattern(pdf, c.w, c.h, QStringLiteral("%1-%2x%3").arg(c.kind).arg(c.w).arg(c.h)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LargestPicture,
                         ::testing::Values(LargestCase{"jpeg", "jpg", 10000, 10000},
                                           LargestCase{"png", "png", 10000, 10000},
                                           LargestCase{"tiff", "tif", 10000, 10000},
                                           LargestCase{"gif", "gif", 10000, 10000},
                                           LargestCase{"bmp", "bmp", 10000, 10000},
                                           LargestCase{"jpeg", "jpg", 8000, 6000}),
                         [](const ::testing::TestParamInfo<LargestCase>& info) {
                             return std::string(info.param.kind) + std::to_string(info.param.w) +
                                 "x" + std::to_string(info.param.h);
                         });

// One step beyond the rule, a small file that declares the picture: the picture command (each
// kind), the command that replaces the selected picture, a paste of what another program copied
// and the scanner refuse it with the message that says it is too large and gives the largest
// size taken. Nothing goes in, nothing changes.
TEST_F(LargePictures, OneStepBeyondIsRefusedWhereItComesInWithItsMessage)
{
    const QString message =
        QStringLiteral("イメージが大きすぎるため読み込めません。\n読み込めるイメージの大きさは "
                       "100,000,000 画素（10000×10000 ドット）まで、縦横それぞれ 65536 "
                       "ドットまでです。");
    ASSERT_EQ(PictureTooLargeText(), message);
    const auto refused = [&](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(CMessageBoxScript::History()[0].text, message);
        CMessageBoxScript::Clear();
    };
    struct Case {
        const char* file;
        const char* kind;
        int w, h;
    } cases[] = {{"big.jpg", "jpeg", 10001, 10000}, {"big.png", "png", 10001, 10000},
                 {"wide.png", "png", 65537, 1},     {"big.tif", "tiff", 10000, 10001},
                 {"big.gif", "gif", 10001, 10000},  {"big.bmp", "bmp", 10001, 10000}};
    for (const Case& c : cases) {
        const QString path =
            WritePicture(m_folders.Path(QLatin1String(c.file)), c.kind, c.w, c.h, true);
        ASSERT_FALSE(path.isEmpty());
        CMessageBoxScript::Clear();
        InsertThroughTheWindow(path);
        refused(c.file);
        EXPECT_EQ(Page()->GetPartsCount(), 0);
    }

    // The selected picture, replaced by one too large, stays as it was.
    InsertThroughTheWindow(
        WritePicture(m_folders.Path(QStringLiteral("small.png")), "png", 60, 40));
    ASSERT_EQ(Page()->GetPartsCount(), 1);
    auto* image = dynamic_cast<CTxImageParts*>(Page()->GetPartsList().front());
    ASSERT_NE(image, nullptr);
    const QString big = m_folders.Path(QStringLiteral("big.png"));
    CPreviewFileDialog::SetRunner([big](CPreviewFileDialog& dialog) {
        dialog.selectFile(big);
        return int(QDialog::Accepted);
    });
    CMessageBoxScript::Clear();
    ASSERT_TRUE(ChooseMenuItem(&Frame(), QStringLiteral("作成"),
                               QStringLiteral("イメージの差し替え(&R)...")));
    ProcessEvents();
    refused("replaced");
    EXPECT_EQ(image->GetDIB()->GetWidth(), 60);

    // A picture another program copied (its bytes), pasted with Ctrl+V.
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), file.readAll());
    QGuiApplication::clipboard()->setMimeData(mime);
    Frame().UpdateCommandUI();
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
    refused("pasted");
    EXPECT_EQ(Page()->GetPartsCount(), 1);

    // A scan of 10001 x 10000 (one bit a pixel), from the image panel's TWAIN button of a
    // program that found a scanner when it started.
    CQuorvi3App app;
    app.m_bTwainAvailable = 1;
    CQuorvi3View::SetScanAcquirer([](QWidget*, CGlobalMem& dib) {
        const std::size_t stride = std::size_t(DibStride(10001, 1));
        dib = CGlobalMem::Alloc(40 + 8 + stride * 10000);
        BITMAPINFOHEADER h;
        h.biWidth = 10001;
        h.biHeight = 10000;
        h.biBitCount = 1;
        h.biClrUsed = 2;
        if (dib)
            WriteInfoHeader(dib.Data(), h);
        return dib ? 1 : 0;
    });
    Frame().OnCommand(ID_PANEL_IMAGE);
    ProcessEvents();
    Frame().UpdateCommandUI();
    auto* panel = dynamic_cast<CViewImage*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->TwainButton()->isEnabled());
    panel->ensureWidgetVisible(panel->TwainButton());
    ProcessEvents();
    windowinput::Click(panel->TwainButton());
    CQuorvi3View::SetScanAcquirer({});
    refused("scanned");
    EXPECT_EQ(Page()->GetPartsCount(), 1);
}

// A card whose stored picture declares more than the program takes (written elsewhere, or
// damaged): a fresh start that prints it (`/pt`) refuses it as a document it cannot read,
// without taking the memory the picture would need (a 10001 x 10000 picture: 400 MB decoded).
TEST(LargePictureDocuments, AStoredPictureBeyondTheRuleIsRefusedWithoutItsMemory)
{
    ProgramTestFolders program;
    struct Case {
        const char* kind;
        const char* file;
    } cases[] = {{"png", "small.png"}, {"jpeg", "small.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A card with a small picture, saved; then the size its stored picture declares made
        // one step larger than the rule, in place.
        const QString small = WritePicture(program.Path(QLatin1String(c.file)), c.kind, 300, 200);
        const QString card = program.Path(QLatin1String(c.kind) + QStringLiteral(".3zk"));
        {
            CQuorvi3Doc doc;
            SetFixedPaper(doc, kLabel, kLabel, {Block(1, 1, kLabel, kLabel)});
            doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
            auto* image = new CTxImageParts;
            ASSERT_EQ(image->LoadFile(small), 1);
            image->SetNaturalSize(nullptr, nullptr);
            doc.GetFrontPages()[0]->AddParts(image);
            ASSERT_TRUE(doc.OnSaveDocument(card));
        }
        QFile file(card);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        QFile picture(small);
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
        const QByteArray stored = picture.readAll();
        const qsizetype at = bytes.indexOf(stored);
        ASSERT_GE(at, 0) << "the card keeps the file's bytes";
        ASSERT_TRUE(picturefiles::DeclareSize(bytes, c.kind, 10001, 10000, at));
        file.seek(0);
        file.write(bytes);
        file.close();

        const QString pdf = program.Path(QStringLiteral("out.pdf"));
        const ProgramRun run = RunProgram(program, {QStringLiteral("/pt"), card, pdf});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, CQuorvi3App::kExitPrintDocument) << run.err;
        EXPECT_NE(QString::fromStdString(run.err).indexOf(QStringLiteral("読み込めません")), -1)
            << run.err;
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_LT(ChildrenPeakMegabytes(), 400);
    }
}

// ---- A picture another program copied, on an X server of its own ------------------------------

namespace {

// Runs in a second process on an X server of its own (started by the test below): a freshly
// started window pastes the picture that xclip offers, and saves the card. Boxes the window
// shows on the way (the image panel asks for its catalogue's disc) are answered with Escape, as
// they are answered where there is no screen.
class XPictureProbe : public LargePictures {
protected:
    void SetUp() override
    {
        if (!ownx::InProbe() || qEnvironmentVariableIsEmpty("QUORVI_X_PICTURE"))
            GTEST_SKIP() << "runs under its own X server";
        LargePictures::SetUp();
        m_boxes.callOnTimeout([] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                QTest::keyClick(box, Qt::Key_Escape);
        });
        m_boxes.start(100);
    }
    void TearDown() override
    {
        m_boxes.stop();
        LargePictures::TearDown();
    }
    QTimer m_boxes;
};

} // namespace

TEST_F(XPictureProbe, PastesThePictureAnotherProgramCopiedAndSavesTheCard)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // xclip owns the clipboard with the picture as a PNG file, until another owner comes.
    QProcess xclip;
    ASSERT_TRUE(ownx::OfferFile(xclip, QStringLiteral("image/png"),
                                qEnvironmentVariable("QUORVI_X_PICTURE")));
    // The user pastes once the window offers the picture: the window renews its own copy of the
    // clipboard when the X server tells it of the new owner, which on a busy machine comes a
    // while after the clipboard already lists the picture. A step of a probe: its bound is the
    // probes' (tests/app/OwnXServer.h).
    ASSERT_TRUE(windowinput::WaitFor(
        [&] { return Frame().QueryCommand(ID_EDIT_PASTE).m_bEnabled && ClipboardCopy()->picture; },
        ownx::kStepMs))
        << "paste command " << (Frame().QueryCommand(ID_EDIT_PASTE).m_bEnabled ? "on" : "off")
        << ", picture " << (ClipboardCopy()->picture ? "offered" : "not offered")
        << "; the clipboard lists: "
        << ClipboardCopy()->targets.join(QLatin1Char(' ')).toStdString() << "; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing")
        << "; xclip "
        << (xclip.state() == QProcess::Running
                ? std::string("runs")
                : "has ended (" + std::to_string(xclip.exitCode()) + "): " +
                    xclip.readAllStandardError().toStdString());
    CMessageBoxScript::Clear();
    Frame().UpdateCommandUI(); // as the frame's update timer does
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
    // The image panel the pasted picture brings up asks for its disc once it is shown; the box
    // (answered above) closes any menu opened while it is up.
    ProcessEvents();
    windowinput::WaitFor([] { return !QApplication::activeModalWidget(); });
    xclip.kill();
    xclip.waitForFinished(5000);
    EXPECT_FALSE(SaidRefused());
    ASSERT_EQ(Page()->GetPartsCount(), 1);
    auto* image = dynamic_cast<CTxImageParts*>(Page()->GetPartsList().front());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDIB()->GetWidth(), 7000);
    SaveThroughTheWindow(qEnvironmentVariable("QUORVI_X_CARD"));
    EXPECT_FALSE(Doc().IsModified());
}

// A picture of 7000 x 7000 that another program copied, pasted into a freshly started window
// (where no picture was read before), saved, then opened and printed by a fresh start.
TEST(LargePicturePaste, APictureAnotherProgramCopiedIsPastedSavedAndOpenedByAFreshStart)
{
    if (ownx::InProbe())
        GTEST_SKIP() << "this is the probe's process";
    ProgramTestFolders program;
    const QString picture =
        WritePicture(program.Path(QStringLiteral("copied.png")), "png", 7000, 7000);
    ASSERT_FALSE(picture.isEmpty());
    const QString card = program.Path(QStringLiteral("pasted.3zk"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVI_X_PICTURE"), picture);
    env.insert(QStringLiteral("QUORVI_X_CARD"), card);
    const ownx::ProbeRun run =
        ownx::RunProbe(QStringLiteral("XPictureProbe.*"), env, testtime::Ms(240000));
    if (!run.skipped.isEmpty())
        GTEST_SKIP() << run.skipped.toStdString();
    ownx::ExpectPassed(run, 1);
    ASSERT_TRUE(QFile::exists(card));

    const QString pdf = program.Path(QStringLiteral("pasted.pdf"));
    const ProgramRun printed =
        RunProgram(program, {QStringLiteral("/pt"), card, pdf}, testtime::Ms(240000));
    ASSERT_TRUE(printed.finished);
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_TRUE(PrintedPattern(pdf, 7000, 7000, QStringLiteral("pasted")));
}
