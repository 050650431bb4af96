// Saving whole or not at all: replacing a file, failures before the replacement (an injected
// one, and a really full disk) that keep the old file and are reported, and no temporary file
// left behind either way. Only regular files are replaced, also behind links: named pipes,
// devices, folders and links leading nowhere stay as they were, also when they take the
// target's place while it is written.
#include "platform/CAtomicFile.h"
#include "FileBytes.h"
#include "FileNodes.h"
#include "FullFileSystem.h"
#include "SaveInChild.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Writes bytes through the helper, both through its device and directly.
bool Save(const QString& path, const QByteArray& bytes, QString* error = nullptr)
{
    CAtomicFile file(path);
    if (!file.Open()) {
        if (error)
            *error = file.ErrorString();
        return false;
    }
    const qsizetype half = bytes.size() / 2;
    const bool written = file.Device()->write(bytes.constData(), half) == half &&
        file.Write(bytes.constData() + half, bytes.size() - half);
    const bool ok = written && file.Commit();
    if (error)
        *error = file.ErrorString();
    return ok;
}

struct HookGuard {
    ~HookGuard() { CAtomicFile::SetFailureHook({}); }
};

// Every entry of a folder (pipes, devices and links included) as it is, links not followed.
std::map<QString, FileNode> NodesIn(const QString& folder)
{
    std::map<QString, FileNode> nodes;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot))
        nodes[name] = LookAtNode(QDir(folder).filePath(name));
    return nodes;
}

std::string Describe(const std::map<QString, FileNode>& nodes)
{
    std::string text;
    for (const auto& [name, node] : nodes)
        text += name.toStdString() + ": " + node.Describe() + "\n";
    return text;
}

const QString kFolderText = QStringLiteral("同じ名前のフォルダがあります。");
const QString kNowhereText = QStringLiteral("リンクの行き先のファイルがないため書き込めません。");
const QString kCircleText = QStringLiteral(
    "リンクが循環しているため書き込めません（リンクの先をたどると、もとのリンクに戻ります）。");

// A node a case puts at a path: false when the system does not permit it (a device).
using MakeNode = std::function<bool(const QString& dir, const QString& path)>;

struct NodeKind {
    const char* name;
    MakeNode make;
    bool device = false; // skipped where device nodes cannot be made
    bool folder = false; // refused as a folder rather than as no regular file
    QString link;        // the refusal of a link that leads nowhere; empty for no such link

    QString Refusal() const
    {
        return folder ? kFolderText : link.isEmpty() ? NotRegularFileWriteText() : link;
    }
};

// What may stand where a file is saved, none of it a regular file.
std::vector<NodeKind> NotRegularFiles()
{
    const auto pipe = [](const QString&, const QString& path) { return MakeNamedPipe(path); };
    const auto device = [](const QString&, const QString& path) { return MakeNullDevice(path); };
    const auto folder = [](const QString&, const QString& path) { return QDir().mkdir(path); };
    const auto linkTo = [](MakeNode node, QString name) {
        return [node, name](const QString& dir, const QString& path) {
            return node(dir, QDir(dir).filePath(name)) && MakeLink(name, path);
        };
    };
    return {
        {"named pipe", pipe},
        {"link to a named pipe", linkTo(pipe, QStringLiteral("pipe"))},
        {"link to a link to a named pipe",
         [pipe](const QString& dir, const QString& path) {
             return pipe(dir, QDir(dir).filePath(QStringLiteral("pipe"))) &&
                 MakeLink(QStringLiteral("pipe"), QDir(dir).filePath(QStringLiteral("near"))) &&
                 MakeLink(QDir(dir).filePath(QStringLiteral("near")), path);
         }},
        {"device", device, true},
        {"link to a device", linkTo(device, QStringLiteral("null")), true},
        {"link to a missing folder's file",
         [](const QString&, const QString& path) {
             return MakeLink(QStringLiteral("gone/x.dat"), path);
         },
         false, false, kNowhereText},
        {"link to a missing file",
         [](const QString& dir, const QString& path) {
             return MakeLink(QDir(dir).filePath(QStringLiteral("none.dat")), path);
         },
         false, false, kNowhereText},
        {"links in a circle",
         [](const QString& dir, const QString& path) {
             return MakeLink(QStringLiteral("round"), path) &&
                 MakeLink(QFileInfo(path).fileName(), QDir(dir).filePath(QStringLiteral("round")));
         },
         false, false, kCircleText},
        {"folder", folder, false, true},
        {"link to a folder", linkTo(folder, QStringLiteral("sub")), false, true},
    };
}

} // namespace

TEST(AtomicFile, ReplacesTheTargetWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    ASSERT_TRUE(Save(path, QByteArray(20000, 'n')));
    EXPECT_EQ(ReadAll(path), QByteArray(20000, 'n'));
    ASSERT_TRUE(Save(path, QByteArray("short")));
    EXPECT_EQ(ReadAll(path), QByteArray("short"));
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("a.dat")});

    // Dropped on purpose, or never committed: the target stays.
    {
        CAtomicFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("other", 5));
        file.Cancel();
        EXPECT_FALSE(file.Commit());
    }
    {
        CAtomicFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("other", 5));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("short"));
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("a.dat")});

    // A folder that does not exist: no file can be opened.
    CAtomicFile missing(dir.filePath(QStringLiteral("no/such/b.dat")));
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.ErrorString(), QStringLiteral("保存先のフォルダが見つかりません。"));
    EXPECT_FALSE(missing.Commit());
    EXPECT_EQ(missing.ErrorString(), QStringLiteral("保存先のフォルダが見つかりません。"));
}

TEST(AtomicFile, InjectedFailureKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    const QString other = dir.filePath(QStringLiteral("b.dat"));
    WriteAll(path, "old contents");
    HookGuard guard;
    CAtomicFile::SetFailureHook([&](const QString& target) { return target == path; });

    for (int size : {10, 5125, 70000}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(Save(path, QByteArray(size, 'x'), &error));
        EXPECT_EQ(error, QStringLiteral("ディスクの空きが足りません。"));
        EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    }
    // Other files are not touched by the hook.
    EXPECT_TRUE(Save(other, "fine"));
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{QStringLiteral("a.dat"), QStringLiteral("b.dat")}));
}

// Small writes stay in a buffer until the very end; on a full disk they must fail before the
// temporary file replaces the target.
TEST(AtomicFile, FullDiskKeepsTheOldFile)
{
    ScopedFullFileSystem disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.Path(QStringLiteral("QUORVI.PFD"));
    const QByteArray old(5125, 'o');
    WriteAll(path, old);
    ASSERT_TRUE(disk.Fill());

    for (int size : {100, 5125, 40000}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(Save(path, QByteArray(size, 'n'), &error));
        EXPECT_EQ(error, QStringLiteral("ディスクの空きが足りません。"));
        EXPECT_EQ(ReadAll(path), old);
    }
    EXPECT_EQ(FilesIn(disk.Path(QString())),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("QUORVI.PFD")}));

    // With room again the save goes through.
    ASSERT_TRUE(QFile::remove(disk.Path(QStringLiteral(".filler"))));
    EXPECT_TRUE(Save(path, QByteArray(5125, 'n')));
    EXPECT_EQ(ReadAll(path), QByteArray(5125, 'n'));
}

// A target that is no regular file, directly or behind links, is refused in words and stays
// exactly as it was; nothing is made where a link leading nowhere points.
TEST(AtomicFile, NeverReplacesOrWritesThroughWhatIsNotARegularFile)
{
    bool devices = true;
    for (const NodeKind& kind : NotRegularFiles()) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.dat"));
        if (!kind.make(dir.path(), path)) {
            ASSERT_TRUE(kind.device) << "could not be made";
            devices = false;
            continue;
        }
        const auto before = NodesIn(dir.path());
        const QString expected = kind.Refusal();

        CAtomicFile file(path);
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.ErrorString(), expected);
        EXPECT_FALSE(file.Commit());
        QString error;
        EXPECT_FALSE(Save(path, "new", &error));
        EXPECT_EQ(error, expected);
        EXPECT_EQ(NodesIn(dir.path()), before) << Describe(NodesIn(dir.path()));
        // The same refusal copying a file over it.
        QTemporaryDir other;
        const QString source = other.filePath(QStringLiteral("source.dat"));
        WriteAll(source, "copied");
        EXPECT_FALSE(CAtomicFile::CopyReplacing(source, path));
        EXPECT_EQ(NodesIn(dir.path()), before) << Describe(NodesIn(dir.path()));
    }
    if (!devices)
        GTEST_SKIP() << "device nodes cannot be made here; the other cases passed";
}

// A link to a regular file leads to that file: the file is replaced with its permissions, the
// links stay as they were; a new file gets the usual permissions.
TEST(AtomicFile, LinksLeadToTheRegularFileTheyName)
{
    struct Case {
        const char* name;
        QString link;  // where the link at the saved path leads; empty: no link
        QString real;  // the file replaced, in the folder
        bool existing; // the file is there before
    };
    const Case cases[] = {
        {"regular file", QString(), QStringLiteral("a.dat"), true},
        {"nothing there", QString(), QStringLiteral("a.dat"), false},
        {"link into a folder", QStringLiteral("sub/real.dat"), QStringLiteral("sub/real.dat"),
         true},
        {"link to a link", QStringLiteral("sub/hop"), QStringLiteral("sub/real.dat"), true},
    };
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("sub")));
        const QString path = dir.filePath(QStringLiteral("a.dat"));
        const QString real = dir.filePath(c.real);
        if (c.existing) {
            WriteAll(real, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        }
        ASSERT_TRUE(MakeLink(QStringLiteral("real.dat"), dir.filePath(QStringLiteral("sub/hop"))));
        if (!c.link.isEmpty()) {
            ASSERT_TRUE(MakeLink(c.link, path));
        }
        const FileNode link = LookAtNode(path);

        ASSERT_TRUE(Save(path, "new contents"));
        EXPECT_EQ(ReadAll(real), QByteArray("new contents"));
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.existing ? 0640u : (0666u & ~mask));
        if (!c.link.isEmpty()) {
            EXPECT_EQ(LookAtNode(path), link);
        }
        EXPECT_EQ(LookAtNode(dir.filePath(QStringLiteral("sub/hop"))).link, "real.dat");
        // No temporary file stays beside either.
        EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("a.dat")});
        EXPECT_EQ(FilesIn(dir.filePath(QStringLiteral("sub"))),
                  c.real.startsWith(QLatin1String("sub"))
                      ? (QStringList{QStringLiteral("hop"), QStringLiteral("real.dat")})
                      : QStringList{});
    }
}

// What takes the target's place while the new file is written is not replaced when the new
// file is put in place: the save fails in words and the node stays; a regular file that
// appeared is replaced as if it had been there.
TEST(AtomicFile, WhatTakesTheTargetsPlaceMeanwhileIsLeftAsItIs)
{
    // A save of "new" opened over "old" or nothing and written; the target is gone then.
    const auto underWay = [](const QString& path, bool existing) {
        if (existing)
            WriteAll(path, "old");
        auto file = std::make_unique<CAtomicFile>(path);
        EXPECT_TRUE(file->Open());
        EXPECT_TRUE(file->Write("new", 3));
        QFile::remove(path);
        return file;
    };
    bool devices = true;
    for (bool existing : {false, true}) {
        for (const NodeKind& kind : NotRegularFiles()) {
            SCOPED_TRACE(std::string(kind.name) + (existing ? " over a file" : " over nothing"));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("a.dat"));
            const auto file = underWay(path, existing);
            if (!kind.make(dir.path(), path)) {
                ASSERT_TRUE(kind.device) << "could not be made";
                devices = false;
                continue;
            }
            // Everything but the new file, which goes when the save fails.
            auto before = NodesIn(dir.path());
            std::erase_if(before, [](const auto& entry) {
                return entry.first.startsWith(QLatin1String(".a.dat."));
            });
            EXPECT_FALSE(file->Commit());
            // A link that turned up is not followed any more: it is no regular file.
            const bool folder = kind.folder && LookAtNode(path).type == S_IFDIR;
            EXPECT_EQ(file->ErrorString(),
                      folder || !kind.folder ? kind.Refusal() : NotRegularFileWriteText());
            EXPECT_EQ(NodesIn(dir.path()), before) << Describe(NodesIn(dir.path()));
        }
        SCOPED_TRACE(existing ? "a file over a file" : "a file over nothing");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.dat"));
        const auto file = underWay(path, existing);
        WriteAll(path, "someone else's");
        EXPECT_TRUE(file->Commit());
        EXPECT_EQ(ReadAll(path), QByteArray("new"));
        EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("a.dat")});
    }
    if (!devices)
        GTEST_SKIP() << "device nodes cannot be made here; the other cases passed";
}

// A copy beside a file takes the first of its names that nothing has, and replaces nothing: not
// a file, a link (leading nowhere or to itself), a folder or a named pipe, nor a file put at the
// chosen name while the copy is written. Where every name is taken, nothing is written.
TEST(AtomicFile, ACopyBesideTakesAFreeNameAndReplacesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    WriteAll(path, "the source");
    const auto name = [&](int n) { return dir.filePath(QStringLiteral("a.dat.%1").arg(n)); };
    WriteAll(name(0), "earlier");
    ASSERT_TRUE(MakeLink(dir.filePath(QStringLiteral("none.dat")), name(1)));
    ASSERT_TRUE(MakeLink(name(2), name(2)));
    ASSERT_TRUE(QDir().mkdir(name(3)));
    ASSERT_TRUE(MakeNamedPipe(name(4)));
    const auto before = NodesIn(dir.path());
    QFile source(path);
    ASSERT_EQ(OpenRegularFile(source), 0);
    ASSERT_EQ(source.read(3), QByteArray("the")); // the copy reads from the start all the same

    HookGuard guard;
    CAtomicFile::SetFailureHook([&](const QString& target) {
        EXPECT_EQ(target, name(5));
        WriteAll(target, "meanwhile");
        return false;
    });
    const auto names = [](int n) { return n < 8 ? QStringLiteral("a.dat.%1").arg(n) : QString(); };
    QString written;
    EXPECT_EQ(CAtomicFile::CopyBeside(source, path, names, &written), 0);
    EXPECT_EQ(written, name(6));
    EXPECT_EQ(ReadAll(name(6)), QByteArray("the source"));
    EXPECT_EQ(ReadAll(name(5)), QByteArray("meanwhile"));
    auto now = NodesIn(dir.path());
    now.erase(QStringLiteral("a.dat.5"));
    now.erase(QStringLiteral("a.dat.6"));
    EXPECT_EQ(now, before) << Describe(now);

    CAtomicFile::SetFailureHook({});
    WriteAll(name(7), "last");
    const auto full = NodesIn(dir.path());
    EXPECT_EQ(CAtomicFile::CopyBeside(source, path, names, &written), EEXIST);
    EXPECT_EQ(NodesIn(dir.path()), full) << Describe(NodesIn(dir.path()));
}

// A save killed in its middle (kill -9, a power cut) leaves its temporary file beside the
// target; the next save of the same file removes it, while the temporary file of a save that
// still runs stays, and so does everything that is not a temporary file of this file's saves.
TEST(AtomicFile, ASaveRemovesWhatKilledSavesOfItsFileLeftAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dat"));
    WriteAll(path, "earlier");
    // Written in pieces of a megabyte: the first tells the test, which kills the writer while
    // it writes the others (or, at the latest, before the file would take the target's place).
    const auto writeMegabytes = [&path](int count) {
        return [&path, count](const SaveInChild::Stopped& stopped) {
            CAtomicFile file(path);
            if (!file.Open())
                return;
            const QByteArray piece(1 << 20, 'k');
            for (int i = 0; i < count; ++i) {
                if (!file.Write(piece.constData(), piece.size()))
                    return;
                stopped();
            }
            file.Commit();
        };
    };
    // One save still runs; another, started after it, is killed.
    SaveInChild running(writeMegabytes(2));
    ASSERT_TRUE(running.WaitUntilStopped());
    const QStringList live = FilesIn(dir.path()).filter(QStringLiteral(".big.dat."));
    ASSERT_EQ(live.size(), 1) << live.join(' ').toStdString();
    SaveInChild killed(writeMegabytes(64));
    ASSERT_TRUE(killed.WaitUntilStopped());
    killed.Kill();
    QStringList dead = FilesIn(dir.path()).filter(QStringLiteral(".big.dat."));
    dead.removeOne(live.first());
    ASSERT_EQ(dead.size(), 1) << dead.join(' ').toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("earlier"));

    // What a power cut left (nobody holds it), and what only looks like it: names without the
    // program's mark (as other programs name theirs, and saves of earlier versions did), and
    // what carries the mark but is no regular file of its own.
    const QString stale = QStringLiteral(".big.dat.quorvi3-Zz0099.tmp");
    WriteAll(dir.filePath(stale), "half a save");
    WriteAll(dir.filePath(QStringLiteral("victim")), "a file of the user's");
    const QStringList others = {QStringLiteral(".big.dat.Zz0099"),
                                QStringLiteral(".big.dat.quorvi3-Zz009.tmp"),
                                QStringLiteral(".big.dat.quorvi3-Zz00999.tmp"),
                                QStringLiteral(".big.dat.quorvi3-Zz-099.tmp"),
                                QStringLiteral(".big.dat.quorvi3-Zz0099"),
                                QStringLiteral(".big.dat.quorvi3-Zz0099.tmp.bak"),
                                QStringLiteral("big.dat.quorvi3-Zz0099.tmp"),
                                QStringLiteral(".other.dat.quorvi3-Zz0099.tmp"),
                                QStringLiteral(".big.dat.bak")};
    for (const QString& name : others)
        WriteAll(dir.filePath(name), "not a leftover of big.dat");
    ASSERT_TRUE(MakeLink(dir.filePath(QStringLiteral("victim")),
                         dir.filePath(QStringLiteral(".big.dat.quorvi3-Lnk001.tmp"))));
    ASSERT_TRUE(MakeNamedPipe(dir.filePath(QStringLiteral(".big.dat.quorvi3-Fif001.tmp"))));
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral(".big.dat.quorvi3-Dir001.tmp"))));
    auto kept = NodesIn(dir.path());
    for (const QString& name : {stale, dead.first(), QStringLiteral("big.dat")})
        kept.erase(name);

    // The killed save's file and the one nobody holds go; the running save's stays.
    ASSERT_TRUE(Save(path, "saved while another save runs"));
    EXPECT_EQ(ReadAll(path), QByteArray("saved while another save runs"));
    auto now = NodesIn(dir.path());
    now.erase(QStringLiteral("big.dat"));
    EXPECT_EQ(now, kept) << Describe(now);
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("victim"))), QByteArray("a file of the user's"));
    kept.erase(live.first());

    // Once that save is killed too, the next save removes its file as well.
    running.Kill();
    EXPECT_EQ(ReadAll(path), QByteArray("saved while another save runs"));
    ASSERT_TRUE(Save(path, "last"));
    now = NodesIn(dir.path());
    now.erase(QStringLiteral("big.dat"));
    EXPECT_EQ(now, kept) << Describe(now);
    EXPECT_EQ(ReadAll(path), QByteArray("last"));
}

// A file of the longest name a folder takes is saved as any other (its temporary file's name is
// the target's cut short), and what a killed save of it left goes at the next save.
TEST(AtomicFile, AFileOfTheLongestNameIsSavedAndWhatAKilledSaveLeftGoes)
{
    // 255 bytes each, in one byte and in three a character.
    for (const QString& name : {QString(255, QLatin1Char('a')), QString(85, QChar(0x3042))}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        WriteAll(path, "earlier");
        SaveInChild killed([&path](const SaveInChild::Stopped&) { Save(path, "killed"); });
        ASSERT_TRUE(killed.WaitUntilStopped());
        killed.Kill();
        ASSERT_EQ(FilesIn(dir.path()).size(), 2) << FilesIn(dir.path()).join(' ').toStdString();
        EXPECT_EQ(ReadAll(path), QByteArray("earlier"));

        ASSERT_TRUE(Save(path, "saved"));
        EXPECT_EQ(FilesIn(dir.path()), QStringList{name});
        EXPECT_EQ(ReadAll(path), QByteArray("saved"));
    }
}

// The descriptors our code opens for the files it writes and reads (handed to QFile, which leaves
// them open) are closed however the file ends: committed, cancelled, failed, opened again,
// destroyed or closed.
TEST(AtomicFile, EverySaveAndEveryFileItReadsLetsGoOfItsDescriptor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    WriteAll(path, "the source");
    const auto openDescriptors = [] {
        int open = 0;
        for (int fd = 0; fd < 4096; ++fd)
            open += ::fcntl(fd, F_GETFD) != -1;
        return open;
    };
    const int before = openDescriptors();

    EXPECT_TRUE(Save(path, "committed"));
    EXPECT_EQ(openDescriptors(), before) << "committed";
    {
        CAtomicFile cancelled(path);
        ASSERT_TRUE(cancelled.Open());
        EXPECT_TRUE(cancelled.Write("x", 1));
        cancelled.Cancel();
    }
    EXPECT_EQ(openDescriptors(), before) << "cancelled";
    {
        CAtomicFile dropped(path);
        ASSERT_TRUE(dropped.Open());
        ASSERT_TRUE(dropped.Open()); // the first temporary file goes
    }
    EXPECT_EQ(openDescriptors(), before) << "opened twice, then destroyed";
    {
        HookGuard guard;
        CAtomicFile::SetFailureHook([](const QString&) { return true; });
        EXPECT_FALSE(Save(path, "failed"));
    }
    EXPECT_EQ(openDescriptors(), before) << "failed";
    EXPECT_TRUE(CAtomicFile::CopyReplacing(path, dir.filePath(QStringLiteral("b.dat"))));
    EXPECT_EQ(openDescriptors(), before) << "copied over";

    QFile source(path);
    ASSERT_EQ(OpenRegularFile(source), 0);
    QString written;
    EXPECT_EQ(CAtomicFile::CopyBeside(source, path, CAtomicFile::BackupNames(path), &written), 0);
    source.close();
    EXPECT_EQ(openDescriptors(), before) << "read, copied beside and closed";
    {
        QFile read(path);
        ASSERT_EQ(OpenRegularFile(read), 0);
        EXPECT_EQ(read.readAll(), QByteArray("committed"));
    }
    EXPECT_EQ(openDescriptors(), before) << "read and destroyed";
}
