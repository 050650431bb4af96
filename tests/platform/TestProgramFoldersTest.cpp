// Every test program runs in folders of its own (tests/test_main.cpp): what a test writes under
// the home folder, the XDG folders, the temporary folder or the current folder never reaches the
// folders the program was started with, and nothing is left there when it ends; pictures kept
// for a developer to look at go where QUORVI_SHOTS says. So it is whatever the temporary folder
// is named.

#include "TestFolders.h"
#include "TestPictures.h"
#include "platform/Profile.h"
#include "quorvi_test_programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {

bool WriteNote(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write("note\n") == 5;
}

// Run only as the child of the test below: writes where programs keep the user's things.
TEST(TestProgramFolders, DISABLED_WritesWhereUsersKeepThings)
{
    ASSERT_TRUE(WriteNote(QDir::homePath(), QStringLiteral("note.txt")));
    ASSERT_TRUE(WriteNote(QDir::tempPath(), QStringLiteral("note.txt")));
    ASSERT_TRUE(WriteNote(QDir::currentPath(), QStringLiteral("note.txt")));
    QTemporaryFile kept;
    kept.setAutoRemove(false);
    ASSERT_TRUE(kept.open());
    EXPECT_TRUE(QFile::exists(kept.fileName()));

    // The program's settings under its names, its profile where the program keeps it, and Qt's
    // own file (the file dialogs' folders and sizes).
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Where/Key"), 1);
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        qt.setValue(QStringLiteral("Where/Key"), 1);
        settings.sync();
        qt.sync();
        EXPECT_EQ(settings.status(), QSettings::NoError);
        EXPECT_EQ(qt.status(), QSettings::NoError);
        EXPECT_TRUE(QFile::exists(settings.fileName()));
        EXPECT_TRUE(QFile::exists(qt.fileName()));
    }
    ASSERT_TRUE(CProfile::WriteProfileInt(QStringLiteral("Where"), QStringLiteral("Key"), 1));
    CProfile::Sync();
    EXPECT_TRUE(QFile::exists(CProfile::FileName()));
    for (const auto location :
         {QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation,
          QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation,
          QStandardPaths::RuntimeLocation, QStandardPaths::AppConfigLocation})
        EXPECT_TRUE(WriteNote(QStandardPaths::writableLocation(location), QStringLiteral("note")))
            << location;
    EXPECT_TRUE(WriteNote(qEnvironmentVariable("XDG_STATE_HOME"), QStringLiteral("note")));

    // A picture and a file kept for a developer to look at, when that is asked for.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    KeepPictureToLookAt(picture, QStringLiteral("picture.png"));
    KeepFileToLookAt(kept.fileName(), QStringLiteral("file.txt"));

    // A program the test starts writes into the same folders.
    EXPECT_EQ(
        QProcess::execute(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("echo > \"$HOME/child\" && echo > \"$TMPDIR/child\" && echo > child")}),
        0);
}

// A test program run to its end with its output; a failure when it did not pass.
std::string RunTestProgram(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& env, const QString& folder)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    EXPECT_TRUE(child.waitForFinished(-1)) << child.errorString().toStdString();
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    return output;
}

const QStringList kWriter = {
    QStringLiteral("--gtest_filter=TestProgramFolders.DISABLED_WritesWhereUsersKeepThings"),
    QStringLiteral("--gtest_also_run_disabled_tests")};

// A run of the test above as a child started in a folder of its own, with a home and a
// temporary folder of its own.
struct WriterRun {
    QTemporaryDir home, temp, current;
    std::string output;
};

// Runs the writer with the XDG folders as a user may set them (inside the home) and QUORVI_SHOTS
// as given (unset when empty).
void RunWriter(WriterRun& run, const QString& shots)
{
    ASSERT_TRUE(run.home.isValid() && run.temp.isValid() && run.current.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), run.home.path());
    env.insert(QStringLiteral("TMPDIR"), run.temp.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name),
                   run.home.filePath(QStringLiteral(".") + QString::fromLatin1(name).toLower()));
    env.remove(QStringLiteral("QUORVI_SHOTS"));
    if (!shots.isEmpty())
        env.insert(QStringLiteral("QUORVI_SHOTS"), shots);
    run.output =
        RunTestProgram(QCoreApplication::applicationFilePath(), kWriter, env, run.current.path());
    EXPECT_NE(
        run.output.find("[       OK ] TestProgramFolders.DISABLED_WritesWhereUsersKeepThings"),
        std::string::npos)
        << run.output;
}

TEST(TestProgramFolders, NothingReachesTheGivenHomeTemporaryOrCurrentFolder)
{
    WriterRun run;
    ASSERT_NO_FATAL_FAILURE(RunWriter(run, QString()));
    EXPECT_EQ(FolderEntries(run.home.path()), "") << run.output;
    EXPECT_EQ(FolderEntries(run.temp.path()), "") << run.output;
    EXPECT_EQ(FolderEntries(run.current.path()), "") << run.output;
}

// A relative QUORVI_SHOTS is a folder below the one the program was started in, and what is kept
// there stays when the program ends; nothing else reaches the given folders.
TEST(TestProgramFolders, KeptPicturesGoBelowTheFolderTheProgramWasStartedIn)
{
    WriterRun run;
    ASSERT_NO_FATAL_FAILURE(RunWriter(run, QStringLiteral("kept/shots")));
    EXPECT_EQ(FolderEntries(run.home.path()), "") << run.output;
    EXPECT_EQ(FolderEntries(run.temp.path()), "") << run.output;
    EXPECT_EQ(FolderEntries(run.current.path()), "kept") << run.output;
    const QString shots = run.current.filePath(QStringLiteral("kept/shots"));
    EXPECT_EQ(FolderEntries(shots), "file.txt, picture.png") << run.output;
    EXPECT_EQ(QImage(QDir(shots).filePath(QStringLiteral("picture.png"))).pixel(1, 1),
              qRgb(255, 0, 0));
}

// The test programs given a temporary folder whose path holds a space and Japanese characters, as
// a Japanese desktop names its folders: the writer above, and the screen-size program (whose
// screens its main hands to Qt, which takes no such path) on its screen of 1024 x 700. Each
// passes, and leaves nothing there.
TEST(TestProgramFolders, ProgramsRunBelowATemporaryFolderNamedInJapanese)
{
    QTemporaryDir base, current;
    ASSERT_TRUE(base.isValid() && current.isValid());
    const QString temp = base.filePath(QStringLiteral("作業 フォルダ/一時 ファイル"));
    ASSERT_TRUE(QDir().mkpath(temp));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    const struct {
        QString program;
        QStringList arguments;
        const char* passed;
    } runs[] = {
        {QCoreApplication::applicationFilePath(), kWriter, "[  PASSED  ] 1 test."},
        {QStringLiteral(QUORVI_SCREEN_TESTS),
         {QStringLiteral("--gtest_filter=ScreenFit.*")},
         "[  PASSED  ] 2 tests."},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.program.toStdString());
        const std::string output = RunTestProgram(run.program, run.arguments, env, current.path());
        EXPECT_NE(output.find(run.passed), std::string::npos) << output;
        EXPECT_EQ(FolderEntries(temp), "") << output;
    }
    EXPECT_EQ(FolderEntries(current.path()), "");
}

} // namespace
