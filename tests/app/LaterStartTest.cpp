// A later start of the program with a card hands the card to the window already running and
// ends at once; the running window opens it as File > Open does. Starts close together share
// one window, and a window that cannot take a connection in keeps listening. A socket left by
// a program that was killed does not stop the next start, nor does anything else found at the
// socket's path or at the lock's beside it. A named pipe named like a card neither holds the
// running window nor a first start.
#include "AppTestSupport.h"
#include "NamedPipeWatch.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "TestTime.h"

#include "CInstanceChannel.h"
#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "graphics/StorableClasses.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

using namespace sheettest;

namespace {

class LaterStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        // This test process meets the programs it starts in the test's runtime folder.
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        // Said at once rather than waited out: a start whose socket does not fit opens its own
        // window.
        ASSERT_EQ(folders.WhyNoRoomForTheSocket().toStdString(), "");
        qputenv("XDG_RUNTIME_DIR", folders.Runtime().toUtf8());
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(SaveFigureCard(Card(name)));
    }
    void TearDown() override
    {
        for (auto& p : m_started)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        qputenv("XDG_RUNTIME_DIR", m_runtime);
    }
    QString Card(const char* name) const
    {
        return folders.Path(QStringLiteral("%1.3zk").arg(QLatin1String(name)));
    }
    // The card the program last opened or saved, as its settings file says.
    QString NewestRecentFile() { return RecentFile(1); }
    QString RecentFile(int n)
    {
        CProfile::Sync();
        return CProfile::GetProfileText(QStringLiteral("Recent File List"),
                                        QStringLiteral("File%1").arg(n));
    }
    // A program started with a card that keeps running; it is ready once it takes a card. Each
    // try waits long for the answer: a request that gives up early stays queued at the window
    // and is opened later, which keeps a slow machine's window busy when the next start comes.
    QProcess* StartWindow(const char* name)
    {
        m_started.push_back(StartProgram(folders, {Card(name)}));
        QProcess* p = m_started.back().get();
        const bool ready = WaitUntil(
            [&] {
                return p->state() == QProcess::NotRunning ||
                    CInstanceChannel::HandOver(Card(name), 15000);
            },
            60000);
        EXPECT_TRUE(ready && p->state() == QProcess::Running)
            << QString::fromUtf8(p->readAllStandardError()).toStdString();
        return p;
    }

    // How long a start that waits for nothing may take here and now: a start that waited as
    // for a window still starting takes longer (measured once a test).
    qint64 AtOnceMs()
    {
        if (m_atOnceMs < 0)
            m_atOnceMs = BareStartMs(folders) + CInstanceChannel::kStartWaitMs / 2;
        return m_atOnceMs;
    }

    ProgramTestFolders folders;
    QByteArray m_runtime;
    qint64 m_atOnceMs = -1;
    std::vector<std::unique_ptr<QProcess>> m_started;
};

} // namespace

TEST_F(LaterStart, HandsItsCardToTheRunningWindowAndEnds)
{
    QProcess* first = StartWindow("a");
    EXPECT_EQ(NewestRecentFile(), Card("a"));

    const ProgramRun second = RunProgram(folders, {Card("b")});
    ASSERT_TRUE(second.finished) << "the second start opened a window of its own";
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // At once: it did not wait as for a window still starting.
    EXPECT_LT(second.ms, AtOnceMs());
    EXPECT_TRUE(WaitUntil([&] { return NewestRecentFile() == Card("b"); }))
        << "the running window did not open the card";

    // A relative path, or a request that is not one, is refused.
    QLocalSocket raw;
    raw.connectToServer(CInstanceChannel::SocketPath());
    ASSERT_TRUE(raw.waitForConnected(20000));
    raw.write("OPEN c.3zk\n");
    ASSERT_TRUE(WaitUntil([&] { return raw.canReadLine(); }));
    EXPECT_EQ(raw.readLine(), QByteArray("BUSY\n"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// Where the runtime folder lies so deep that no socket's path fits, no start can listen: each
// lets go of the lock at once, none waits for another, and each opens its own window at once.
TEST_F(LaterStart, WhereNoSocketFitsEachStartOpensItsOwnWindowAtOnce)
{
    const QString deep =
        folders.Runtime() + QLatin1Char('/') + QString(int(kSocketPathMax), QLatin1Char('r'));
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = folders.Environment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), deep);
    // The first start has no window before it to wait for: it takes what a start that opens its
    // window at once takes here and now (a busy machine's window takes longer than the bare
    // start of AtOnceMs). The second, started while the first runs, takes no longer than that
    // and half the wait a start gives a window still starting.
    qint64 atOnce = AtOnceMs();
    bool first = true;
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        QElapsedTimer clock;
        clock.start();
        m_started.push_back(StartProgram(env, {Card(name)}));
        ASSERT_TRUE(WaitUntil([&] { return NewestRecentFile() == Card(name); }))
            << "the start opened no window";
        if (std::exchange(first, false))
            atOnce = std::max(atOnce, clock.elapsed() + CInstanceChannel::kStartWaitMs / 2);
        else
            EXPECT_LT(clock.elapsed(), atOnce) << "the start waited for the window before it";
    }
    for (const auto& started : m_started)
        EXPECT_EQ(started->state(), QProcess::Running);
}

// The test programs keep the folder of their sockets short whatever temporary folder they are
// given. A test program given one of at least 100 characters and a home of its own: a later
// start still hands its card to the running window there, and both folders are left empty.
TEST(LaterStartFolders, ALongTemporaryFolderLeavesRoomForTheSocket)
{
    QTemporaryDir home, outer(QDir::tempPath() + QStringLiteral("/long-XXXXXX"));
    ASSERT_TRUE(home.isValid() && outer.isValid());
    QString temp = outer.path();
    if (temp.size() < 99)
        temp += QLatin1Char('/') + QString(99 - temp.size(), QLatin1Char('t'));
    else if (temp.size() < 100)
        temp += QStringLiteral("/t");
    ASSERT_GE(temp.size(), 100);
    ASSERT_TRUE(QDir().mkpath(temp));
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), temp);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=LaterStart.HandsItsCardToTheRunningWindowAndEnds")});
    ASSERT_TRUE(child.waitForStarted(testtime::Ms(10000)));
    const bool finished = child.waitForFinished(testtime::Ms(240000));
    const std::string output = child.readAll().toStdString();
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(FolderEntries(home.path()), "");
    EXPECT_EQ(FolderEntries(temp), "");
}

TEST_F(LaterStart, ASocketLeftByAKilledProgramDoesNotStopTheNextStart)
{
    QProcess* first = StartWindow("a");
    first->kill();
    first->waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(CInstanceChannel::SocketPath())) << "no socket left behind";

    // The next start opens its window, and takes the cards of the starts after it.
    QProcess* next = StartWindow("b");
    ASSERT_EQ(next->state(), QProcess::Running);
    const ProgramRun later = RunProgram(folders, {Card("c")});
    ASSERT_TRUE(later.finished);
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_TRUE(WaitUntil([&] { return NewestRecentFile() == Card("c"); }));
}

// A named pipe would hold the window in opening it (for good when nobody writes to it), and
// later starts would open windows of their own. The pipe here lets go of whoever opens it only
// after two minutes, longer than a later start waits for the window's answer and than it runs.
TEST_F(LaterStart, APipeHandedOverIsRefusedAndTheWindowAnswersTheNextStart)
{
    QProcess* first = StartWindow("a");
    NamedPipeWatch pipe(folders.Path(QStringLiteral("pipe.3zk")), 120000);
    ASSERT_TRUE(pipe.Made());
    const ProgramRun handing = RunProgram(folders, {pipe.Path()});
    ASSERT_TRUE(handing.finished);
    EXPECT_EQ(handing.exitCode, 0) << handing.err;

    const ProgramRun next = RunProgram(folders, {Card("b")});
    EXPECT_TRUE(next.finished) << "the window did not answer: the later start opened its own";
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_TRUE(WaitUntil([&] { return NewestRecentFile() == Card("b"); }))
        << "the running window did not open the card after the pipe";
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(pipe.Openings(), 0) << "the window opened the pipe";
}

TEST_F(LaterStart, AFirstStartWithAPipeEndsWithoutAWindow)
{
    NamedPipeWatch pipe(folders.Path(QStringLiteral("pipe.3zk")), 120000);
    ASSERT_TRUE(pipe.Made());
    const ProgramRun run = RunProgram(folders, {pipe.Path()});
    EXPECT_TRUE(run.finished) << "the start waits on the pipe";
    EXPECT_EQ(pipe.Openings(), 0);
    EXPECT_NE(NewestRecentFile(), pipe.Path());
}

// The running window (here this test's own) opens the handed card as File > Open does: it asks
// about the unsaved changes first, and a card handed over while a dialog is open waits for it.
TEST_F(LaterStart, TheRunningWindowAsksAboutChangesAndComesToTheFront)
{
    ScriptedApp app;
    ASSERT_EQ(app.InitInstance({Card("a")}), 1);
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(1024, 700);
    CInstanceChannel channel;
    ASSERT_TRUE(channel.Listen([&](const QString& path) { return app.TakeHandedFile(path); }));
    channel.SetStarted();
    frame->showMinimized();
    app.GetDocument()->SetModifiedFlag(TRUE);
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDNO);

    // A dialog is open: the card waits until it closes.
    QDialog dialog(frame);
    dialog.setModal(true);
    dialog.show();
    const ProgramRun second = RunProgram(folders, {Card("b")});
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_FALSE(frame->isMinimized());
    QTest::qWait(300);
    EXPECT_EQ(app.GetDocument()->GetPathName(), Card("a"));
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    dialog.close();

    ASSERT_TRUE(WaitUntil([&] { return app.GetDocument()->GetPathName() == Card("b"); }));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(QStringLiteral("a.3zk")))
        << "asked about the changes of the open card";
    frame->close();
    app.ExitInstance();
}

TEST_F(LaterStart, StartsCloseTogetherShareOneWindow)
{
    // A file manager starts one program for each chosen card: a moment apart, or in the same
    // instant. The one that shows the window waits for nothing; the other hands its card over,
    // even while the window is still starting, and ends.
    const int delaysMs[] = {300, 0, 0};
    for (int round = 0; round < int(std::size(delaysMs)); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const QByteArray one = "first" + QByteArray::number(round);
        const QByteArray two = "second" + QByteArray::number(round);
        ASSERT_TRUE(SaveFigureCard(Card(one.constData())));
        ASSERT_TRUE(SaveFigureCard(Card(two.constData())));
        std::unique_ptr<QProcess> starts[2];
        starts[0] = StartProgram(folders, {Card(one.constData())});
        if (delaysMs[round])
            QThread::msleep(ulong(delaysMs[round]));
        starts[1] = StartProgram(folders, {Card(two.constData())});
        const QString cards[2] = {Card(one.constData()), Card(two.constData())};

        const bool oneEnded = WaitUntil(
            [&] {
                return starts[0]->state() == QProcess::NotRunning ||
                    starts[1]->state() == QProcess::NotRunning;
            },
            CInstanceChannel::kStartWaitMs + testtime::Ms(30000));
        if (!oneEnded) {
            // A later start waits kStartWaitMs for a window still starting, then opens its own:
            // right only where this machine starts the program slower than that, here and now.
            EXPECT_GT(AtOnceMs(), CInstanceChannel::kStartWaitMs) << "both starts opened a window";
            for (auto& start : starts) {
                start->kill();
                start->waitForFinished(5000);
            }
            continue;
        }
        const int ended = starts[0]->state() == QProcess::NotRunning ? 0 : 1;
        EXPECT_EQ(starts[ended]->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(starts[ended]->exitCode(), 0)
            << starts[ended]->readAllStandardError().toStdString();
        // The window holds both cards: its own first, then the one handed over.
        EXPECT_TRUE(WaitUntil([&] { return NewestRecentFile() == cards[ended]; }))
            << "the window did not open the card handed over";
        EXPECT_EQ(RecentFile(2), cards[1 - ended]);
        QProcess& window = *starts[1 - ended];
        EXPECT_EQ(window.state(), QProcess::Running);
        // Killed, it leaves its socket behind for the next round's starts.
        window.kill();
        window.waitForFinished(5000);
    }
}

namespace {

// The processor time a process has used, in milliseconds.
qint64 ProcessorMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name (which may hold spaces) in parentheses.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

// Waits until a process uses no processor time for a while (it waits for the user).
bool WaitUntilIdle(qint64 pid)
{
    qint64 last = -1;
    return WaitUntil([&] {
        const qint64 now = ProcessorMs(pid);
        const bool idle = now >= 0 && now == last;
        last = now;
        QTest::qWait(300);
        return idle;
    });
}

} // namespace

TEST_F(LaterStart, AStartWithoutACardHoldsUpNoOther)
{
    // A start without a card shows the start chooser for as long as the user likes. A start
    // with a card meanwhile opens its own window, and takes the cards of the starts after it.
    m_started.push_back(StartProgram(folders, {}));
    QProcess* chooser = m_started.back().get();
    ASSERT_TRUE(WaitUntilIdle(chooser->processId()));
    m_started.push_back(StartProgram(folders, {Card("a")}));
    QProcess* window = m_started.back().get();
    ASSERT_TRUE(WaitUntil([&] { return NewestRecentFile() == Card("a"); }));

    const ProgramRun later = RunProgram(folders, {Card("b")});
    ASSERT_TRUE(later.finished) << "the later start opened a window of its own";
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_TRUE(WaitUntil([&] { return NewestRecentFile() == Card("b"); }));
    EXPECT_EQ(chooser->state(), QProcess::Running);
    EXPECT_EQ(window->state(), QProcess::Running);
}

TEST_F(LaterStart, KeepsListeningWhenItCannotTakeAConnectionIn)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers test memory they are about to read through a pipe of their own: a window
    // out of file descriptors reports every type check it makes as a fault and stops.
    GTEST_SKIP() << "a sanitized window cannot run out of file descriptors";
#endif
    QProcess* window = StartWindow("a");
    const qint64 pid = window->processId();
    // The window may open only a few more files, and many connections come that say nothing,
    // and then many that ask for a card but never take it up: it runs out of file descriptors.
    const int open = QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                         .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                         .size();
    ASSERT_GT(open, 0);
    struct rlimit before = {};
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &before), 0);
    struct rlimit low = before;
    low.rlim_cur = rlim_t(open + 8);
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, &low, nullptr), 0);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 60; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(CInstanceChannel::SocketPath());
        idle.back()->waitForConnected(5000);
        if (i >= 40) {
            idle.back()->write("OPEN " + QFile::encodeName(Card("c")) + "\n");
            idle.back()->flush();
        }
        QTest::qWait(10);
    }
    // It waits for descriptors without spinning.
    const qint64 busyBefore = ProcessorMs(pid);
    QTest::qWait(1000);
    EXPECT_LT(ProcessorMs(pid) - busyBefore, 500) << "the window spins";

    // Given descriptors again, it still takes the card of a later start.
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, &before, nullptr), 0);
    const ProgramRun later = RunProgram(folders, {Card("b")});
    ASSERT_TRUE(later.finished) << "the later start opened a window of its own";
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_TRUE(WaitUntil([&] { return NewestRecentFile() == Card("b"); }));
    // Requests never taken up open nothing.
    idle.clear();
    QTest::qWait(300);
    EXPECT_EQ(NewestRecentFile(), Card("b"));
    EXPECT_EQ(RecentFile(2), Card("a"));
    EXPECT_EQ(window->state(), QProcess::Running);
}

namespace {

// What a start finds beside the socket, or in its place, that no start of the program made.
enum class Hostile {
    kLockLinkToFile,  // the lock a link to a file of the user's
    kLockFolder,      // the lock a folder holding a file
    kLockNoAccess,    // the lock a file of mode 000
    kLockOtherUser,   // the lock a file of another user
    kLockPipe,        // the lock a named pipe
    kSocketFolder,    // the socket a folder holding a file
    kSocketLinkDecoy, // the socket a link to the socket of another program
};

QString LockPath()
{
    QString name = CInstanceChannel::SocketPath();
    name.chop(int(std::strlen(".socket")));
    return name + QStringLiteral(".lock");
}

// A file kept open and locked, as by a program that has it open: root opens any file, so a
// lock that others could not open would not have held root up on its own. It is taken before
// the file's mode or owner is changed, as by a program that opened it earlier: after the change
// only root could open it.
class HeldLock {
public:
    explicit HeldLock(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QByteArray ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

} // namespace

namespace {

// The first start opens its window at once, the later ones hand their cards over at once, and
// nothing at the lock's or the socket's path was followed, written through or lost.
class LaterStartBeside : public LaterStart {
protected:
    void ExpectOneWindowDespite(Hostile kind, const char* what)
    {
        SCOPED_TRACE(what);
        const QString runtime = folders.Runtime();
        const QString target = folders.Path(QStringLiteral("target.txt"));
        const QByteArray kept = "the user's own text\n";
        // A fresh runtime folder for each case.
        ASSERT_TRUE(QDir(runtime).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString lock = LockPath(), socket = CInstanceChannel::SocketPath();
        const QByteArray lockName = QFile::encodeName(lock);
        ASSERT_FALSE(socket.isEmpty());
        ASSERT_TRUE(WriteText(target, kept));
        ASSERT_TRUE(QFile::setPermissions(
            target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        std::unique_ptr<HeldLock> held;
        QLocalServer decoy;
        int decoyCalls = 0;
        QObject::connect(&decoy, &QLocalServer::newConnection, [&] {
            ++decoyCalls;
            delete decoy.nextPendingConnection();
        });
        switch (kind) {
        case Hostile::kLockLinkToFile: ASSERT_TRUE(QFile::link(target, lock)); break;
        case Hostile::kLockFolder:
        case Hostile::kSocketFolder: {
            const QString folder = kind == Hostile::kLockFolder ? lock : socket;
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(WriteText(folder + QStringLiteral("/keep.txt"), kept));
            break;
        }
        case Hostile::kLockNoAccess:
        case Hostile::kLockOtherUser:
            ASSERT_TRUE(WriteText(lock, QByteArray()));
            held = std::make_unique<HeldLock>(lock);
            ASSERT_TRUE(held->Held());
            if (kind == Hostile::kLockOtherUser && ::chown(lockName.constData(), 4242, 4242) != 0) {
                m_notArranged = std::string(what) + ": a file cannot be given to another user here";
                return;
            }
            ASSERT_EQ(::chmod(lockName.constData(), kind == Hostile::kLockNoAccess ? 0 : 0600), 0);
            break;
        case Hostile::kLockPipe:
            ASSERT_EQ(::mkfifo(lockName.constData(), 0600), 0);
            held = std::make_unique<HeldLock>(lock);
            ASSERT_TRUE(held->Held());
            break;
        case Hostile::kSocketLinkDecoy:
            ASSERT_TRUE(decoy.listen(runtime + QStringLiteral("/decoy.socket")));
            ASSERT_TRUE(QFile::link(decoy.fullServerName(), socket));
            break;
        }

        // The first start listens as soon as it knows that no other shows a window, long before
        // its own window is up: it did not wait as for another start.
        const qint64 atOnce = AtOnceMs();
        QElapsedTimer clock;
        clock.start();
        m_started.push_back(StartProgram(folders, {Card("a")}));
        QProcess* window = m_started.back().get();
        const QByteArray socketName = QFile::encodeName(socket);
        const bool listening = WaitUntil(
            [&] {
                struct stat st = {};
                return ::lstat(socketName.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
            },
            60000);
        EXPECT_TRUE(listening && clock.elapsed() < atOnce)
            << "the first start waited for a window that nobody was opening, or never listened";
        ASSERT_TRUE(WaitUntil([&] { return NewestRecentFile() == Card("a"); }))
            << "the first start opened no window";
        for (const char* name : {"b", "c"}) {
            const ProgramRun later = RunProgram(folders, {Card(name)});
            EXPECT_TRUE(later.finished) << name << ": the later start opened a window of its own";
            EXPECT_EQ(later.exitCode, 0) << later.err;
            EXPECT_LT(later.ms, atOnce) << name;
            EXPECT_TRUE(WaitUntil([&] { return NewestRecentFile() == Card(name); }))
                << name << ": the window did not open the card";
        }
        EXPECT_EQ(window->state(), QProcess::Running);

        // Nothing was followed, written through or lost.
        EXPECT_EQ(ReadText(target), kept);
        struct stat st = {};
        EXPECT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        if (kind == Hostile::kLockFolder || kind == Hostile::kSocketFolder) {
            bool found = false;
            for (const QString& sub : QDir(runtime).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                found = found ||
                    ReadText(runtime + QLatin1Char('/') + sub + QStringLiteral("/keep.txt")) ==
                        kept;
            EXPECT_TRUE(found) << "the folder's file was lost";
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(decoyCalls, 0) << "a start spoke to the program behind the link";
        window->kill();
        window->waitForFinished(5000);
    }
    // A case that this user cannot arrange, and why; the others run.
    std::string m_notArranged;
};

} // namespace

// Something at the lock's path that no start of this user holds neither holds a start up nor
// gives it a window of its own: it is replaced without being followed, and nothing of the
// user's in it is deleted.
TEST_F(LaterStartBeside, TheLockHoldsUpNoStartUnlessAStartHoldsIt)
{
    ExpectOneWindowDespite(Hostile::kLockLinkToFile, "a link as the lock");
    ExpectOneWindowDespite(Hostile::kLockFolder, "a folder as the lock");
    ExpectOneWindowDespite(Hostile::kLockNoAccess, "a lock of mode 000");
    ExpectOneWindowDespite(Hostile::kLockOtherUser, "a lock of another user");
    ExpectOneWindowDespite(Hostile::kLockPipe, "a named pipe as the lock");
    if (!m_notArranged.empty())
        GTEST_SKIP() << m_notArranged << "; the other cases passed";
}

// The same for what lies at the socket's path and is not a socket of this user: the window
// takes the path, and no start speaks to what lies behind a link.
TEST_F(LaterStartBeside, OnlyASocketOfTheUserIsSpokenTo)
{
    ExpectOneWindowDespite(Hostile::kSocketFolder, "a folder as the socket");
    ExpectOneWindowDespite(Hostile::kSocketLinkDecoy, "a link as the socket");
}
