// Another program owns the clipboard and misbehaves: it sends its answer a byte at a time
// without end, stops sending, never answers, dies in the middle, announces 4 GB, sends bytes
// that are no picture, answers in another type than asked, or answers nothing at all. With no
// paste pressed the window goes on (a timer of the test ticks on time) and its paste command
// offers what the owner offers. A paste keeps the window turning, shows the box that says what
// is read and how much has arrived, ends within its bound with the message that says what went
// wrong (none when the user cancels in the box), pastes nothing, and the process's memory grows
// by no more than what arrived. The owner is an X client of the test's own in a process of its
// own, beside the window of a probe, on an X server of their own.
#include "ClipboardProbe.h"

#include "app/CQuorvi3View.h"
#include "platform/CWaitDialog.h"
#include "platform/CXClipboardReader.h"
#include "platform/ClipboardCopy.h"
#include "res/PictureMessages.h"

#include <QPushButton>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// How long the owner thinks before it does what it does: the box of the wait shows meanwhile.
constexpr int kThinkMs = 2500;

enum class Act {
    Trickle,   // in pieces of one byte, a second apart, without end
    Stop,      // the first piece, then nothing
    Silent,    // no answer
    Die,       // the first piece, then its program ends
    Announce,  // announces 4 GB
    NoPicture, // 64 MB that are no picture
    OtherType, // an answer of another type than asked
    Mute,      // no answer to anything, not even to what it offers
    Late,      // busy at first: no answer to what it offers for longer than a reader waits,
               // then an answer of another type
};

constexpr qsizetype kNoPictureBytes = qsizetype(64) << 20;

// What the paste says.
enum class Message { Off /* the paste is off */, Nothing, CouldNotOpen, Damaged, TooLarge };

QString Text(Message said)
{
    switch (said) {
    case Message::CouldNotOpen: return QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞを開くのに失敗しました!\n");
    case Message::Damaged:
        return QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾃﾞｰﾀが壊れているため、貼り付けできません。\n");
    case Message::TooLarge: return PictureTooLargeText() + QLatin1Char('\n');
    default: return QString();
    }
}

struct OwnerCase {
    const char* name;
    Act act;
    const char* type; // what it offers
    bool cancel;      // the user cancels in the box
    Message said;
    int fromMs, toMs;     // when the paste ends, from the key press
    const char* progress; // what the box says has arrived
    qsizetype kept;       // the most that arrives
};

const char* const kParts = CQuorvi3View::kPartsMimeType;
constexpr int kSilence = CXClipboardReader::kSilenceMs;
constexpr int kBound = kClipboardReadBoundMs;
// What a busy machine may add to a time.
constexpr int kLate = 20000;
// The sanitizer builds run the program several times slower, and the thread sanitizer stops
// every thread now and then for its own bookkeeping: the times the window is watched by
// (a timer's tick, a paste's end) stretch as the time ctest gives a test does
// (tests/TestTime.h). A window frozen for good still shows in every build.
constexpr int kTickMs = testtime::Ms(1000);

// Whether the process's peak memory tells what the program holds: the address sanitizer's
// allocator keeps freed memory aside for a while, and adds memory of its own to all of it; the
// thread sanitizer adds its own record of every block to what the program allocates.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPeakCounts = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPeakCounts = false;
#else
constexpr bool kPeakCounts = true;
#endif
#else
constexpr bool kPeakCounts = true;
#endif

const OwnerCase kOwners[] = {
    {"TricklesWithoutEnd", Act::Trickle, kParts, false, Message::CouldNotOpen, kBound,
     kBound + kLate, "application/x-quorviparts: ", 64},
    {"TricklesAndTheUserCancels", Act::Trickle, kParts, true, Message::Nothing, 0, kBound / 2, "",
     64},
    {"StopsSending", Act::Stop, kParts, false, Message::CouldNotOpen, kSilence, kSilence + kLate,
     "4096 バイト / 300.0 MB", 4096},
    {"NeverAnswers", Act::Silent, "image/png", false, Message::CouldNotOpen, kSilence,
     kSilence + kLate, "", 0},
    // Noticed before its silence would end the reading.
    {"DiesInTheMiddle", Act::Die, kParts, false, Message::CouldNotOpen, 0, kThinkMs + kSilence,
     "4096 バイト / 300.0 MB", 4096},
    // Refused before anything is read.
    {"Announces4GB", Act::Announce, "image/png", false, Message::TooLarge, 0, kThinkMs + kSilence,
     "", 0},
    {"SendsBytesThatAreNoPicture", Act::NoPicture, "image/png", false, Message::Damaged, 0, kBound,
     " MB / 64.0 MB", kNoPictureBytes},
    {"AnswersInAnotherType", Act::OtherType, "image/png", false, Message::Damaged, 0,
     kThinkMs + kSilence, "", 64},
    {"AnswersNothing", Act::Mute, "image/png", false, Message::Off, 0, 0, "", 0},
    // What it offers is asked again.
    {"OffersOnlyWhenAskedAgain", Act::Late, "image/png", false, Message::Damaged, 0,
     kThinkMs + kSilence, "", 64},
};

const OwnerCase* CaseNamed(const QString& name)
{
    for (const OwnerCase& c : kOwners)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

const OwnerCase* ThisRunsCase()
{
    return CaseNamed(qEnvironmentVariable("QUORVI_X_OWNER"));
}

// The process's resident memory in bytes as Linux accounts it: now, or at its peak.
qint64 MemoryBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)))
                       .trimmed()
                       .split(' ')
                       .front()
                       .toLongLong() *
                1024;
    return -1;
}

// Starts counting the peak anew where Linux lets the process do so; answers the peak it counts
// from.
qint64 RestartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return std::max(MemoryBytes("VmRSS:"), MemoryBytes("VmHWM:"));
}

// The longest gap between the ticks of a timer of 20 ms, from Start.
class TickGaps {
public:
    TickGaps()
    {
        m_timer.callOnTimeout([this] { m_nLongest = std::max(m_nLongest, m_since.restart()); });
    }
    void Start()
    {
        m_nLongest = 0;
        m_since.start();
        m_timer.start(20);
    }
    qint64 Longest() const { return std::max(m_nLongest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_nLongest = 0;
};

// The owner's answer to a request, in property (none: refused).
XSelectionEvent AnswerTo(const XSelectionRequestEvent& request, Atom property)
{
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.time = request.time;
    answer.property = property;
    return answer;
}

void PrintTo(const OwnerCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

// The owner: offers its type on the clipboard and does what its case says when asked for it.
TEST(ClipboardMisbehavingOwner, Owner)
{
    const OwnerCase* c = ThisRunsCase();
    if (!ownx::InProbe() || !c)
        GTEST_SKIP() << "runs under its own X server";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom offered = XInternAtom(display, c->type, False);
    const Atom other = XInternAtom(display, "text/plain", False);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    ASSERT_EQ(XGetSelectionOwner(display, clipboard), window);
    XSync(display, False);
    {
        QFile told(qEnvironmentVariable("QUORVI_X_COPIED"));
        ASSERT_TRUE(told.open(QIODevice::WriteOnly));
    }
    const auto change = [&](Window w, Atom property, Atom type, int format, const void* data,
                            qsizetype count) {
        XChangeProperty(display, w, property, type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), int(count));
        XFlush(display);
    };
    // The request being answered, and how far the answer has got.
    XSelectionRequestEvent request{};
    QElapsedTimer asked, lastPiece;
    bool answered = false;
    int deletes = 0, piecesSent = 0;
    qsizetype sent = 0;
    // Pieces as large as one request to the server may be (4 MB at most).
    const long requestBytes = 4 *
        (XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display)
                                              : XMaxRequestSize(display));
    const QByteArray bytes(std::min<qsizetype>(4 << 20, requestBytes - 1024), '\x5a');
    const QString pasted = qEnvironmentVariable("QUORVI_X_PASTED");
    QElapsedTimer running;
    running.start();
    bool died = false;
    while (!died && !QFile::exists(pasted) && !running.hasExpired(ownx::kStepMs)) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest && c->act != Act::Mute) {
                const XSelectionRequestEvent& r = event.xselectionrequest;
                XSelectionEvent answer = AnswerTo(r, r.property ? r.property : r.target);
                if (r.target == targets && c->act == Act::Late &&
                    !running.hasExpired(kSilence + 1000))
                    continue;
                if (r.target == targets) {
                    const Atom list[2] = {targets, offered};
                    change(r.requestor, answer.property, XA_ATOM, 32, list, 2);
                } else if (r.target == offered) {
                    // Answered after a while, as the case says.
                    request = r;
                    request.property = answer.property;
                    asked.start();
                    answered = false;
                    deletes = piecesSent = 0;
                    sent = 0;
                    XSelectInput(display, r.requestor, PropertyChangeMask);
                    continue;
                } else {
                    answer.property = 0; // refused
                }
                XSendEvent(display, r.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
                XFlush(display);
            } else if (event.type == PropertyNotify &&
                       event.xproperty.window == request.requestor &&
                       event.xproperty.atom == request.property &&
                       event.xproperty.state == PropertyDelete && answered) {
                ++deletes; // the reader asks for the next piece
            }
        }
        if (asked.isValid() && !answered && asked.hasExpired(kThinkMs) && c->act != Act::Silent) {
            XSelectionEvent answer = AnswerTo(request, request.property);
            if (c->act == Act::OtherType || c->act == Act::Late) {
                change(request.requestor, request.property, other, 8, "no picture", 10);
            } else {
                const long size = c->act == Act::Announce ? 0xffffffffL
                    : c->act == Act::NoPicture            ? long(kNoPictureBytes)
                                                          : 300L << 20;
                change(request.requestor, request.property, incr, 32, &size, 1);
            }
            XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
            XFlush(display);
            answered = true;
        }
        // The pieces asked for.
        if (answered && deletes > piecesSent) {
            switch (c->act) {
            case Act::Trickle:
                if (!lastPiece.isValid() || lastPiece.hasExpired(1000)) {
                    change(request.requestor, request.property, offered, 8, bytes.constData(), 1);
                    ++piecesSent;
                    lastPiece.start();
                }
                break;
            case Act::Stop:
            case Act::Die:
                if (piecesSent == 0) {
                    change(request.requestor, request.property, offered, 8, bytes.constData(),
                           4096);
                    lastPiece.start();
                }
                ++piecesSent;
                break;
            case Act::Announce:
            case Act::NoPicture: {
                // Whole pieces (after all of them an empty one).
                const qsizetype piece = c->act == Act::Announce
                    ? bytes.size()
                    : std::min<qsizetype>(bytes.size(), kNoPictureBytes - sent);
                change(request.requestor, request.property, offered, 8, bytes.constData(), piece);
                sent += piece;
                ++piecesSent;
                break;
            }
            default: break;
            }
        }
        died = c->act == Act::Die && lastPiece.isValid() && lastPiece.hasExpired(1000);
        if (XPending(display) == 0)
            QTest::qSleep(10);
    }
    // Told at its end: the pieces the reader asked for after an announcement it cannot take.
    if (c->act == Act::Announce) {
        EXPECT_EQ(deletes, 0);
    }
    if (!died)
        XDestroyWindow(display, window);
    XCloseDisplay(display); // a dying program's windows go with its connection
}

// The window beside the owner: before anything is pressed, and on its paste.
TEST_F(ClipboardCopyProbe, PasterBesideAMisbehavingOwner)
{
    const OwnerCase* c = ThisRunsCase();
    ASSERT_NE(c, nullptr);
    const TellOnExit tell("QUORVI_X_PASTED");
    const bool offered = c->said != Message::Off;
    // The owner has the clipboard, and the window has its offer (for an owner that answers
    // nothing, the window asked and had no answer for longer than an owner may be silent).
    const QString copied = qEnvironmentVariable("QUORVI_X_COPIED");
    ASSERT_TRUE(windowinput::WaitFor([&] { return QFile::exists(copied); }, ownx::kStepMs));
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(windowinput::WaitFor(
        [&] {
            return offered
                ? ClipboardCopy()->Offers(QLatin1String(c->type)) || ClipboardCopy()->picture
                : since.hasExpired(kSilence + 1000);
        },
        ownx::kStepMs));

    // Nothing pressed: the window turns, as its update timer asks what the clipboard offers.
    TickGaps ticks;
    ticks.Start();
    QTest::qWait(2000);
    EXPECT_LT(ticks.Longest(), kTickMs);
    EXPECT_EQ(Frame().FindAction(ID_EDIT_PASTE)->isEnabled(), offered);
    if (!offered)
        return;

    // The paste, with the box watched (and cancelled where the case says).
    bool boxShown = false, cancelled = false;
    QString boxSaid;
    QTimer box;
    box.callOnTimeout([&] {
        auto* wait = Frame().findChild<CWaitDialog*>();
        if (!wait || !wait->isVisible())
            return;
        boxShown = true;
        boxSaid = wait->ShownText();
        auto* cancel = wait->findChild<QPushButton*>(QStringLiteral("cancel"));
        // The user reads the box before cancelling.
        if (c->cancel && !cancelled && cancel && cancel->isVisible() &&
            boxSaid.startsWith(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞから"))) {
            windowinput::Click(cancel);
            cancelled = true;
        }
    });
    box.start(20);
    const qint64 memoryBefore = RestartPeak();
    ticks.Start();
    QElapsedTimer pasting;
    pasting.start();
    Press(Qt::Key_V);
    const qint64 took = pasting.elapsed();
    const qint64 longestGap = ticks.Longest();
    const qint64 peak = MemoryBytes("VmHWM:");
    box.stop();
    ProcessEvents();

    EXPECT_LT(longestGap, kTickMs) << "the window turns while it waits";
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(boxSaid.startsWith(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞから"))) << boxSaid.toStdString();
    EXPECT_TRUE(boxSaid.contains(QString::fromUtf8(c->progress))) << boxSaid.toStdString();
    EXPECT_GE(took, c->fromMs);
    EXPECT_LE(took, testtime::Ms(c->toMs));
    EXPECT_EQ(Said(), Text(c->said));
    EXPECT_EQ(Page()->GetPartsCount(), 0);
    // What arrived, and a small margin for the boxes and the reading's own needs.
    if (kPeakCounts) {
        EXPECT_LE(peak - memoryBefore, c->kept + (qint64(32) << 20))
            << "before " << memoryBefore << ", peak " << peak;
    }
}

class ClipboardOwners : public ::testing::TestWithParam<OwnerCase> { };

TEST_P(ClipboardOwners, NeitherStopTheWindowNorPasteWhatDidNotArriveWhole)
{
    if (ownx::InProbe())
        GTEST_SKIP() << "this is the probe's process";
    ScopedTestFolders folders;
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVI_X_OWNER"), QLatin1String(GetParam().name));
    env.insert(QStringLiteral("QUORVI_X_COPIED"), folders.Path(QStringLiteral("copied")));
    env.insert(QStringLiteral("QUORVI_X_PASTED"), folders.Path(QStringLiteral("pasted")));
    const std::vector<ownx::ProbeRun> runs =
        ownx::RunProbes({QStringLiteral("ClipboardMisbehavingOwner.Owner"),
                         QStringLiteral("ClipboardCopyProbe.PasterBesideAMisbehavingOwner")},
                        env, ownx::kProbesMs);
    if (!runs[0].skipped.isEmpty())
        GTEST_SKIP() << runs[0].skipped.toStdString();
    ownx::ExpectPassed(runs[0], 1);
    ownx::ExpectPassed(runs[1], 1);
}

INSTANTIATE_TEST_SUITE_P(Owners, ClipboardOwners, ::testing::ValuesIn(kOwners),
                         [](const ::testing::TestParamInfo<OwnerCase>& info) {
                             return std::string(info.param.name);
                         });
