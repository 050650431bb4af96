// What one running copy of the program copies, another copy started beside it pastes whole: the
// largest picture the program takes, pasted into the first copy from another program and copied
// there as a part, arrives in the second copy as the same picture. A half-transparent PNG
// travels as its own file's bytes (a few hundred KB instead of the decoded 300 MB); a BMP, which
// the program keeps decoded, travels as 300 MB, handed over in pieces for longer than the
// toolkit's own clipboard reader waits. A copy that stops sending in the middle leaves the other
// saying that the clipboard could not be read, not that its data is damaged. The copies run on
// an X server of their own, each in a process of its own; xclip is the other program.
#include "FrameTestSupport.h"
#include "OwnXServer.h"
#include "PictureFiles.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "TestTime.h"
#include "WindowInput.h"

#include "app/CQuorvi3View.h"
#include "graphics/StorableClasses.h"
#include "model/CTxImageItem.h"
#include "model/CTxImageParts.h"
#include "platform/ClipboardCopy.h"
#include "platform/GlobalMem.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace sheettest;

namespace {

constexpr int kSide = 10000; // the most pixels the program takes

const QString kParts = QString::fromLatin1(CQuorvi3View::kPartsMimeType);

// The clipboard holds parts the program copied.
bool HasOwnParts()
{
    return ClipboardCopy()->data.hasFormat(kParts);
}

// Runs in a probe's process (started by the test below): a freshly started window. Boxes it
// shows are answered with Escape and kept in the message history.
class ClipboardCopyProbe : public FrameFixture {
protected:
    void SetUp() override
    {
        if (!ownx::InProbe() ||
            (qEnvironmentVariableIsEmpty("QUORVI_X_PICTURE") &&
             qEnvironmentVariableIsEmpty("QUORVI_X_STALLED")))
            GTEST_SKIP() << "runs under its own X server";
        FrameFixture::SetUp();
        RegisterStorableClasses(); // as the program does when it starts
        SetFixedPaper(Doc(), 1000, 1000, {Block(1, 1, 1000, 1000)});
        Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetUseCardData(0));
        ASSERT_TRUE(ShowFrame(1024, 700));
        CMessageBoxScript::Clear();
        m_boxes.callOnTimeout([] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                QTest::keyClick(box, Qt::Key_Escape);
        });
        m_boxes.start(100);
    }
    void TearDown() override { m_boxes.stop(); }

    CTxPage* Page() { return View().GetCurrentPage(); }
    // What the boxes shown said about the clipboard or a paste (the image panel a pasted
    // picture brings up asks for its catalogue's disc as well).
    QString Said()
    {
        QString said;
        for (const CMessageBoxScript::Shown& shown : CMessageBoxScript::History())
            if (shown.text.contains(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ")) ||
                shown.text.contains(QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ")) ||
                shown.text.contains(QStringLiteral("貼り付け")) ||
                shown.text.contains(QStringLiteral("大きすぎ")))
                said += shown.text + QLatin1Char('\n');
        return said;
    }
    // Ctrl+key on the canvas until done() holds or a box said something about the clipboard:
    // again while a box of the image panel took it (the panel asks for its catalogue's disc a
    // while after it is shown) or before the window took keys.
    bool PressUntil(Qt::Key key, const std::function<bool()>& done)
    {
        QElapsedTimer pressed;
        return windowinput::WaitFor(
            [&] {
                if (done() || !Said().isEmpty())
                    return true;
                // The other copy's window may have the keyboard: the user clicks this one.
                if (QApplication::activeWindow() != &Frame()) {
                    Frame().activateWindow();
                    return false;
                }
                if (!QApplication::activeModalWidget() &&
                    (!pressed.isValid() || pressed.hasExpired(3000))) {
                    Frame().UpdateCommandUI(); // as the frame's update timer does
                    View().setFocus();
                    QTest::keyClick(&View(), key, Qt::ControlModifier);
                    pressed.start();
                }
                return false;
            },
            testtime::Ms(240000));
    }
    // Ctrl+V once the window offers to paste what offered() sees, until a part is pasted.
    void PasteWhen(const std::function<bool()>& offered)
    {
        ASSERT_TRUE(windowinput::WaitFor(
            [&] { return Frame().QueryCommand(ID_EDIT_PASTE).m_bEnabled && offered(); },
            testtime::Ms(240000)));
        ASSERT_TRUE(PressUntil(Qt::Key_V, [this] { return Page()->GetPartsCount() > 0; }));
    }
    CTxImageParts* OnlyPicture()
    {
        if (Page()->GetPartsCount() != 1)
            return nullptr;
        return dynamic_cast<CTxImageParts*>(Page()->GetPartsList().front());
    }
    QTimer m_boxes;
};

} // namespace

// The first copy: pastes what xclip offers, copies the pasted part (Ctrl+C) and keeps the
// clipboard until the second copy says it has pasted.
TEST_F(ClipboardCopyProbe, Copier)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QProcess xclip;
    ASSERT_TRUE(ownx::OfferFile(xclip, qEnvironmentVariable("QUORVI_X_TYPE"),
                                qEnvironmentVariable("QUORVI_X_PICTURE")));
    PasteWhen([] { return ClipboardCopy()->picture; });
    xclip.kill();
    xclip.waitForFinished(5000);
    CTxImageParts* picture = OnlyPicture();
    ASSERT_NE(picture, nullptr) << Said().toStdString();
    ASSERT_EQ(View().GetSelectedParts(), picture);
    ASSERT_TRUE(PressUntil(Qt::Key_C, HasOwnParts));
    EXPECT_TRUE(Said().isEmpty()) << Said().toStdString();
    {
        QFile told(qEnvironmentVariable("QUORVI_X_COPIED"));
        ASSERT_TRUE(told.open(QIODevice::WriteOnly));
        told.write(QByteArray::number(ClipboardCopy()->data.data(kParts).size()));
    }
    // The clipboard is served from this copy's event loop until the other has pasted.
    EXPECT_TRUE(
        windowinput::WaitFor([] { return QFile::exists(qEnvironmentVariable("QUORVI_X_PASTED")); },
                             testtime::Ms(240000)));
}

// The second copy, started beside the first: pastes what the first copied, and compares the
// pasted picture with the picture file.
TEST_F(ClipboardCopyProbe, Paster)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString pasted = qEnvironmentVariable("QUORVI_X_PASTED");
    // Told whatever happens, so that the first copy does not wait in vain.
    struct Tell {
        QString file;
        ~Tell()
        {
            QFile f(file);
            (void)f.open(QIODevice::WriteOnly);
        }
    } tell{pasted};
    const QString copied = qEnvironmentVariable("QUORVI_X_COPIED");
    PasteWhen([&] { return QFile::exists(copied) && HasOwnParts(); });
    EXPECT_TRUE(Said().isEmpty()) << Said().toStdString();
    CTxImageParts* picture = OnlyPicture();
    ASSERT_NE(picture, nullptr);
    const CDIB* dib = picture->GetDIB();
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetWidth(), kSide);
    EXPECT_EQ(dib->GetHeight(), kSide);

    QFile file(qEnvironmentVariable("QUORVI_X_PICTURE"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    CGlobalMem expected;
    ASSERT_EQ(DecodePicture(bytes, QByteArray(), expected), LOAD_OK);
    const CGlobalMem& got = dib->GetHandle();
    ASSERT_EQ(got.Size(), expected.Size());
    EXPECT_EQ(std::memcmp(got.Data(), expected.Data(), got.Size()), 0);
    // A PNG came as its own file's bytes, and the part keeps them.
    const bool png = qEnvironmentVariable("QUORVI_X_TYPE") == QLatin1String("image/png");
    EXPECT_EQ(picture->GetItem()->GetSourceBytes().size(), png ? std::size_t(bytes.size()) : 0u);
}

// A copy that stops sending what it copied: it offers parts, starts handing them over in pieces
// and sends no piece after the first (as a copy that hangs or is stopped in the middle would).
// Its own X client, as another program.
TEST(ClipboardStallingOwner, Owner)
{
    if (!ownx::InProbe() || qEnvironmentVariableIsEmpty("QUORVI_X_STALLED"))
        GTEST_SKIP() << "runs under its own X server";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom parts = XInternAtom(display, CQuorvi3View::kPartsMimeType, False);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    ASSERT_EQ(XGetSelectionOwner(display, clipboard), window);
    XSync(display, False);
    {
        QFile told(qEnvironmentVariable("QUORVI_X_COPIED"));
        ASSERT_TRUE(told.open(QIODevice::WriteOnly));
    }
    const QString pasted = qEnvironmentVariable("QUORVI_X_PASTED");
    Window started = 0; // the reader handed the first piece
    Atom startedProperty = 0;
    bool firstSent = false;
    const QByteArray piece(4096, 'x');
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(pasted) && !waited.hasExpired(testtime::Ms(240000))) {
        if (XPending(display) == 0) {
            QTest::qSleep(20);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent answer{};
            answer.type = SelectionNotify;
            answer.requestor = request.requestor;
            answer.selection = request.selection;
            answer.target = request.target;
            answer.time = request.time;
            answer.property = request.property ? request.property : request.target;
            if (request.target == targets) {
                const Atom offered[2] = {targets, parts};
                XChangeProperty(display, request.requestor, answer.property, XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(offered),
                                2);
            } else if (request.target == parts) {
                // 300 MB announced; the reader asks for each piece by deleting the property.
                const long size = 300L << 20;
                XSelectInput(display, request.requestor, PropertyChangeMask);
                XChangeProperty(display, request.requestor, answer.property, incr, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
                started = request.requestor;
                startedProperty = answer.property;
                firstSent = false;
            } else {
                answer.property = 0; // refused
            }
            XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
            XFlush(display);
        } else if (event.type == PropertyNotify && event.xproperty.window == started &&
                   event.xproperty.atom == startedProperty &&
                   event.xproperty.state == PropertyDelete && !firstSent) {
            XChangeProperty(display, started, startedProperty, parts, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(piece.constData()),
                            int(piece.size()));
            XFlush(display);
            firstSent = true; // and nothing after it
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

// The second copy, beside the one that stops sending: its paste says that the clipboard could
// not be read (not that what it holds is damaged), and pastes nothing.
TEST_F(ClipboardCopyProbe, PasterOfAStalledCopy)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    struct Tell {
        QString file;
        ~Tell()
        {
            QFile f(file);
            (void)f.open(QIODevice::WriteOnly);
        }
    } tell{qEnvironmentVariable("QUORVI_X_PASTED")};
    const QString copied = qEnvironmentVariable("QUORVI_X_COPIED");
    ASSERT_TRUE(windowinput::WaitFor(
        [&] {
            return QFile::exists(copied) && Frame().QueryCommand(ID_EDIT_PASTE).m_bEnabled &&
                ClipboardCopy()->unread.contains(kParts);
        },
        testtime::Ms(240000)));
    ASSERT_TRUE(PressUntil(Qt::Key_V, [this] { return Page()->GetPartsCount() > 0; }));
    EXPECT_EQ(Page()->GetPartsCount(), 0);
    EXPECT_EQ(Said(), QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞを開くのに失敗しました!\n"));
}

TEST(ClipboardBetweenCopies, APasteFromACopyThatStopsSendingSaysTheClipboardCouldNotBeRead)
{
    if (ownx::InProbe())
        GTEST_SKIP() << "this is the probe's process";
    ProgramTestFolders folders;
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVI_X_STALLED"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUORVI_X_COPIED"), folders.Path(QStringLiteral("copied")));
    env.insert(QStringLiteral("QUORVI_X_PASTED"), folders.Path(QStringLiteral("pasted")));
    const std::vector<ownx::ProbeRun> runs =
        ownx::RunProbes({QStringLiteral("ClipboardStallingOwner.Owner"),
                         QStringLiteral("ClipboardCopyProbe.PasterOfAStalledCopy")},
                        env, testtime::Ms(270000));
    if (!runs[0].skipped.isEmpty())
        GTEST_SKIP() << runs[0].skipped.toStdString();
    ownx::ExpectPassed(runs[0], 1);
    ownx::ExpectPassed(runs[1], 1);
}

// The largest picture, copied in one running copy and pasted in another, as a half-transparent
// PNG and as a BMP: one test a kind, each taking its own time.
namespace {

struct LargestCopy {
    const char* name;
    const char* type;
    const char* file;
    qint64 most; // the most bytes of the parts on the clipboard
};

void PrintTo(const LargestCopy& c, std::ostream* os)
{
    *os << c.name;
}

class LargestPictureBetweenCopies : public ::testing::TestWithParam<LargestCopy> { };

} // namespace

TEST_P(LargestPictureBetweenCopies, CopiedInOneCopyIsPastedWholeInAnother)
{
    if (ownx::InProbe())
        GTEST_SKIP() << "this is the probe's process";
    const LargestCopy& c = GetParam();
    ProgramTestFolders folders;
    const QString picture = folders.Path(QLatin1String(c.file));
    {
        QFile out(picture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QByteArray(c.type) == "image/png"
                        ? picturefiles::WriteSeeThroughPattern(out, kSide, kSide, 128)
                        : picturefiles::WritePattern(out, "bmp", kSide, kSide));
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVI_X_PICTURE"), picture);
    env.insert(QStringLiteral("QUORVI_X_TYPE"), QLatin1String(c.type));
    env.insert(QStringLiteral("QUORVI_X_COPIED"), folders.Path(QStringLiteral("copied")));
    env.insert(QStringLiteral("QUORVI_X_PASTED"), folders.Path(QStringLiteral("pasted")));
    const std::vector<ownx::ProbeRun> runs = ownx::RunProbes(
        {QStringLiteral("ClipboardCopyProbe.Copier"), QStringLiteral("ClipboardCopyProbe.Paster")},
        env, testtime::Ms(270000));
    if (!runs[0].skipped.isEmpty())
        GTEST_SKIP() << runs[0].skipped.toStdString();
    ownx::ExpectPassed(runs[0], 1);
    ownx::ExpectPassed(runs[1], 1);
    QFile told(folders.Path(QStringLiteral("copied")));
    ASSERT_TRUE(told.open(QIODevice::ReadOnly));
    EXPECT_LE(told.readAll().toLongLong(), c.most);
}

INSTANTIATE_TEST_SUITE_P(
    ClipboardBetweenCopies, LargestPictureBetweenCopies,
    ::testing::Values(LargestCopy{"HalfTransparentPng", "image/png", "copied.png", 4 << 20},
                      LargestCopy{"Bmp", "image/bmp", "copied.bmp", qint64(400) << 20}),
    [](const ::testing::TestParamInfo<LargestCopy>& info) { return std::string(info.param.name); });
