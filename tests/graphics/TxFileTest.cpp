/*
 * Drives the file class and the line reader built on it against real files in a temporary folder.
 * The calls under test do not throw: they answer 0 or another failure value and leave the cause in
 * an error code. Buffered byte access has to be begun and ended around the reads or writes. A file
 * opened for replacement takes its place on closing, and aborting leaves the old one. Pipes,
 * devices and folders must be turned away before they are opened, by the picture loaders as well.
 */
#include "FileNodes.h"
#include "NamedPipeWatch.h"

#include "CDIB.h"
#include "CFileException.h"
#include "CLineCacheFile.h"
#include "CPCD.h"
#include "CTxFile.h"
#include "CWMF.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The framework builds a new fixture for each test, so each gets an empty folder, which
// QTemporaryDir removes afterwards.
class TxFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Truncating lets a test write the same name again for its next case. The local QFile closes
    // on return, so the bytes are in the file before the caller opens the path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

} // namespace

TEST_F(TxFileTest, ByteModeFollowsTheConsumedBytes)
{
    // Each byte holds its own offset, so a value read back tells where it came from.
    QByteArray data(100, 0);
    for (int i = 0; i < 100; ++i)
        data[i] = char(i);
    QString path = Write(QStringLiteral("a.bin"), data);

    CTxFile f;
    ASSERT_TRUE(f.OpenNoThrow(path, CTxFile::modeRead));
    // Misuse: no byte mode, or byte mode for writing, answers -1 / 0 with error code 1.
    EXPECT_EQ(f.GetByte(), -1);
    EXPECT_EQ(f.GetErrorCode(), 1);
    EXPECT_EQ(f.FlushBuffered(), 0);
    // 1 starts byte mode for writing and 0 for reading. The refused second call leaves the first
    // mode in force, which is why GetByte still fails after it.
    ASSERT_TRUE(f.BeginBuffered(1));
    EXPECT_FALSE(f.BeginBuffered(0)); // already on
    EXPECT_EQ(f.GetByte(), -1);
    EXPECT_EQ(f.GetErrorCode(), 1);
    // Byte mode has to end before it can begin again in the other direction.
    f.EndBuffered();

    ASSERT_TRUE(f.BeginBuffered(0));
    EXPECT_EQ(f.PutByte(1), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(f.GetByte(), i);
    // Flushing while reading sets the file position to the bytes handed out, here 10, regardless
    // of how much was read ahead. The loop below then finds the other 90.
    EXPECT_TRUE(f.FlushBuffered());
    EXPECT_EQ(f.GetPosition(), 10);
    // Reading on continues from there and ends with -1.
    int count = 0;
    while (f.GetByte() >= 0)
        ++count;
    EXPECT_EQ(count, 90);
    EXPECT_TRUE(f.EndBuffered());
    EXPECT_EQ(f.GetPosition(), 100);
}

TEST_F(TxFileTest, ByteModeWritesAcrossTheBuffer)
{
    QString path = dir.filePath(QStringLiteral("w.bin"));
    {
        CTxFile f;
        ASSERT_TRUE(f.OpenNoThrow(path, CTxFile::modeCreate | CTxFile::modeWrite));
        ASSERT_TRUE(f.BeginBuffered(1));
        // Five bytes more than the buffer holds force a write in the middle and leave a remainder
        // for EndBuffered to put out.
        for (std::size_t i = 0; i < CTxFile::kBufferSize + 5; ++i)
            ASSERT_TRUE(f.PutByte(int(i & 0xFF)));
        EXPECT_TRUE(f.EndBuffered());
        EXPECT_TRUE(f.Close());
    }
    QByteArray back = ReadAll(path);
    ASSERT_EQ(back.size(), qsizetype(CTxFile::kBufferSize + 5));
    EXPECT_EQ(BYTE(back[qsizetype(CTxFile::kBufferSize + 4)]),
              BYTE((CTxFile::kBufferSize + 4) & 0xFF));
}

TEST_F(TxFileTest, FailuresAreReportedByCode)
{
    CTxFile f;
    // The folder itself is missing, and that is reported as a missing file too.
    EXPECT_EQ(f.OpenNoThrow(dir.filePath(QStringLiteral("none/x.txt")), CTxFile::modeRead), 0);
    EXPECT_EQ(f.GetErrorCode(), FileCause::fileNotFound);
    EXPECT_EQ(f.OpenNoThrow(dir.path(), CTxFile::modeRead), 0); // a folder
    EXPECT_EQ(f.GetErrorCode(), FileCause::notRegularFile);
    char buf[4];
    // After the failed opens there is no file to read from: the call returns 0 bytes and replaces
    // the earlier code by invalidFile.
    EXPECT_EQ(f.ReadNoThrow(buf, 4), 0u);
    EXPECT_EQ(f.GetErrorCode(), FileCause::invalidFile);
    // Cause 0 means no error, so the call succeeds and clears the code.
    EXPECT_EQ(f.OnFileError(0), 1);
    EXPECT_EQ(f.GetErrorCode(), 0);
}

// A named pipe would hold whoever opens it until a writer comes: it is refused, as devices and
// folders are, by every reader on this file class, and nothing waits.
TEST_F(TxFileTest, NamedPipesDevicesAndFoldersAreRefusedWithoutWaiting)
{
    bool devices = true;
    for (const char* name : {"pipe.bmp", "pipe.wmf", "pipe.emf", "pipe.pcd", "pipe.txt"}) {
        SCOPED_TRACE(name);
        NamedPipeWatch pipe(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(pipe.Made());
        QStringList paths = {pipe.Path(), dir.path()};
        // A device of the test's own, where the system lets this user make one.
        const QString null = dir.filePath(QStringLiteral("null"));
        // The folder is shared by the rounds of the loop, so the device made in the first round is
        // found again in the later ones.
        if (QFile::exists(null) || MakeNullDevice(null))
            paths << null;
        else
            devices = false;
        for (const QString& path : paths) {
            SCOPED_TRACE(path.toStdString());
            // Reading, reading with writing, and writing in place. The last would keep the
            // existing node, so it too has to be refused.
            for (UINT mode :
                 {UINT(CTxFile::modeRead), UINT(CTxFile::modeReadWrite),
                  UINT(CTxFile::modeWrite | CTxFile::modeCreate | CTxFile::modeNoTruncate)}) {
                CTxFile f;
                EXPECT_EQ(f.OpenNoThrow(path, mode), 0);
                EXPECT_EQ(f.GetErrorCode(), FileCause::notRegularFile);
            }
            // The line reader passes the cause out through a pointer, while the picture loaders
            // answer with codes of their own.
            CLineCacheFile lines(100);
            int error = 0;
            EXPECT_EQ(lines.Open(path, CTxFile::modeRead, &error), 0);
            EXPECT_EQ(error, FileCause::notRegularFile);
            CDIB bmp;
            EXPECT_EQ(bmp.LoadBMP(path), LOAD_READERROR);
            CWMF wmf;
            EXPECT_NE(wmf.Load(path), 0);
            CPCD pcd;
            CGlobalMem dib;
            EXPECT_EQ(pcd.Load(path, 3, 11, dib), LOAD_READERROR);
        }
        // Zero openings show that the refusal comes before the open call, which for reading would
        // block until a writer appeared.
        EXPECT_EQ(pipe.Openings(), 0);
    }
    EXPECT_EQ(CFileException(FileCause::notRegularFile).GetErrorMessage(),
              QStringLiteral("通常のファイルではないため読み込めません（名前付きパイプ、デバイス、"
                             "フォルダなど）。"));
    // Skipping comes last, so the pipe and folder checks have already run when devices could not
    // be made.
    if (!devices)
        GTEST_SKIP() << "device nodes cannot be made here; the other cases passed";
}

TEST_F(TxFileTest, SavingReplacesTheFileOnlyWhenComplete)
{
    QString path = Write(QStringLiteral("keep.txt"), "old");
    {
        CTxFile f;
        ASSERT_TRUE(f.OpenNoThrow(path, CTxFile::modeCreate | CTxFile::modeWrite));
        ASSERT_TRUE(f.WriteNoThrow("new data", 8));
        // What has been written is held elsewhere until the file is closed, so a reader of the
        // path still sees the old text.
        EXPECT_EQ(ReadAll(path), QByteArray("old")); // not yet in place
        f.Abort();
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    {
        CTxFile f;
        ASSERT_TRUE(f.OpenNoThrow(path, CTxFile::modeCreate | CTxFile::modeWrite));
        ASSERT_TRUE(f.WriteNoThrow("new data", 8));
    } // the destructor closes and puts the file in place
    EXPECT_EQ(ReadAll(path), QByteArray("new data"));
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Writing, saved whole or in place, never goes through what is no regular file: a named pipe
// or a link to one is refused, and a link that leads nowhere makes no file where it points.
TEST_F(TxFileTest, WritingRefusesPipesAndLinksLeadingNowhere)
{
    // Three ways to miss a regular file: the pipe itself, a link to it, and a link to made.dat,
    // which does not exist.
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_TRUE(MakeNamedPipe(pipe));
    const QString toPipe = dir.filePath(QStringLiteral("to-pipe.dat"));
    const QString nowhere = dir.filePath(QStringLiteral("nowhere.dat"));
    ASSERT_TRUE(MakeLink(pipe, toPipe));
    ASSERT_TRUE(MakeLink(dir.filePath(QStringLiteral("made.dat")), nowhere));
    for (const QString& path : {pipe, toPipe, nowhere}) {
        for (UINT mode : {UINT(CTxFile::modeWrite | CTxFile::modeCreate),
                          UINT(CTxFile::modeWrite | CTxFile::modeCreate | CTxFile::modeNoTruncate),
                          UINT(CTxFile::modeReadWrite | CTxFile::modeCreate)}) {
            SCOPED_TRACE(path.toStdString() + " " + std::to_string(mode));
            // The node is recorded before the attempt and compared after the inner block, when the
            // destructor of f has run, since closing is the step that puts a file in place.
            const FileNode before = LookAtNode(path);
            {
                CTxFile f;
                EXPECT_EQ(f.OpenNoThrow(path, mode), 0);
                EXPECT_EQ(f.GetErrorCode(), FileCause::notRegularFile);
            }
            EXPECT_EQ(LookAtNode(path), before);
            // Had saving replaced the target, a regular file would now stand where the pipe was.
            EXPECT_EQ(LookAtNode(pipe).type, mode_t(S_IFIFO));
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("made.dat"))));
        }
    }
}

TEST_F(TxFileTest, TempFileNamesAreNewFiles)
{
    QString a, b;
    // The name comes with an empty file already created, so a second call cannot return the same
    // one. These files lie in the system's temporary folder, outside the fixture's, and are
    // removed by hand below.
    ASSERT_EQ(MakeTempFileName(a), 1);
    ASSERT_EQ(MakeTempFileName(b), 1);
    EXPECT_NE(a, b);
    for (const QString& p : {a, b}) {
        QFileInfo info(p);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("~Tx")));
        EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QFile::remove(p);
    }
}

TEST_F(TxFileTest, LineWindowSlides)
{
    QByteArray text;
    for (int i = 0; i < 6000; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    QString path = Write(QStringLiteral("lines.txt"), text);

    // The window holds up to 2000 lines, while the count covers the whole file.
    CLineCacheFile f(2000);
    ASSERT_TRUE(f.Open(path, CTxFile::modeRead | CTxFile::shareDenyWrite));
    EXPECT_EQ(f.GetLineCount(), 6000);
    std::string line;
    struct Step {
        int ask;
        int first;
        std::size_t cached;
    };
    // A line outside the window moves its start to 1000 lines before the line asked for, but not
    // below 0. Asking for 5500 starts at 4500 and finds just 1500 lines up to the end of the file.
    // The order matters, since each step starts from the window the previous one left.
    const Step steps[] = {
        {5000, 4000, 2000}, // first read: lines 4000..5999
        {3999, 2999, 2000}, // before the window: from the start, lines 2999..4998
        {4500, 2999, 2000}, // inside
        {5500, 4500, 1500}, // forward: the head is dropped, the tail read to the end
        {0, 0, 2000},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ask);
        ASSERT_EQ(f.GetLine(s.ask, line), 1);
        EXPECT_EQ(line, "line " + std::to_string(s.ask));
        EXPECT_EQ(f.FirstCachedLine(), s.first);
        EXPECT_EQ(f.Lines().size(), s.cached);
    }
    // A number past the end answers 0 and empties the caller's string, so no text from the
    // previous call remains.
    EXPECT_EQ(f.GetLine(6000, line), 0);
    EXPECT_EQ(line, "");
    EXPECT_EQ(f.GetLine(-1, line), 0);
}

TEST_F(TxFileTest, LinesAsStored)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<std::string> lines;
    };
    const std::string long300(300, 'x');
    const std::string long255(255, 'y');
    // LF ends a line and a CR directly before it is dropped, while a lone CR stays in the text.
    // The last line counts without a break. The long cases show that lines of 255 bytes and more
    // are not split.
    const Case cases[] = {
        {"empty", "", {}},
        {"no final break", "a\r\nb", {"a", "b"}},
        {"LF only and a lone CR", "a\nb\rc\n", {"a", "b\rc"}},
        {"300 bytes", QByteArray::fromStdString(long300 + "\r\nz"), {long300, "z"}},
        {"255 bytes", QByteArray::fromStdString(long255 + "\n" + long255), {long255, long255}},
        {"Ctrl-Z ends the text",
         "a\r\nb\r\n\x1A"
         "junk\r\n",
         {"a", "b"}},
        {"empty lines", "\r\n\r\nx", {"", "", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = Write(QStringLiteral("c.txt"), c.bytes);
        // A window of one line does not limit ReadAllLines, which fills the list with the whole
        // file.
        CLineCacheFile f(1);
        ASSERT_TRUE(f.Open(path, CTxFile::modeRead));
        EXPECT_EQ(f.GetLineCount(), int(c.lines.size()));
        f.ReadAllLines();
        EXPECT_EQ(std::vector<std::string>(f.Lines().begin(), f.Lines().end()), c.lines);
    }
}

TEST_F(TxFileTest, WritesLinesWithCrLf)
{
    QString path = dir.filePath(QStringLiteral("out.txt"));
    // Starting from -1 shows that a successful Open writes 0 here and does not leave the variable
    // alone.
    int error = -1;
    {
        CLineCacheFile f(1);
        ASSERT_TRUE(f.Open(path, CTxFile::modeCreate | CTxFile::modeWrite, &error));
        EXPECT_EQ(error, 0);
        // Lines() gives access to the list itself, so assigning to it sets what WriteAllLines puts
        // out.
        f.Lines() = {"first", "", "\x83\x41"}; // ア
        f.WriteAllLines();
        // The single \n is stored as CR LF, like the breaks that WriteAllLines adds.
        f.WriteString("END\n");
    }
    EXPECT_EQ(ReadAll(path), QByteArray("first\r\n\r\n\x83\x41\r\nEND\r\n"));

    CLineCacheFile g(10);
    EXPECT_EQ(g.Open(dir.filePath(QStringLiteral("missing.txt")), CTxFile::modeRead, &error), 0);
    EXPECT_EQ(error, FileCause::fileNotFound);
}
