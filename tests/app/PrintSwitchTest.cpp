// The print switches of the command line: a card printed into a PDF file without a window, and
// the failures that leave no file behind and end with a message and a non-zero exit code (a
// card with nobody to print among them, as the print button refuses it); the persons chosen in
// the window are the ones printed, also after the card is opened again.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "CardRecordSupport.h"
#include "MenuClicks.h"
#include "PdfPrintSupport.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "UserClick.h"
#include "carddata/CCardPersonDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "print/CPrintSetupDlg.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "sheets/CViewPrint.h"
#include "sheets/CViewSelectPerson.h"
#include "tests/FileModesObeyed.h"
#include "tests/FileNodes.h"
#include "tests/FullFileSystem.h"
#include "tests/NamedPipeWatch.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

using namespace sheettest;

namespace {

// A card of three labels with a figure each, as the document saves it.
void MakePrintableCard(const QString& path)
{
    ASSERT_TRUE(SaveFigureCard(path, 3)) << path.toStdString();
}

// A card that merges card records: one label a sheet, one person a label, each label showing
// its person's name over a figure.
void MakeCardOfPersons(const QString& path)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 1000, 600, {Block(1, 1, 600, 300, 20, 100, 20)});
    CTxPage* page = doc.GetFrontPages()[0];
    Figure(page, CTxFigParts::kRect, DRect{-280, -130, 280, 130}, RGB(200, 220, 255), kBlack);
    auto* name = new CTxFrameParts(DRect{-250, -80, 250, 80});
    name->m_nGroup = 1;
    name->m_nField = 0;
    page->AddParts(name);
    doc.SetPrintSettings(
        CPrintSettings(doc.GetPrintSettings()).SetUseCardData(1).SetPersonPerLabel(1));
    ASSERT_TRUE(doc.OnSaveDocument(path)) << path.toStdString();
}

// The card records of the user, saved: one a name, every print flag as given.
void SavePersons(const std::vector<const char*>& names, const std::vector<int>& marked = {})
{
    CPersonDataList store;
    for (const char* name : names) {
        auto* record = new CPersonRecord;
        record->names[0][0] = cp932::FromUtf8(name);
        store.Add(record);
    }
    for (int i : marked)
        store.SetSelected(i, TRUE);
    ASSERT_TRUE(store.Save(Boxes()));
}

// The rows of the person chooser that show the tick.
std::vector<int> TickedRows(CCardPersonDialog& chooser)
{
    auto* table = qobject_cast<QTableWidget*>(chooser.Control(CCardPersonDialog::IDC_LIST));
    std::vector<int> rows;
    for (int r = 0; table && r < table->rowCount(); ++r)
        if (table->item(r, 0) && table->item(r, 0)->text() == QStringLiteral("  ◎"))
            rows.push_back(r);
    return rows;
}

// A click on a row of the person chooser, as the user makes it.
void ClickPersonRow(CCardPersonDialog& chooser, int row)
{
    auto* table = qobject_cast<QTableWidget*>(chooser.Control(CCardPersonDialog::IDC_LIST));
    ASSERT_NE(table, nullptr);
    table->scrollToItem(table->item(row, 1));
    UserClick(table->viewport(), table->visualItemRect(table->item(row, 1)).center());
}

struct Outcome {
    int started = 0;
    int exitCode = 0;
    std::string err;
    bool window = false;
};

Outcome RunSwitches(const QStringList& args)
{
    ScriptedApp app;
    Outcome out;
    testing::internal::CaptureStderr();
    out.started = app.InitInstance(args);
    out.err = testing::internal::GetCapturedStderr();
    out.exitCode = app.GetExitCode();
    out.window = app.GetMainFrame() != nullptr;
    app.ExitInstance();
    return out;
}

// The shown window's print panel, its print button pressed: the messages the button shows.
std::vector<QString> PressPrintButton(ScriptedApp& app)
{
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(1024, 700);
    QCoreApplication::processEvents();
    CMessageBoxScript::Clear();
    frame->OnCommand(ID_PANEL_PRINT);
    auto* panel = dynamic_cast<CViewPrint*>(frame->GetPanelView());
    if (!panel)
        return {QStringLiteral("no print panel")};
    UserClick(panel->findChild<QPushButton*>(QStringLiteral("printButton")));
    std::vector<QString> shown;
    for (const auto& box : CMessageBoxScript::History())
        shown.push_back(box.text);
    return shown;
}

// The files of a folder (hidden ones too).
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(PrintSwitch, PrintsEverySheetIntoThePdfAndEnds)
{
    ScopedTestFolders folders;
    const QString card = folders.Path(QStringLiteral("card.3zk"));
    MakePrintableCard(card);
    QDir().mkpath(folders.Path(QStringLiteral("out")));
    const QString pdf = folders.Path(QStringLiteral("out/cards.PDF"));
    // An older file of that name is replaced.
    WriteFile(pdf, "old");
    for (const QStringList& args : {QStringList{QStringLiteral("/pt"), card, pdf},
                                    QStringList{QStringLiteral("--print-to"), card, pdf}}) {
        SCOPED_TRACE(args.first().toStdString());
        QFile::remove(pdf);
        const Outcome out = RunSwitches(args);
        EXPECT_EQ(out.started, 0);
        EXPECT_EQ(out.exitCode, 0) << out.err;
        EXPECT_FALSE(out.window);
        EXPECT_EQ(PdfPages(pdf), 1);
        EXPECT_EQ(FilesIn(folders.Path(QStringLiteral("out"))), QStringList{"cards.PDF"});
        EXPECT_TRUE(CMessageBoxScript::History().empty());
    }
}

TEST(PrintSwitch, PrintRemovesWhatKilledJobsLeft)
{
    // A job killed while printing leaves its private file beside the target and its run files
    // in the temporary folder; the next print removes them, and nothing of a running process,
    // nor a file of the same look without the program's mark.
    ScopedTestFolders folders;
    QTemporaryDir temp;
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString card = folders.Path(QStringLiteral("card.3zk"));
    MakePrintableCard(card);
    const QString out = folders.Path(QStringLiteral("out"));
    QDir().mkpath(out);
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const QString stalePart = QStringLiteral(".cards.pdf.quorvi3-%1-abcdef.part").arg(gone);
    const QString otherPart = QStringLiteral(".older.pdf.quorvi3-%1-ghijkl.part").arg(gone);
    const QString livePart = QStringLiteral(".cards.pdf.quorvi3-%1-abcdef.part").arg(::getpid());
    const QString unmarked = QStringLiteral(".cards.pdf.%1-abcdef.part").arg(gone);
    for (const QString& name : {stalePart, otherPart, livePart, unmarked})
        WriteFile(QDir(out).filePath(name), "%PDF-1.4\n");
    const QDir tmp(temp.path());
    const QString staleRuns = QStringLiteral("カルセトニア３-%1-abcdef").arg(gone);
    const QString liveRuns = QStringLiteral("カルセトニア３-%1-abcdef").arg(::getpid());
    for (const QString& name : {staleRuns, liveRuns}) {
        tmp.mkdir(name);
        WriteFile(tmp.filePath(name + QStringLiteral("/run0.pdf")), "%PDF-1.4\n");
    }
    // Someone put a file of their own into a killed job's folder: it stays, with its folder,
    // and only the job's run files go.
    const QString sharedRuns = QStringLiteral("カルセトニア３-%1-ghijkl").arg(gone);
    tmp.mkdir(sharedRuns);
    for (const char* name : {"run0.pdf", "run0.pictures", "job.pdf.Ab12Cd", "notes.txt"})
        WriteFile(tmp.filePath(sharedRuns + QLatin1Char('/') + QLatin1String(name)), "x");

    const Outcome done =
        RunSwitches({QStringLiteral("/pt"), card, QDir(out).filePath(QStringLiteral("cards.pdf"))});
    if (tmpBefore.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpBefore);
    EXPECT_EQ(done.exitCode, 0) << done.err;
    QStringList left = FilesIn(out);
    left.sort();
    QStringList expected{livePart, unmarked, QStringLiteral("cards.pdf")};
    expected.sort();
    EXPECT_EQ(left, expected);
    QStringList runFolders = tmp.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    runFolders.sort();
    QStringList kept{liveRuns, sharedRuns};
    kept.sort();
    EXPECT_EQ(runFolders, kept);
    EXPECT_EQ(FilesIn(tmp.filePath(sharedRuns)), QStringList{QStringLiteral("notes.txt")});
}

TEST(PrintSwitch, FailuresLeaveNoFileAndSayWhy)
{
    ScopedTestFolders folders;
    const QString card = folders.Path(QStringLiteral("card.3zk"));
    MakePrintableCard(card);
    const QString damaged = folders.Path(QStringLiteral("damaged.3zk"));
    WriteFile(damaged, "not a card at all");
    QDir().mkpath(folders.Path(QStringLiteral("out")));
    const QString pdf = folders.Path(QStringLiteral("out/cards.pdf"));
    WriteFile(pdf, "kept");

    struct Case {
        const char* name;
        QStringList args;
        int code;
        const char* says;
        const char* why = ""; // the message the window shows
    };
    const Case cases[] = {
        {"missing document",
         {QStringLiteral("/pt"), folders.Path(QStringLiteral("none.3zk")), pdf},
         CQuorvi3App::kExitPrintDocument,
         "none.3zk"},
        {"damaged document",
         {QStringLiteral("/pt"), damaged, pdf},
         CQuorvi3App::kExitPrintDocument,
         "damaged.3zk",
         "このファイルはカルセトニアの名刺ファイルではありません。"},
        {"folder that does not exist",
         {QStringLiteral("/pt"), card, folders.Path(QStringLiteral("no/such/dir/x.pdf"))},
         CQuorvi3App::kExitPrintTarget,
         "x.pdf"},
        {"target is a folder",
         {QStringLiteral("/pt"), card, folders.Path(QStringLiteral("out.pdf"))},
         CQuorvi3App::kExitPrintTarget,
         "out.pdf"},
        {"switch without its document",
         {QStringLiteral("/pt")},
         CQuorvi3App::kExitPrintDocument,
         "印刷する文書が指定されていません"},
        {"printer that does not exist",
         {QStringLiteral("/pt"), card, QStringLiteral("No Such Printer 31")},
         CQuorvi3App::kExitPrintTarget,
         "No Such Printer 31"},
    };
    QDir().mkpath(folders.Path(QStringLiteral("out.pdf")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = RunSwitches(c.args);
        EXPECT_EQ(out.started, 0);
        EXPECT_EQ(out.exitCode, c.code);
        EXPECT_NE(out.err.find(c.says), std::string::npos) << out.err;
        EXPECT_NE(out.err.find(c.why), std::string::npos) << out.err;
        EXPECT_FALSE(out.window);
        // Nothing written: the old file stays as it was, no partial file beside it.
        QFile kept(pdf);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("kept"));
        EXPECT_EQ(FilesIn(folders.Path(QStringLiteral("out"))), QStringList{"cards.pdf"});
    }

    // A folder that cannot be written to (by root neither).
    const QString locked = folders.Path(QStringLiteral("locked"));
    QDir().mkpath(locked);
    bool modesEnforced = true;
    {
        const ScopedFileModesObeyed modes;
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(QDir(locked).filePath(QStringLiteral("probe")));
        modesEnforced = !probe.open(QIODevice::WriteOnly);
        if (modesEnforced) {
            const Outcome out = RunSwitches(
                {QStringLiteral("/pt"), card, QDir(locked).filePath(QStringLiteral("x.pdf"))});
            EXPECT_EQ(out.exitCode, CQuorvi3App::kExitPrintTarget);
            EXPECT_NE(out.err.find("x.pdf"), std::string::npos) << out.err;
            EXPECT_TRUE(FilesIn(locked).isEmpty());
        } else {
            probe.remove();
        }
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!modesEnforced)
        GTEST_SKIP() << "a folder that cannot be written to: file modes are not enforced here; "
                        "the other cases passed";
}

// A temporary folder that is full, printing with bitmaps and directly: the print names the
// folder and its problem on the error stream and ends with an error; the target stays as it was.
TEST(PrintSwitch, AFullTemporaryFolderIsNamed)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "on one core a job writes nothing into the temporary folder";
    ScopedFullFileSystem disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString temp = disk.Path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_TRUE(disk.Fill());
    ProgramTestFolders folders;
    const QString card = folders.Path(QStringLiteral("card.3zk"));
    MakePrintableCard(card);
    const QString pdf = folders.Path(QStringLiteral("cards.pdf"));
    for (const int direct : {0, 1}) {
        SCOPED_TRACE(direct ? "direct" : "bitmaps");
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PrintDirect"), direct);
        WriteFile(pdf, "kept");
        QProcessEnvironment env = folders.Environment();
        env.insert(QStringLiteral("TMPDIR"), temp);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUORVI3_PROGRAM), {QStringLiteral("/pt"), card, pdf});
        const ProgramRun run = WaitForProgram(program);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, CQuorvi3App::kExitPrintFailed) << run.err;
        EXPECT_NE(run.err.find(QDir::toNativeSeparators(temp).toStdString()), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("ディスクの空きが足りません"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(pdf), QByteArray("kept"));
    }
}

// The persons a user chose in the person panel survive saving, quitting and opening the card
// again, and the command line prints exactly those.
TEST(PrintSwitch, PersonsChosenInThePanelAreThoseReopenedAndPrinted)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const QString card = folders.Path(QStringLiteral("persons.3zk"));
    int windowPages = 0;
    {
        ScriptedApp app;
        for (const char* name : {"A", "B", "C"}) {
            auto* record = new CPersonRecord;
            record->names[0][0] = name;
            app.m_persons.Add(record);
        }
        app.m_persons.SetCurrent(1); // the person of the last one-person card, not chosen
        app.m_persons.SetSelected(1, FALSE);
        ASSERT_TRUE(app.m_persons.Save(Boxes()));
        app.EnsureMainFrame();
        CQuorvi3Doc* doc = app.GetDocument();
        // One label a sheet, one person a label.
        SetFixedPaper(*doc, 1000, 600, {Block(1, 1, 300, 300, 20, 100, 20)});
        Figure(doc->GetFrontPages()[0], CTxFigParts::kRect, DRect{-100, -100, 100, 100},
               RGB(0, 0, 255), kBlack);
        doc->SetPrintSettings(
            CPrintSettings(doc->GetPrintSettings()).SetUseCardData(1).SetPersonPerLabel(1));
        CMainFrame* frame = app.GetMainFrame();
        frame->resize(1024, 700);
        frame->show();
        frame->GetCanvasView()->OnInitialUpdate();
        frame->OnCommand(ID_PANEL_SELECT_PERSON);
        auto* persons = dynamic_cast<CViewSelectPerson*>(frame->GetPanelView());
        ASSERT_NE(persons, nullptr);
        auto* list = persons->findChild<QTableWidget*>(QStringLiteral("persons"));
        ASSERT_NE(list, nullptr);
        for (int row : {0, 2})
            UserClick(list->viewport(), list->visualItemRect(list->item(row, 0)).center());
        windowPages = frame->GetCanvasView()->GetPageCount();
        ASSERT_TRUE(doc->OnSaveDocument(card));
        app.ExitInstance();
    }
    EXPECT_EQ(windowPages, 2);

    // Opened again: the chooser offers several persons, with the choice kept in the records.
    {
        ScriptedApp app;
        app.m_persons.Load(Boxes());
        EXPECT_TRUE(app.m_persons.IsSelected(0));
        EXPECT_FALSE(app.m_persons.IsSelected(1));
        EXPECT_TRUE(app.m_persons.IsSelected(2));
        int multi = -1;
        app.modalAnswers.push_back([&](QDialog& d) {
            multi = dynamic_cast<CCardPersonDialog&>(d).m_multiPerson;
            return int(QDialog::Rejected);
        });
        ASSERT_EQ(app.OpenDocumentFile(card), 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(multi, 1);
        EXPECT_EQ(app.GetMainFrame()->GetCanvasView()->GetPageCount(), windowPages);
        app.ExitInstance();
    }

    // The command line prints the same sheets.
    const QString pdf = folders.Path(QStringLiteral("persons.pdf"));
    const Outcome out = RunSwitches({QStringLiteral("/pt"), card, pdf});
    EXPECT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(PdfPages(pdf), windowPages);
}

// With nobody to print, the command line refuses the card as the print button does: the
// button's message on the error stream, a non-zero exit and no file written.
TEST(PrintSwitch, CardWithNobodyToPrintIsRefused)
{
    ProgramTestFolders folders;
    RegisterStorableClasses();
    const QString card = folders.Path(QStringLiteral("persons.3zk"));
    MakeCardOfPersons(card);
    QDir().mkpath(folders.Path(QStringLiteral("out")));
    const QString pdf = folders.Path(QStringLiteral("out/persons.pdf"));

    struct Case {
        const char* name;
        std::vector<const char*> persons;
        std::vector<int> marked;
        int code;
        UINT message; // 0: printed
    };
    const Case cases[] = {
        {"nobody marked", {"山田", "佐藤"}, {}, CQuorvi3App::kExitPrintNobody, 42252},
        {"no card records", {}, {}, CQuorvi3App::kExitPrintNobody, 42253},
        {"one marked", {"山田", "佐藤"}, {1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavePersons(c.persons, c.marked);
        WriteFile(pdf, "kept");
        const ProgramRun run = RunProgram(folders, {QStringLiteral("/pt"), card, pdf});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        EXPECT_EQ(FilesIn(folders.Path(QStringLiteral("out"))), QStringList{"persons.pdf"});
        if (c.message) {
            EXPECT_NE(run.err.find(ResString(c.message).toStdString()), std::string::npos)
                << run.err;
            EXPECT_EQ(ReadFile(pdf), QByteArray("kept"));
        } else {
            EXPECT_EQ(PdfPages(pdf), 1) << run.err;
        }
    }
}

// A card-record file that cannot be read is named as the cause where nobody can be printed, by
// the command line and by the window's print button, rather than "nobody to print"; the file
// stays as it was.
TEST(PrintSwitch, AnUnreadableCardRecordFileIsNamedAndKept)
{
    ProgramTestFolders folders;
    RegisterStorableClasses();
    const QString card = folders.Path(QStringLiteral("persons.3zk"));
    MakeCardOfPersons(card);
    SavePersons({"山田", "佐藤"}, {0});
    const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
    QByteArray damaged = ReadFile(store);
    ASSERT_GT(damaged.size(), 40);
    damaged.chop(7);
    WriteFile(store, damaged);
    const QString named = QDir::toNativeSeparators(QFileInfo(store).absoluteFilePath());
    const auto says = [](const std::string& text, UINT id) {
        return text.find(ResString(id).toStdString()) != std::string::npos;
    };

    QDir().mkpath(folders.Path(QStringLiteral("out")));
    const QString pdf = folders.Path(QStringLiteral("out/persons.pdf"));
    WriteFile(pdf, "kept");
    const ProgramRun run = RunProgram(folders, {QStringLiteral("/pt"), card, pdf});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, CQuorvi3App::kExitPrintNobody) << run.err;
    EXPECT_NE(run.err.find(named.toStdString()), std::string::npos) << run.err;
    EXPECT_FALSE(says(run.err, 42252) || says(run.err, 42253)) << run.err;
    EXPECT_EQ(ReadFile(pdf), QByteArray("kept"));
    EXPECT_EQ(ReadFile(store), damaged);

    // The window: the start names it, and so does the print button.
    {
        ScriptedApp app;
        ASSERT_EQ(app.InitInstance({card}), 1);
        ASSERT_FALSE(CMessageBoxScript::History().empty());
        EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(named))
            << CMessageBoxScript::History()[0].text.toStdString();
        const std::vector<QString> button = PressPrintButton(app);
        ASSERT_EQ(button.size(), 1u);
        const QString shown = button[0];
        EXPECT_TRUE(shown.contains(named)) << shown.toStdString();
        EXPECT_FALSE(says(shown.toStdString(), 42252) || says(shown.toStdString(), 42253));
        app.GetMainFrame()->close();
        app.ExitInstance();
    }
    EXPECT_EQ(ReadFile(store), damaged);
}

// A card-record file that is no regular file (a named pipe, a folder, a link to a device, links
// that lead in a circle) holds nobody and is never opened: the command line and the print
// button name it as a file that could not be read, in place of telling the user to make card
// data first; the print ends, and the file stays as it was, also when the card data are then
// saved in the window.
TEST(PrintSwitch, ACardRecordFileThatIsNoRegularFileIsNamedAndKept)
{
    enum Kind { kPipe, kFolder, kDevice, kLoop };
    struct Case {
        const char* name;
        Kind kind;
        int links = 0; // of a circle, beside the store's own
    };
    bool devices = true; // device nodes cannot be made everywhere: that case is skipped
    for (const Case& c :
         {Case{"named pipe", kPipe}, Case{"folder", kFolder}, Case{"link to a device", kDevice},
          Case{"link to itself", kLoop, 0}, Case{"circle of two links", kLoop, 1},
          Case{"circle of three links", kLoop, 2}}) {
        SCOPED_TRACE(c.name);
        ProgramTestFolders folders;
        RegisterStorableClasses();
        const QString card = folders.Path(QStringLiteral("persons.3zk"));
        MakeCardOfPersons(card);
        const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
        std::optional<NamedPipeWatch> pipe; // counts every opening of the pipe
        switch (c.kind) {
        case kPipe:
            pipe.emplace(store);
            ASSERT_TRUE(pipe->Made());
            break;
        case kFolder: ASSERT_TRUE(QDir().mkdir(store)); break;
        case kDevice: {
            const QString null = folders.Path(QStringLiteral("null"));
            if (!MakeNullDevice(null)) {
                devices = false;
                continue;
            }
            ASSERT_TRUE(MakeLink(null, store));
            break;
        }
        case kLoop:
            ASSERT_FALSE(MakeLinkCircle(store, folders.Path(QString()), c.links).isEmpty());
            break;
        }
        const FileNode kept = LookAtNode(store);
        const QString named = QDir::toNativeSeparators(QFileInfo(store).absoluteFilePath());
        const QString cause = c.kind == kLoop ? LinkCircleText() : NotRegularFileText();
        const auto namesIt = [&named, &cause](const QString& text) {
            return text.contains(named) && text.contains(cause) &&
                !text.contains(ResString(42252)) && !text.contains(ResString(42253));
        };

        const QString pdf = folders.Path(QStringLiteral("persons.pdf"));
        WriteFile(pdf, "kept");
        // A reader held by the pipe would never end: the run's time limit tells.
        const ProgramRun run = RunProgram(folders, {QStringLiteral("/pt"), card, pdf});
        ASSERT_TRUE(run.finished) << "the print did not end";
        EXPECT_EQ(run.exitCode, CQuorvi3App::kExitPrintNobody) << run.err;
        EXPECT_TRUE(namesIt(QString::fromStdString(run.err))) << run.err;
        EXPECT_EQ(ReadFile(pdf), QByteArray("kept"));
        EXPECT_EQ(LookAtNode(store), kept) << LookAtNode(store).Describe();

        // The window: the start names it, and so does the print button; card data made and
        // saved then are not saved over it.
        {
            ScriptedApp app;
            ASSERT_EQ(app.InitInstance({card}), 1);
            ASSERT_FALSE(CMessageBoxScript::History().empty());
            EXPECT_TRUE(namesIt(CMessageBoxScript::History()[0].text))
                << CMessageBoxScript::History()[0].text.toStdString();
            const std::vector<QString> button = PressPrintButton(app);
            ASSERT_EQ(button.size(), 1u);
            EXPECT_TRUE(namesIt(button[0])) << button[0].toStdString();

            CMessageBoxScript::Clear();
            app.modalAnswers.push_back([](QDialog& dlg) {
                auto* editor = dynamic_cast<CPersonDataDialog*>(&dlg);
                if (!editor)
                    return int(QDialog::Rejected);
                auto* record = new CPersonRecord;
                record->names[0][0] = cp932::FromUtf8("山田");
                editor->m_list.Add(record);
                return int(QDialog::Accepted);
            });
            CMainFrame* frame = app.GetMainFrame();
            frame->OnCommand(ID_CARD_RECORDS);
            EXPECT_TRUE(app.modalAnswers.empty());
            // Named before the editor opens, and again when its records are refused.
            const QString unreadable =
                QStringLiteral("カードデータのファイル %1 を読み込めませんでした。\n").arg(named) +
                cause;
            EXPECT_EQ(ShownTexts(),
                      QStringList({unreadable, ResString(42251) + QLatin1Char('\n') + unreadable}));
            EXPECT_EQ(LookAtNode(store), kept) << LookAtNode(store).Describe();
            frame->close();
            app.ExitInstance();
        }
        EXPECT_EQ(LookAtNode(store), kept) << LookAtNode(store).Describe();
        if (pipe) {
            EXPECT_EQ(pipe->Openings(), 0);
        }
    }
    if (!devices)
        GTEST_SKIP() << "device nodes cannot be made here; the other cases passed";
}

// Over a card-record file that cannot be read, the person typed meanwhile (its save refused) is
// ticked in 作成 > 印刷するデータを指定 as ever; that the marks cannot be saved is said once while
// the panel is shown, not at every tick, and nothing is written over the file.
TEST(PersonPanel, ARefusedSaveOfTheMarksIsSaidOnce)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const QString card = folders.Path(QStringLiteral("persons.3zk"));
    MakeCardOfPersons(card);
    const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    ASSERT_TRUE(MakeLink(store, store));
    const FileNode kept = LookAtNode(store);
    const QString refused = ResString(42251) +
        QStringLiteral("\nカードデータのファイル %1 を読み込めませんでした。\n").arg(store) +
        LinkCircleText();

    ScriptedApp app;
    ASSERT_EQ(app.InitInstance({card}), 1);
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(1024, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    app.modalAnswers.push_back(TypePersonAndOk);
    ASSERT_TRUE(ChooseMenuItem(frame, QStringLiteral("作成"), QStringLiteral("名刺データ(&M)...")));
    ASSERT_EQ(app.m_persons.GetCount(), 1);

    CMessageBoxScript::Clear();
    ASSERT_TRUE(
        ChooseMenuItem(frame, QStringLiteral("作成"), QStringLiteral("印刷するデータを指定")));
    auto* panel = dynamic_cast<CViewSelectPerson*>(frame->GetPanelView());
    ASSERT_NE(panel, nullptr);
    auto* list = panel->findChild<QTableWidget*>(QStringLiteral("persons"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1);
    for (int tick = 0; tick < 2; ++tick)
        UserClick(list->viewport(), list->visualItemRect(list->item(0, 0)).center());
    UserClick(panel->findChild<QPushButton*>(QStringLiteral("selectAll")));
    EXPECT_EQ(ShownTexts(), QStringList{refused});
    EXPECT_TRUE(app.m_persons.IsSelected(0));
    app.GetDocument()->SetModifiedFlag(FALSE);
    frame->close();
    app.ExitInstance();
    EXPECT_EQ(LookAtNode(store), kept);
}

// What a print writes on its way, the paper-list caches of the user's folder, the palette and
// the settings, may be named pipes, devices or links to them, or links that lead nowhere: the
// print ends as usual and writes through none of them, and every one stays as it was.
TEST(PrintSwitch, CachesAndSettingsThatAreNoRegularFilesAreKept)
{
    ProgramTestFolders folders;
    // This process keeps its settings apart: the started program's are under test.
    CProfile::SetFileName(folders.Path(QStringLiteral("own.ini")));
    const QString card = folders.Path(QStringLiteral("card.3zk"));
    MakePrintableCard(card);
    const QString nodes = folders.Path(QStringLiteral("nodes"));
    QDir().mkpath(nodes);
    QDir().mkpath(folders.Path(QStringLiteral("config/TOVAN SYSTEMS")));
    QStringList written;
    for (const char* name : {"PHOTOPAP.DAT", "ROLLPAP.DAT", "MEDIADATA.DAT", "Quorvi3.Pal"})
        written << CProgramFolder::UserFilePath(QString::fromLatin1(name));
    written << folders.Path(QStringLiteral("config/TOVAN SYSTEMS/カルセトニア３.ini"));

    using Make = std::function<bool(const QString& node, const QString& path)>;
    struct Case {
        const char* name;
        Make make;
        bool device = false;
    };
    const Case cases[] = {
        {"named pipe", [](const QString&, const QString& path) { return MakeNamedPipe(path); }},
        {"link to a named pipe",
         [](const QString& node, const QString& path) {
             return MakeNamedPipe(node) && MakeLink(node, path);
         }},
        {"link to a device",
         [](const QString& node, const QString& path) {
             return MakeNullDevice(node) && MakeLink(node, path);
         },
         true},
        {"link leading nowhere",
         [](const QString& node, const QString& path) { return MakeLink(node, path); }},
    };
    bool devices = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<QString, FileNode> before;
        bool made = true;
        for (const QString& path : written) {
            const QString node = QDir(nodes).filePath(QFileInfo(path).fileName());
            QFile::remove(path);
            QFile::remove(node);
            made = c.make(node, path) && made;
            before[path] = LookAtNode(path);
            before[node] = LookAtNode(node);
        }
        if (!made) {
            ASSERT_TRUE(c.device) << "could not be made";
            devices = false;
            continue;
        }
        const QString pdf = folders.Path(QStringLiteral("card.pdf"));
        QFile::remove(pdf);
        const ProgramRun run = RunProgram(folders, {QStringLiteral("/pt"), card, pdf});
        ASSERT_TRUE(run.finished) << "the print did not end";
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(PdfPages(pdf), 1);
        for (const auto& [path, node] : before)
            EXPECT_EQ(LookAtNode(path), node)
                << path.toStdString() << " is now " << LookAtNode(path).Describe();
    }
    if (!devices)
        GTEST_SKIP() << "device nodes cannot be made here; the other cases passed";
}

// A PDF target that is no regular file, directly or behind links, is refused before anything
// is printed, in words, and stays as it was; a link to a regular file leads to that file, which
// takes the print, and stays a link.
TEST(PrintSwitch, APdfTargetThatIsNoRegularFileIsRefusedAndKept)
{
    ScopedTestFolders folders;
    const QString card = folders.Path(QStringLiteral("card.3zk"));
    MakePrintableCard(card);
    const QString out = folders.Path(QStringLiteral("out"));
    const QString node = folders.Path(QStringLiteral("node.pdf"));
    const QString pdf = QDir(out).filePath(QStringLiteral("cards.pdf"));
    QDir().mkpath(out);

    using Make = std::function<bool()>;
    struct Case {
        const char* name;
        Make make;
        bool device = false;
    };
    const Case cases[] = {
        {"named pipe", [&] { return MakeNamedPipe(pdf); }},
        {"link to a named pipe", [&] { return MakeNamedPipe(node) && MakeLink(node, pdf); }},
        {"link to a device", [&] { return MakeNullDevice(node) && MakeLink(node, pdf); }, true},
        {"link leading nowhere", [&] { return MakeLink(node, pdf); }},
    };
    bool devices = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdf);
        QFile::remove(node);
        if (!c.make()) {
            ASSERT_TRUE(c.device) << "could not be made";
            devices = false;
            continue;
        }
        const FileNode target = LookAtNode(pdf), behind = LookAtNode(node);
        const Outcome done = RunSwitches({QStringLiteral("/pt"), card, pdf});
        EXPECT_EQ(done.exitCode, CQuorvi3App::kExitPrintTarget) << done.err;
        EXPECT_NE(done.err.find("cards.pdf"), std::string::npos) << done.err;
        EXPECT_NE(done.err.find(NotRegularFileWriteText().toStdString()), std::string::npos)
            << done.err;
        EXPECT_EQ(LookAtNode(pdf), target) << LookAtNode(pdf).Describe();
        EXPECT_EQ(LookAtNode(node), behind) << LookAtNode(node).Describe();
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("cards.pdf")});
    }

    QFile::remove(pdf);
    QFile::remove(node);
    WriteFile(node, "old");
    ASSERT_TRUE(MakeLink(node, pdf));
    const FileNode link = LookAtNode(pdf);
    const Outcome done = RunSwitches({QStringLiteral("/pt"), card, pdf});
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(LookAtNode(pdf), link);
    EXPECT_EQ(PdfPages(node), 1);
    EXPECT_EQ(FilesIn(folders.Path(QString())).filter(QStringLiteral(".part")), QStringList{});
    if (!devices)
        GTEST_SKIP() << "device nodes cannot be made here; the other cases passed";
}

// The persons ticked in the chooser when the card was opened are ticked again when it is opened
// after a new start: OK keeps them, and the window and the command line print those persons.
TEST(PrintSwitch, PersonsChosenOnOpeningSurviveARestart)
{
    ProgramTestFolders folders;
    RegisterStorableClasses();
    const QString card = folders.Path(QStringLiteral("persons.3zk"));
    MakeCardOfPersons(card);
    SavePersons({"一郎", "次郎", "三郎", "四郎"});
    const std::vector<int> chosen{0, 2, 3};

    // Each start opens the card from the command line; the chooser follows.
    auto start = [&](ScriptedApp& app, std::function<int(QDialog&)> chooser) {
        app.modalAnswers.push_back(std::move(chooser));
        ASSERT_EQ(app.InitInstance({card}), 1);
        CMainFrame* frame = app.GetMainFrame();
        frame->resize(1024, 700);
        ASSERT_TRUE(WaitUntil([&] { return app.modalAnswers.empty(); }));
    };
    auto clickOk = [](CCardPersonDialog& chooser) {
        UserClick(chooser.Control(CCardPersonDialog::IDC_OK));
    };
    {
        ScriptedApp app;
        start(app, [&](QDialog& d) {
            auto& chooser = dynamic_cast<CCardPersonDialog&>(d);
            chooser.show();
            EXPECT_TRUE(TickedRows(chooser).empty());
            for (int row : chosen)
                ClickPersonRow(chooser, row);
            EXPECT_EQ(TickedRows(chooser), chosen);
            clickOk(chooser);
            return chooser.m_result;
        });
        app.GetMainFrame()->close();
        app.ExitInstance();
    }

    ScriptedApp app;
    start(app, [&](QDialog& d) {
        auto& chooser = dynamic_cast<CCardPersonDialog&>(d);
        chooser.show();
        EXPECT_EQ(TickedRows(chooser), chosen);
        clickOk(chooser);
        EXPECT_EQ(chooser.m_result, 1);
        return chooser.m_result;
    });
    for (const auto& shown : CMessageBoxScript::History())
        EXPECT_NE(shown.id, 42202u) << "OK asked whether to go on without persons";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(app.m_persons.IsSelected(i) != 0,
                  std::find(chosen.begin(), chosen.end(), i) != chosen.end())
            << i;

    // The window prints them: the PDF printer chosen, the print panel's button, a file named.
    CMainFrame* frame = app.GetMainFrame();
    CQuorvi3View* view = frame->GetCanvasView();
    ASSERT_EQ(view->GetPageCount(), 3);
    for (int sheet = 0; sheet < 3; ++sheet)
        EXPECT_EQ(view->GetRecordIndexForLabel(sheet, 0), chosen[std::size_t(sheet)]);
    app.modalAnswers.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<CPrintSetupDlg&>(d);
        dlg.m_printerBox->setCurrentIndex(
            dlg.m_printerBox->findText(CPrintSetupDlg::PdfPrinterName()));
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(app.DoPrinterSetup(), 1);
    const QString windowPdf = folders.Path(QStringLiteral("window.pdf"));
    app.modalAnswers.push_back([&](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(windowPdf);
        return int(QDialog::Accepted);
    });
    frame->OnCommand(ID_PANEL_PRINT);
    auto* panel = dynamic_cast<CViewPrint*>(frame->GetPanelView());
    ASSERT_NE(panel, nullptr);
    UserClick(panel->findChild<QPushButton*>(QStringLiteral("printButton")));
    ASSERT_TRUE(QFile::exists(windowPdf));

    // The command line prints the same sheets.
    const QString linePdf = folders.Path(QStringLiteral("line.pdf"));
    const ProgramRun run = RunProgram(folders, {QStringLiteral("/pt"), card, linePdf});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<QImage> fromWindow = pdfprint::RasterisePages(windowPdf, 30);
    const std::vector<QImage> fromLine = pdfprint::RasterisePages(linePdf, 30);
    ASSERT_EQ(fromWindow.size(), 3u);
    ASSERT_EQ(fromLine.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(fromWindow[i] == fromLine[i]) << "sheet " << i;
    // Three persons, three different sheets.
    EXPECT_FALSE(fromLine[0] == fromLine[1]);
    EXPECT_FALSE(fromLine[1] == fromLine[2]);
    frame->close();
    app.ExitInstance();
}
