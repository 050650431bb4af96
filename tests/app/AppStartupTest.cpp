// The application's start-up order, the command line, opening documents from the chooser and
// the files of older formats that lose their path, and saving them from the window.
#include "AppTestSupport.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CStartChooserDialog.h"
#include "graphics/StorableClasses.h"
#include "model/CTxFigParts.h"
#include "model/CTxPage.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/RegularFile.h"
#include "res/CommandIds.h"
#include "tests/FileNodes.h"
#include "tests/FullFileSystem.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// A modal answer that runs a chooser spot, noting the chooser in steps when given.
std::function<int(QDialog&)> ChooseSpot(int spot, QStringList* steps = nullptr)
{
    return [spot, steps](QDialog& d) {
        auto* chooser = dynamic_cast<CStartChooserDialog*>(&d);
        EXPECT_NE(chooser, nullptr) << "expected the chooser";
        if (!chooser)
            return int(QDialog::Rejected);
        if (steps)
            *steps << QStringLiteral("Chooser");
        chooser->RunSpot(spot);
        return chooser->result();
    };
}

// A card document written by the document's own save.
void MakeCardFile(const QString& path)
{
    CQuorvi3Doc doc;
    doc.NewDocument(nullptr, 0, 1, 0);
    ASSERT_TRUE(doc.OnSaveDocument(path)) << path.toStdString();
}

bool Shown(const QString& text)
{
    for (const auto& s : CMessageBoxScript::History())
        if (s.text.contains(text))
            return true;
    return false;
}

class AppStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new card takes its paper from the profile: no paper dialog.
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("NotSelectForm"), 1);
    }
    ScopedTestFolders folders;
};

} // namespace

TEST_F(AppStartup, RunsItsStepsInOrder)
{
    ScriptedApp app;
    QStringList steps;
    app.SetStepRecorder([&](const QString& s) { steps << s; });
    app.modalAnswers.push_back(ChooseSpot(4, &steps)); // pattern 5, no card data

    ASSERT_EQ(app.InitInstance({}), 1);
    const QStringList expected = {
        "ReadPrinterMetrics",
        "InitOle",
        "EnableControls",
        "LoadProfile",
        "CheckSystem",
        "ProgramFolder",
        "HelpPath",
        "PostalDictionary",
        "Splash",
        "DocumentTemplate",
        "Palette",
        "ShellRegistration",
        "CardRecords",
        "Captions",
        "Lists",
        "QrControl",
        "CommandLine",
        "Chooser",
        "MainWindow",
        "Twain",
        "ShowMainWindow",
        "PaperCaches",
        "Activate",
    };
    EXPECT_EQ(steps, expected);

    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    EXPECT_TRUE(app.GetMainFrame()->acceptDrops());
    ASSERT_NE(app.GetDocument(), nullptr);
    EXPECT_EQ(app.m_bStarted, 1);
    EXPECT_EQ(app.m_bPlacementPending, 0);
    EXPECT_EQ(app.m_bPrinterInfo, 1) << "a printer (or the PDF printer) gives metrics";
    EXPECT_EQ(app.m_bTwainAvailable, 0);
    EXPECT_EQ(cp932::ToQString(app.m_strCaptions[0]), QStringLiteral("ファイル"));
    EXPECT_EQ(cp932::ToQString(app.m_strCaptions[2]), QStringLiteral("写真調整"));
    // The postal dictionary of the program folder opens without a word.
    EXPECT_FALSE(Shown(QStringLiteral("郵便番号辞書の初期化ができませんでした")));
    EXPECT_EQ(app.GetDocument()->GetPrintSettings().GetUseCardData(), 0);
    app.ExitInstance();
}

TEST_F(AppStartup, DamagedPostalDictionaryOnlyWarns)
{
    // A program folder of its own holding nothing but a damaged index.
    const QString program = folders.UseProgramDir();
    QFile index(program + QStringLiteral("/ZIPCODE.IDX"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("QZIX damaged");
    index.close();
    ScriptedApp app;
    QStringList steps;
    app.SetStepRecorder([&](const QString& s) { steps << s; });
    app.modalAnswers.push_back(ChooseSpot(4));
    app.InitInstance({});
    EXPECT_TRUE(Shown(QStringLiteral("郵便番号辞書の初期化ができませんでした")));
    // Start-up went on past the dictionary.
    const auto at = steps.indexOf(QStringLiteral("PostalDictionary"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(steps.value(at + 1), QStringLiteral("Splash"));
    EXPECT_TRUE(steps.contains(QStringLiteral("CardRecords")));
    app.ExitInstance();
}

TEST_F(AppStartup, CancelledChooserEndsWithoutAWindow)
{
    ScriptedApp app;
    QStringList steps;
    app.SetStepRecorder([&](const QString& s) { steps << s; });
    app.modalAnswers.push_back(ChooseSpot(CStartChooserDialog::kSpotCancel, &steps));
    EXPECT_EQ(app.InitInstance({}), 0);
    EXPECT_EQ(steps.mid(steps.size() - 2), QStringList({"CommandLine", "Chooser"}));
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    EXPECT_EQ(app.m_bStarted, 0);
    app.ExitInstance();
}

TEST_F(AppStartup, CommandLineOpensTheFileWithoutTheChooser)
{
    const QString card = folders.Path(QStringLiteral("docs/meishi.3zk"));
    QDir().mkpath(folders.Path(QStringLiteral("docs")));
    MakeCardFile(card);

    ScriptedApp app;
    ASSERT_EQ(app.InitInstance({card}), 1);
    EXPECT_TRUE(app.modalAnswers.empty());
    ASSERT_NE(app.GetDocument(), nullptr);
    EXPECT_EQ(app.GetDocument()->GetPathName(), QFileInfo(card).absoluteFilePath());
    EXPECT_EQ(app.m_bPlacementPending, 0);
    EXPECT_EQ(app.m_bStarted, 1);

    // A file that cannot be read ends the start-up.
    ScriptedApp second;
    const QString bad = folders.Path(QStringLiteral("docs/bad.3zk"));
    WriteFile(bad, "not a card");
    EXPECT_EQ(second.InitInstance({bad}), 0);
    EXPECT_EQ(second.GetMainFrame(), nullptr);
}

TEST_F(AppStartup, AFileThatFailsToOpenFromTheChooserBringsTheChooserBack)
{
    const QString bad = folders.Path(QStringLiteral("bad.3zk"));
    WriteFile(bad, "not a card");
    const QString good = folders.Path(QStringLiteral("good.3zk"));
    MakeCardFile(good);

    {
        ScriptedApp app;
        app.openPaths = {bad};
        app.modalAnswers = {ChooseSpot(6), ChooseSpot(CStartChooserDialog::kSpotCancel)};
        EXPECT_EQ(app.RunStartChooser(), 0);
        EXPECT_EQ(app.openPrompts, 1);
        EXPECT_TRUE(app.modalAnswers.empty()) << "the chooser came back";
        EXPECT_EQ(app.GetMainFrame(), nullptr);
    }
    {
        // Cancelling the file dialog brings the chooser back too; then a good file opens.
        ScriptedApp app;
        app.openPaths = {bad, QString(), good};
        app.modalAnswers = {ChooseSpot(6), ChooseSpot(6), ChooseSpot(6)};
        EXPECT_EQ(app.RunStartChooser(), 1);
        EXPECT_EQ(app.openPrompts, 3);
        ASSERT_NE(app.GetMainFrame(), nullptr);
        EXPECT_EQ(app.GetDocument()->GetPathName(), QFileInfo(good).absoluteFilePath());

        // With a window, a file that fails to open leaves the window in place.
        EXPECT_EQ(app.OpenDocumentFile(bad), 0);
        EXPECT_NE(app.GetMainFrame(), nullptr);
        // The open command takes the file dialog's choice.
        app.openPaths = {good};
        EXPECT_TRUE(app.OnCmdMsg(ID_FILE_OPEN));
        EXPECT_EQ(app.GetDocument()->GetPathName(), QFileInfo(good).absoluteFilePath());
    }
}

// A saved window placement of numbers beyond any screen (a damaged or hand-edited settings
// file): the program starts all the same, and its window lies on the screen.
TEST_F(AppStartup, AnExtremeSavedPlacementStillShowsTheWindowOnTheScreen)
{
    const QString card = folders.Path(QStringLiteral("card.3zk"));
    MakeCardFile(card);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* placement :
         {"0,1,-2147483648,-2147483648,2147483647,2147483647,-2147483648,-2147483648,2147483647,"
          "2147483647",
          "0,1,-1,-1,-1,-1,2147483647,2147483647,-2147483648,-2147483648",
          "0,1,-1,-1,-1,-1,2147483647,-2147483648,2147483647,2147483647",
          "0,3,-1,-1,-1,-1,-2147483648,0,2147483647,600",
          "0,1,-1,-1,-1,-1,-99999999999,10,99999999999,500"}) {
        SCOPED_TRACE(placement);
        CProfile::WriteProfileString(QStringLiteral("Settings"), QStringLiteral("WindowsPosition"),
                                     placement);
        ScriptedApp app;
        ASSERT_EQ(app.InitInstance({card}), 1);
        CMainFrame* frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->isVisible());
        const QRect outer = frame->frameGeometry();
        EXPECT_TRUE(avail.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        EXPECT_GE(frame->width(), frame->minimumWidth());
        app.ExitInstance();
    }
}

TEST_F(AppStartup, OlderFormatsLoseTheirPath)
{
    const struct {
        const char* name;
        bool keepsPath;
    } cases[] = {
        {"card.VS5", false}, {"card.vs4", false}, {"card.ZKR", false}, {"card.zkc", false},
        {"card.DSF", false}, {"card.2zk", false}, {"card.3zk", true},  {"card.3ZK", true},
    };
    ScriptedApp app;
    for (const auto& c : cases) {
        const QString path = folders.Path(QString::fromLatin1(c.name));
        MakeCardFile(path);
        EXPECT_EQ(CQuorvi3App::IsOldFormatName(path), !c.keepsPath) << c.name;
        ASSERT_EQ(app.OpenDocumentFile(path), 1) << c.name;
        CQuorvi3Doc* doc = app.GetDocument();
        if (c.keepsPath) {
            EXPECT_EQ(doc->GetPathName(), QFileInfo(path).absoluteFilePath()) << c.name;
        } else {
            EXPECT_EQ(doc->GetPathName(), QStringLiteral("card")) << c.name;
            EXPECT_EQ(doc->GetTitle(), QStringLiteral("card")) << c.name;
        }
        EXPECT_EQ(app.m_bPlacementPending, 1) << "opened before the start-up finished";
    }
}

TEST_F(AppStartup, DroppedFilesOpenOneAfterAnother)
{
    ScriptedApp app;
    const QString a = folders.Path(QStringLiteral("a.3zk"));
    const QString b = folders.Path(QStringLiteral("b.3zk"));
    MakeCardFile(a);
    MakeCardFile(b);
    app.OpenDroppedFiles({a, b});
    ASSERT_NE(app.GetDocument(), nullptr);
    EXPECT_EQ(app.GetDocument()->GetPathName(), QFileInfo(b).absoluteFilePath());
}

TEST_F(AppStartup, AFileThatFailsToOpenLeavesTheOpenDocumentAndItsFile)
{
    const QString good = folders.Path(QStringLiteral("good.3zk"));
    MakeCardFile(good);
    const QString notCard = folders.Path(QStringLiteral("notes.3zk"));
    WriteFile(notCard, "a text file, not a card");
    const QString cut = folders.Path(QStringLiteral("cut.3zk"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        WriteFile(cut, f.read(f.size() / 2));
    }

    RegisterStorableClasses();
    ScriptedApp app;
    ASSERT_EQ(app.OpenDocumentFile(good), 1);
    CQuorvi3Doc* doc = app.GetDocument();
    ASSERT_EQ(doc->InsertParts(new CTxFigParts), 1); // an unsaved edit
    const int parts = doc->GetCurrentPages()[0]->GetPartsCount();
    ASSERT_EQ(parts, 1);

    for (const QString& bad : {notCard, cut}) {
        SCOPED_TRACE(bad.toStdString());
        // File > Open, the user does not save first, and the file does not read.
        app.openPaths = {bad};
        CMessageBoxScript::Clear();
        CMessageBoxScript::Push(IDNO);
        app.GetMainFrame()->UpdateCommandUI();
        app.GetMainFrame()->FindAction(ID_FILE_OPEN)->trigger();
        ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
        EXPECT_EQ(CMessageBoxScript::History()[1].id, 61697u);

        EXPECT_EQ(doc->GetPathName(), QFileInfo(good).absoluteFilePath());
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetCurrentPages()[0]->GetPartsCount(), parts);
    }

    // Save writes the user's document, edit included, to its own file.
    app.GetMainFrame()->UpdateCommandUI();
    ASSERT_TRUE(app.GetMainFrame()->FindAction(ID_FILE_SAVE)->isEnabled());
    app.GetMainFrame()->FindAction(ID_FILE_SAVE)->trigger();
    EXPECT_FALSE(doc->IsModified());
    CQuorvi3Doc back;
    ASSERT_TRUE(back.OnOpenDocument(good));
    EXPECT_EQ(back.GetCurrentPages()[0]->GetPartsCount(), parts);
}

// Saved from the window over what is no regular file, a named pipe or a link to one (chosen in
// the save dialog, or put in the place of the card's own file): the message says that it is no
// file that can be written, and the node stays as it was.
TEST_F(AppStartup, SavingOverANamedPipeSaysSoAndKeepsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.3zk"));
    MakeCardFile(path);
    const QString pipe = dir.filePath(QStringLiteral("pipe.3zk"));
    const QString link = dir.filePath(QStringLiteral("link.3zk"));
    ASSERT_TRUE(MakeNamedPipe(pipe));
    ASSERT_TRUE(MakeLink(pipe, link));

    RegisterStorableClasses();
    ScriptedApp app;
    ASSERT_EQ(app.InitInstance({path}), 1);
    CQuorvi3Doc* doc = app.GetDocument();
    ASSERT_EQ(doc->InsertParts(new CTxFigParts), 1);
    const auto refused = [&](const QString& target, UINT command) {
        const FileNode before = LookAtNode(target);
        CMessageBoxScript::Clear();
        app.GetMainFrame()->UpdateCommandUI();
        app.GetMainFrame()->FindAction(command)->trigger();
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(CMessageBoxScript::History()[0].id, 61698u);
        EXPECT_EQ(CMessageBoxScript::History()[0].text,
                  QStringLiteral("ドキュメントを保存できませんでした。\n") + target +
                      QLatin1Char('\n') + NotRegularFileWriteText());
        EXPECT_EQ(LookAtNode(target), before) << LookAtNode(target).Describe();
        EXPECT_EQ(LookAtNode(pipe).type, mode_t(S_IFIFO));
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), path);
    };
    for (const QString& target : {pipe, link}) {
        SCOPED_TRACE(target.toStdString());
        CQuorvi3Doc::SetSaveDialogHook(
            [target](const QString&, const QString&) { return std::optional<QString>(target); });
        refused(target, ID_FILE_SAVE_AS);
    }
    CQuorvi3Doc::SetSaveDialogHook({});
    // The card's own file became a link to the pipe meanwhile.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(MakeLink(pipe, path));
    refused(path, ID_FILE_SAVE);
    app.ExitInstance();
}

// Saved from the window onto a disk that is full: the message names the full disk, and the
// card's file stays as it was.
TEST_F(AppStartup, SavingOntoAFullDiskSaysSoAndKeepsTheFile)
{
    ScopedFullFileSystem disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.Path(QStringLiteral("card.3zk"));
    MakeCardFile(path);
    const QByteArray old = ReadFile(path);
    ASSERT_FALSE(old.isEmpty());

    RegisterStorableClasses();
    ScriptedApp app;
    ASSERT_EQ(app.InitInstance({path}), 1);
    CQuorvi3Doc* doc = app.GetDocument();
    ASSERT_EQ(doc->InsertParts(new CTxFigParts), 1);
    ASSERT_TRUE(disk.Fill());

    CMessageBoxScript::Clear();
    app.GetMainFrame()->UpdateCommandUI();
    app.GetMainFrame()->FindAction(ID_FILE_SAVE)->trigger();
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 61698u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("ドキュメントを保存できませんでした。\n") + path +
                  QStringLiteral("\nディスクの空きが足りません。"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadFile(path), old);
    app.ExitInstance();
}
