// The application's own commands: saving and taking back card records, user sheets and user
// designs, the version box, the web pages, the scanner source, the command routing, and the
// splash and wait windows.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "LockHolder.h"
#include "NamedPipeWatch.h"

#include "CAboutDlg.h"
#include "CQuorvi3Doc.h"
#include "CSplashWnd.h"
#include "catalog/COverwriteDialog.h"
#include "platform/CAtomicFile.h"
#include "platform/CCmdUI.h"
#include "platform/CWaitDialog.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

const QString kLand = QStringLiteral("横長");
const QString kPort = QStringLiteral("縦長");

QString LastText()
{
    const auto& h = CMessageBoxScript::History();
    return h.empty() ? QString() : h.back().text;
}

UINT LastId()
{
    const auto& h = CMessageBoxScript::History();
    return h.empty() ? 0 : h.back().id;
}

// A card-record file with n records.
QByteArray CardFile(const QString& path, int n)
{
    CPersonDataList list;
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<CPersonRecord>();
        r->names[0][0] = "name" + std::to_string(i);
        list.Add(std::move(r));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(list.Save(Boxes(), path));
    return ReadFile(path);
}

class AppCommands : public ::testing::Test {
protected:
    QString Own(const QString& name) const { return CProgramFolder::UserFilePath(name); }
    QString Folder(const QString& name)
    {
        QString p = folders.Path(name);
        QDir().mkpath(p);
        return p;
    }
    ScopedTestFolders folders;
    ScriptedApp app;
};

} // namespace

TEST_F(AppCommands, SaveCardRecords)
{
    EXPECT_FALSE(app.CanSaveCardRecords());
    const QByteArray own = CardFile(Own(QStringLiteral("QUORVI.PFD")), 2);
    EXPECT_TRUE(app.CanSaveCardRecords());

    // Into an empty folder: copied, and said so.
    const QString target = Folder(QStringLiteral("backup"));
    app.folders = {target};
    app.OnSaveCardRecords();
    EXPECT_EQ(ReadFile(target + QStringLiteral("/QUORVI.PFD")), own);
    EXPECT_EQ(LastId(), 42215u);
    EXPECT_TRUE(LastText().contains(QDir::toNativeSeparators(target)));
    EXPECT_TRUE(LastText().contains(QStringLiteral("QUORVI.PFD")));

    // Into a folder that has one: No leaves it alone and says nothing more.
    const QString other = Folder(QStringLiteral("other"));
    WriteFile(other + QStringLiteral("/QUORVI.PFD"), "old");
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDNO);
    app.folders = {other};
    app.OnSaveCardRecords();
    EXPECT_EQ(ReadFile(other + QStringLiteral("/QUORVI.PFD")), QByteArray("old"));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(LastId(), 42227u);
    // Yes replaces it.
    CMessageBoxScript::Push(IDYES);
    app.folders = {other};
    app.OnSaveCardRecords();
    EXPECT_EQ(ReadFile(other + QStringLiteral("/QUORVI.PFD")), own);

    // A cancelled folder choice: nothing at all.
    CMessageBoxScript::Clear();
    app.OnSaveCardRecords();
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    // The copy fails at the last moment (a full disk): the old copy stays, the failure is told.
    WriteFile(other + QStringLiteral("/QUORVI.PFD"), "old");
    CAtomicFile::SetFailureHook([](const QString& path) { return path.endsWith("QUORVI.PFD"); });
    CMessageBoxScript::Push(IDYES);
    app.folders = {other};
    app.OnSaveCardRecords();
    CAtomicFile::SetFailureHook({});
    EXPECT_EQ(ReadFile(other + QStringLiteral("/QUORVI.PFD")), QByteArray("old"));
    EXPECT_EQ(LastId(), 42216u);
}

TEST_F(AppCommands, ImportCardRecords)
{
    const QString empty = Folder(QStringLiteral("empty"));
    app.folders = {empty};
    app.OnLoadCardRecords();
    EXPECT_EQ(LastId(), 42217u);

    const QString backup = Folder(QStringLiteral("backup"));
    const QByteArray three = CardFile(backup + QStringLiteral("/QUORVI.PFD"), 3);
    // No file of our own yet: copied without a question, the store reloaded.
    CMessageBoxScript::Clear();
    app.folders = {backup};
    app.OnLoadCardRecords();
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    EXPECT_EQ(ReadFile(Own(QStringLiteral("QUORVI.PFD"))), three);
    EXPECT_EQ(app.m_persons.GetCount(), 3);

    // Over our own file: asked first; No keeps it.
    CardFile(backup + QStringLiteral("/QUORVI.PFD"), 1);
    CMessageBoxScript::Push(IDNO);
    app.folders = {backup};
    app.OnLoadCardRecords();
    EXPECT_EQ(LastId(), 42218u);
    EXPECT_EQ(ReadFile(Own(QStringLiteral("QUORVI.PFD"))), three);
    CMessageBoxScript::Push(IDYES);
    app.folders = {backup};
    app.OnLoadCardRecords();
    EXPECT_EQ(app.m_persons.GetCount(), 1);
}

TEST_F(AppCommands, UserSheetsSaveAndImportReloadNothing)
{
    EXPECT_FALSE(app.CanSaveUserSheets());
    WriteFile(Own(QStringLiteral("USER.VLI")), "ID = 5.2\r\n");
    EXPECT_TRUE(app.CanSaveUserSheets());
    const QString target = Folder(QStringLiteral("sheets"));
    app.folders = {target};
    app.OnSaveUserSheets();
    EXPECT_EQ(LastId(), 42221u);
    EXPECT_EQ(ReadFile(target + QStringLiteral("/USER.VLI")), QByteArray("ID = 5.2\r\n"));

    WriteFile(target + QStringLiteral("/USER.VLI"), "ID = 5.1\r\n");
    CMessageBoxScript::Push(IDYES);
    app.folders = {target};
    app.OnLoadUserSheets();
    EXPECT_EQ(LastId(), 42225u);
    EXPECT_EQ(ReadFile(Own(QStringLiteral("USER.VLI"))), QByteArray("ID = 5.1\r\n"));

    app.folders = {Folder(QStringLiteral("none"))};
    app.OnLoadUserSheets();
    EXPECT_EQ(LastId(), 42223u);
}

// A copy to take back that is a named pipe (or a folder) would hold the window: the command
// refuses it with a word, before it asks about the own file or copies, and the own file stays.
TEST_F(AppCommands, TakingBackANamedPipeIsRefused)
{
    struct Case {
        const char* file;
        void (CQuorvi3App::*command)();
        UINT failed; // the lead of the refusal
    } cases[] = {
        {"QUORVI.PFD", &CQuorvi3App::OnLoadCardRecords, 42220},
        {"USER.VLI", &CQuorvi3App::OnLoadUserSheets, 42226},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromLatin1(c.file);
        NamedPipeWatch pipe(Folder(QStringLiteral("pipe-") + name) + QLatin1Char('/') + name);
        ASSERT_TRUE(pipe.Made());
        const QString folder = Folder(QStringLiteral("folder-") + name + QLatin1Char('/') + name);
        // Without an own file the copy is made at once; with one the user is asked first.
        for (bool own : {false, true})
            for (const QString& path : {pipe.Path(), folder}) {
                SCOPED_TRACE(path.toStdString());
                QFile::remove(Own(name));
                if (own)
                    WriteFile(Own(name), "own");
                CMessageBoxScript::Clear();
                app.folders = {QFileInfo(path).absolutePath()};
                (app.*c.command)();
                ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
                EXPECT_EQ(LastText(),
                          ResString(c.failed) + QLatin1Char('\n') + path +
                              QStringLiteral("\n通常のファイルではないため読み込めません（名前付き"
                                             "パイプ、デバイス、フォルダなど）。"));
                EXPECT_EQ(ReadFile(Own(name)), own ? QByteArray("own") : QByteArray());
                EXPECT_EQ(QFileInfo::exists(Own(name)), own);
            }
        EXPECT_EQ(pipe.Openings(), 0);
    }
}

// Taking back card records or user sheets replaces the own file in its turn with the saves of
// other running copies of the program: while another copy holds the file's lock (here beyond the
// bound), the own file stays and the user is told why; once it is gone, the file is taken back.
TEST_F(AppCommands, TakingBackWaitsForTheOwnFilesLock)
{
    const struct {
        const char* file;
        void (CQuorvi3App::*command)();
        UINT failed;
        const char* what;
    } cases[] = {
        {"QUORVI.PFD", &CQuorvi3App::OnLoadCardRecords, 42219, "名刺データ"},
        {"USER.VLI", &CQuorvi3App::OnLoadUserSheets, 42224, "ユーザーシート"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromLatin1(c.file);
        const QString backup = Folder(QStringLiteral("backup-") + name);
        WriteFile(backup + QLatin1Char('/') + name, "taken back");
        WriteFile(Own(name), "own");
        LockHolder other(Own(name));
        ASSERT_TRUE(other.Holds());
        {
            const ScopedLockBound bound(0);
            CMessageBoxScript::Clear();
            CMessageBoxScript::Push(IDYES); // over the own file
            app.folders = {backup};
            (app.*c.command)();
        }
        EXPECT_EQ(LastText(),
                  ResString(c.failed) + QLatin1Char('\n') + QDir::toNativeSeparators(Own(name)) +
                      QStringLiteral("\nほかのウィンドウが%1を保存しているため、保存で"
                                     "きませんでした。しばらくしてから、もう一度操作"
                                     "してください。")
                          .arg(QString::fromUtf8(c.what)));
        EXPECT_EQ(ReadFile(Own(name)), QByteArray("own"));

        other.Release();
        CMessageBoxScript::Push(IDYES);
        app.folders = {backup};
        (app.*c.command)();
        EXPECT_EQ(ReadFile(Own(name)), QByteArray("taken back"));
    }
}

TEST_F(AppCommands, PrepareDesignFolders)
{
    QString land, port;
    const QString base = Folder(QStringLiteral("base"));
    EXPECT_EQ(CQuorvi3App::PrepareDesignFolders(base, land, port), 1);
    EXPECT_EQ(land, base + QStringLiteral("/TempUser/") + kLand);
    EXPECT_EQ(port, base + QStringLiteral("/TempUser/") + kPort);
    EXPECT_TRUE(QFileInfo(port).isDir());

    // TempUser is a file: nothing can be prepared.
    const QString blocked = Folder(QStringLiteral("blocked"));
    WriteFile(blocked + QStringLiteral("/TempUser"), "x");
    EXPECT_EQ(CQuorvi3App::PrepareDesignFolders(blocked, land, port), 0);
    // One orientation blocked by a file: only the other is returned.
    const QString half = Folder(QStringLiteral("half"));
    WriteFile(half + QStringLiteral("/TempUser/") + kLand, "x");
    EXPECT_EQ(CQuorvi3App::PrepareDesignFolders(half, land, port), 1);
    EXPECT_TRUE(land.isEmpty());
    EXPECT_FALSE(port.isEmpty());
}

TEST_F(AppCommands, ImportUserDesignsOnlyFromTheFoldersThatHoldThem)
{
    const QString backup = Folder(QStringLiteral("backup"));
    app.folders = {backup};
    app.OnLoadUserDesigns();
    EXPECT_EQ(LastId(), 42229u);

    WriteFile(backup + QStringLiteral("/TempUser/") + kPort + QStringLiteral("/a.DSF"), "A");
    WriteFile(backup + QStringLiteral("/TempUser/") + kPort + QStringLiteral("/b.dsf"), "B");
    WriteFile(backup + QStringLiteral("/TempUser/") + kPort + QStringLiteral("/note.txt"), "");
    EXPECT_FALSE(app.CanSaveUserDesigns());
    app.folders = {backup};
    app.OnLoadUserDesigns();
    const QString own = CQuorvi3App::DataFolder() + QStringLiteral("/TempUser/");
    EXPECT_EQ(ReadFile(own + kPort + QStringLiteral("/a.DSF")), QByteArray("A"));
    EXPECT_EQ(ReadFile(own + kPort + QStringLiteral("/b.dsf")), QByteArray("B"));
    EXPECT_FALSE(QFileInfo::exists(own + kPort + QStringLiteral("/note.txt")));
    EXPECT_TRUE(QDir(own + kLand).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(app.CanSaveUserDesigns());
}

TEST_F(AppCommands, OverwriteForAllSkipsEveryFurtherFileInBothOrientations)
{
    const QString own = CQuorvi3App::DataFolder() + QStringLiteral("/TempUser/");
    for (const QString& o : {kLand, kPort})
        for (const char* n : {"a.DSF", "b.DSF"})
            WriteFile(own + o + QLatin1Char('/') + QLatin1String(n), "mine");
    const QString target = Folder(QStringLiteral("backup"));
    for (const QString& o : {kLand, kPort})
        for (const char* n : {"a.DSF", "b.DSF"})
            WriteFile(target + QStringLiteral("/TempUser/") + o + QLatin1Char('/') +
                          QLatin1String(n),
                      "theirs");
    int asked = 0;
    app.modalAnswers = {[&](QDialog& d) {
        auto* dlg = dynamic_cast<COverwriteDialog*>(&d);
        EXPECT_NE(dlg, nullptr);
        ++asked;
        EXPECT_EQ(dlg->m_strLabel, QStringLiteral("保存"));
        dlg->m_bForAll = 1;
        dlg->m_nAnswer = 1; // skip
        return int(QDialog::Accepted);
    }};
    app.folders = {target};
    app.OnSaveUserDesigns();
    EXPECT_EQ(asked, 1);
    for (const QString& o : {kLand, kPort})
        for (const char* n : {"a.DSF", "b.DSF"})
            EXPECT_EQ(ReadFile(target + QStringLiteral("/TempUser/") + o + QLatin1Char('/') +
                               QLatin1String(n)),
                      QByteArray("theirs"));

    // Overwrite for all: every file copied, asked once.
    asked = 0;
    app.modalAnswers = {[&](QDialog& d) {
        auto* dlg = dynamic_cast<COverwriteDialog*>(&d);
        ++asked;
        dlg->m_bForAll = 1;
        dlg->m_nAnswer = 0;
        return int(QDialog::Accepted);
    }};
    app.folders = {target};
    app.OnSaveUserDesigns();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile(target + QStringLiteral("/TempUser/") + kPort + QStringLiteral("/b.DSF")),
              QByteArray("mine"));
}

TEST_F(AppCommands, CopyUserDesignsAnswersPerFileAndReportsFailures)
{
    const QString source = Folder(QStringLiteral("src"));
    const QString target = Folder(QStringLiteral("dst"));
    for (const char* n : {"a.DSF", "b.DSF"}) {
        WriteFile(source + QLatin1Char('/') + QLatin1String(n), n);
        WriteFile(target + QLatin1Char('/') + QLatin1String(n), "old");
    }
    // One file skipped by its answer (not for all), the other by closing the question.
    app.modalAnswers = {[](QDialog& d) {
                            auto& dlg = dynamic_cast<COverwriteDialog&>(d);
                            EXPECT_EQ(dlg.m_strLabel, QStringLiteral("取り込み"));
                            dlg.m_nAnswer = 1;
                            return int(QDialog::Accepted);
                        },
                        [](QDialog&) { return int(QDialog::Rejected); }};
    int choice = 0;
    EXPECT_EQ(app.CopyUserDesigns(1, source, target, choice), 1);
    EXPECT_TRUE(app.modalAnswers.empty());
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(ReadFile(target + QStringLiteral("/a.DSF")), QByteArray("old"));
    EXPECT_EQ(ReadFile(target + QStringLiteral("/b.DSF")), QByteArray("old"));
    // With the choice "overwrite all" nobody is asked.
    choice = 1;
    EXPECT_EQ(app.CopyUserDesigns(0, source, target, choice), 1);
    EXPECT_EQ(ReadFile(target + QStringLiteral("/a.DSF")), QByteArray("a.DSF"));

    // A copy that fails is reported and remembered; the other files are still copied.
    const QString blocked = Folder(QStringLiteral("blocked"));
    QDir().mkpath(blocked + QStringLiteral("/c.DSF")); // a folder cannot be replaced by a file
    WriteFile(source + QStringLiteral("/c.DSF"), "c");
    choice = 1;
    EXPECT_EQ(app.CopyUserDesigns(1, source, blocked, choice), 0);
    EXPECT_EQ(LastText(), QStringLiteral("デザインc.DSFの取り込みに失敗しました。"));
    EXPECT_EQ(ReadFile(blocked + QStringLiteral("/a.DSF")), QByteArray("a.DSF"));
}

TEST_F(AppCommands, VersionBoxWebPagesScannerAndUserSheetEditor)
{
    QString paperLine = QStringLiteral("unset");
    auto about = [&](QDialog& d) {
        auto* dlg = dynamic_cast<CAboutDlg*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (dlg) {
            paperLine = dlg->PaperLine();
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("カルセトニア３のバージョン情報"));
            EXPECT_EQ(dlg->VersionText(), QStringLiteral("カルセトニア Ver.3.07"));
        }
        return int(QDialog::Accepted);
    };
    app.modalAnswers = {about};
    EXPECT_TRUE(app.OnCmdMsg(ID_APP_ABOUT));
    EXPECT_EQ(paperLine, QString());

    app.EnsureMainFrame();
    app.GetDocument()->GetPaper().m_strCompanyName = cp932::FromUtf8("ヒサゴ");
    app.GetDocument()->GetPaper().m_strProductName = cp932::FromUtf8("BM101S～104S");
    app.modalAnswers = {about};
    app.OnAppAbout();
    EXPECT_EQ(paperLine, QStringLiteral("用紙名 : ヒサゴ BM101S～104S"));

    app.OnMakerWebPage();
    app.OnDealerWebPage();
    EXPECT_EQ(app.openedUrls, QStringList({ResString(42206), ResString(42205)}));
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    app.urlOpens = false;
    app.OnMakerWebPage();
    EXPECT_EQ(LastId(), 42207u);

    app.SelectTwainSource();
    EXPECT_EQ(LastId(), 42165u);

    CCmdUI ui(ID_USER_SHEET);
    EXPECT_TRUE(app.OnUpdateCmdUI(&ui));
    EXPECT_TRUE(ui.m_bEnabled);
    CCmdUI other(ID_ZOOM_IN);
    EXPECT_FALSE(app.OnUpdateCmdUI(&other));
    EXPECT_FALSE(app.OnCmdMsg(ID_ZOOM_IN));
}

TEST(AppWindows, SplashWaitsAndTheWaitDialogShowsItsText)
{
    CSplashWnd splash;
    EXPECT_EQ(splash.size(), splash.Picture().size() + QSize(2, 2));
    EXPECT_FALSE(splash.Picture().isNull());
    QElapsedTimer timer;
    timer.start();
    CSplashWnd::ShowSplash(60);
    EXPECT_GE(timer.elapsed(), 60);
    // It ends: a wait that never did, or one counted in seconds, would not (a busy machine
    // only adds moments).
    EXPECT_LT(timer.elapsed(), 20000);

    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    auto* wait = new CWaitDialog(&parent);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_FALSE(wait->isModal());
    wait->m_strText = QStringLiteral("用紙情報を読込み中です.");
    wait->UpdateData();
    EXPECT_EQ(wait->ShownText(), QStringLiteral("用紙情報を読込み中です."));
    delete wait;
}
