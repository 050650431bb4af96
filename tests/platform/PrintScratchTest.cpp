// Scratch files of print jobs: their names carry the process that made them, and only those of
// a process that is gone are removed (never another program's file, a link's target, or what a
// running job is writing).
#include "platform/CPrintScratch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The id of a process that has ended (and been reaped).
qint64 EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

void Touch(const QString& path, const QByteArray& bytes = "%PDF-1.4\n")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Points the temporary folder at a folder of the test's own while it lives.
struct OwnTempFolder {
    QTemporaryDir dir;
    QByteArray before = qgetenv("TMPDIR");
    OwnTempFolder() { qputenv("TMPDIR", QFile::encodeName(dir.path())); }
    ~OwnTempFolder()
    {
        if (before.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before);
    }
};

} // namespace

TEST(PrintScratch, NamesCarryTheProcess)
{
    const qint64 self = ::getpid();
    const QString partial = CPrintScratch::PartialTemplate(QStringLiteral("/some/where/a b.pdf"));
    EXPECT_EQ(partial, QStringLiteral("/some/where/.a b.pdf.quorvi3-%1-XXXXXX.part").arg(self));
    EXPECT_TRUE(CPrintScratch::RunFolderTemplate().endsWith(
        QStringLiteral("/カルセトニア３-%1-XXXXXX").arg(self)));

    const struct {
        const char* name;
        qint64 partialOwner;
        qint64 folderOwner;
    } cases[] = {
        {".out.pdf.quorvi3-123-aB9xYz.part", 123, 0},
        {".名刺.pdf.quorvi3-77-abcdef.part", 77, 0},
        {".out.pdf.123-aB9xYz.part", 0, 0},        // no mark: another program's, or the user's
        {".notes.2023-backup.part", 0, 0},         // the same
        {".out.pdf.quorvi3-abcdef.part", 0, 0},    // no process id
        {"out.pdf.quorvi3-123-abcdef.part", 0, 0}, // not hidden
        {".out.pdf.quorvi3-123-abcdef.parts", 0, 0},
        {".out.pdf.quorvi3-123-abc.part", 0, 0},
        {"カルセトニア３-4567-Qw3rty", 0, 4567},
        {"カルセトニア３-Qw3rty", 0, 0},
        {"other-4567-Qw3rty", 0, 0},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(CPrintScratch::PartialOwner(name), c.partialOwner) << c.name;
        EXPECT_EQ(CPrintScratch::RunFolderOwner(name), c.folderOwner) << c.name;
    }
    // What a job writes into its run folder, and nothing else.
    const struct {
        const char* name;
        bool runFile;
    } runFiles[] = {
        {"job.pdf", true},        {"run0.pdf", true},         {"run12.pictures", true},
        {"bands.pictures", true}, {"run3.pdf.aB3dE6", true},  {"notes.txt", false},
        {"run.pdf", false},       {"job.pdf.x", false},       {"run0.pdf.aB3dE6.txt", false},
        {"my job.pdf", false},    {"bands.pictures~", false}, {".run0.pdf", false},
    };
    for (const auto& c : runFiles)
        EXPECT_EQ(CPrintScratch::IsRunFileName(QString::fromUtf8(c.name)), c.runFile) << c.name;

    EXPECT_TRUE(CPrintScratch::IsProcessRunning(self));
    EXPECT_FALSE(CPrintScratch::IsProcessRunning(EndedProcess()));
    EXPECT_FALSE(CPrintScratch::IsProcessRunning(0));
}

TEST(PrintScratch, RemovesOnlyPartialFilesOfEndedProcesses)
{
    QTemporaryDir dir;
    const qint64 gone = EndedProcess();
    const qint64 self = ::getpid();
    const QString stale = QStringLiteral(".out.pdf.quorvi3-%1-abcdef.part").arg(gone);
    const QString empty = QStringLiteral(".other.pdf.quorvi3-%1-zzzzzz.part").arg(gone);
    const QStringList kept = {
        QStringLiteral(".out.pdf.quorvi3-%1-abcdef.part").arg(self), // a job still writing
        QStringLiteral(".out.pdf.quorvi3-abcdef.part"),              // whose process is not known
        QStringLiteral(".out.pdf.%1-abcdef.part").arg(gone),         // without the mark
        QStringLiteral("out.pdf"),
        QStringLiteral(".out.pdf.quorvi3-%1-abcdef.txt").arg(gone),
    };
    Touch(dir.filePath(stale));
    Touch(dir.filePath(empty), {});
    for (const QString& name : kept)
        Touch(dir.filePath(name));
    // A link of a stale name is not followed to its target.
    Touch(dir.filePath(QStringLiteral("target")));
    const QString link = QStringLiteral(".link.pdf.quorvi3-%1-linkme.part").arg(gone);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("target")), dir.filePath(link)));

    EXPECT_EQ(CPrintScratch::RemoveStalePartials(dir.path()), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    QStringList expected = kept;
    expected << link << QStringLiteral("target");
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(PrintScratch, RemovesOnlyRunFoldersOfEndedProcesses)
{
    OwnTempFolder temp;
    QTemporaryDir outside;
    Touch(outside.filePath(QStringLiteral("keep.pdf")));
    const QDir tmp = QDir::temp();
    ASSERT_EQ(tmp.path(), QDir(temp.dir.path()).path());
    const QString stale = QStringLiteral("カルセトニア３-%1-abcdef").arg(EndedProcess());
    const QString live = QStringLiteral("カルセトニア３-%1-abcdef").arg(::getpid());
    const QString unknown = QStringLiteral("カルセトニア３-abcdef");
    for (const QString& name : {stale, live, unknown}) {
        ASSERT_TRUE(tmp.mkdir(name));
        Touch(tmp.filePath(name + QStringLiteral("/run0.pdf")));
        Touch(tmp.filePath(name + QStringLiteral("/run1.pdf")));
    }
    // A link inside the stale folder goes, the file it points at stays.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep.pdf")),
                            tmp.filePath(stale + QStringLiteral("/job.pdf"))));

    EXPECT_EQ(CPrintScratch::RemoveStaleRunFolders(), 1);
    EXPECT_FALSE(tmp.exists(stale));
    EXPECT_TRUE(QFile::exists(tmp.filePath(live + QStringLiteral("/run1.pdf"))));
    EXPECT_TRUE(QFile::exists(tmp.filePath(unknown + QStringLiteral("/run1.pdf"))));
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.pdf"))));
}
