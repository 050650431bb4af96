// The print switches of the command line: a card printed into a PDF file without a window, and
// the failures that leave no file behind and end with a message and a non-zero exit code; the
// persons chosen in the window are the ones printed.
#include "AppTestSupport.h"
#include "SheetTestSupport.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "UserClick.h"
#include "carddata/CCardPersonDialog.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "res/CommandIds.h"
#include "sheets/CViewSelectPerson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace sheettest;

namespace {

// A card of three labels with a figure each, as the document saves it.
void MakePrintableCard(const QString& path)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 1000, 600, {Block(1, 3, 300, 300, 20, 100, 20)});
    for (CTxPage* page : doc.GetFrontPages())
        Figure(page, CTxFigParts::kRect, DRect{-100, -100, 100, 100}, RGB(0, 0, 255), kBlack);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    ASSERT_TRUE(doc.OnSaveDocument(path)) << path.toStdString();
}

// The page count of a PDF file (pdfinfo), -1 when it cannot be read.
int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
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
    // in the temporary folder; the next print removes them, and nothing of a running process.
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
    const QString stalePart = QStringLiteral(".cards.pdf.%1-abcdef.part").arg(gone);
    const QString otherPart = QStringLiteral(".older.pdf.%1-ghijkl.part").arg(gone);
    const QString livePart = QStringLiteral(".cards.pdf.%1-abcdef.part").arg(::getpid());
    for (const QString& name : {stalePart, otherPart, livePart})
        WriteFile(QDir(out).filePath(name), "%PDF-1.4\n");
    const QDir tmp(temp.path());
    const QString staleRuns = QStringLiteral("カルセトニア３-%1-abcdef").arg(gone);
    const QString liveRuns = QStringLiteral("カルセトニア３-%1-abcdef").arg(::getpid());
    for (const QString& name : {staleRuns, liveRuns}) {
        tmp.mkdir(name);
        WriteFile(tmp.filePath(name + QStringLiteral("/run0.pdf")), "%PDF-1.4\n");
    }

    const Outcome done =
        RunSwitches({QStringLiteral("/pt"), card, QDir(out).filePath(QStringLiteral("cards.pdf"))});
    if (tmpBefore.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpBefore);
    EXPECT_EQ(done.exitCode, 0) << done.err;
    QStringList left = FilesIn(out);
    left.sort();
    EXPECT_EQ(left, (QStringList{livePart, QStringLiteral("cards.pdf")}));
    EXPECT_EQ(tmp.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{liveRuns});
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

    // A folder that cannot be written to.
    const QString locked = folders.Path(QStringLiteral("locked"));
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(locked).isWritable()) {
        const Outcome out = RunSwitches(
            {QStringLiteral("/pt"), card, QDir(locked).filePath(QStringLiteral("x.pdf"))});
        EXPECT_EQ(out.exitCode, CQuorvi3App::kExitPrintTarget);
        EXPECT_NE(out.err.find("x.pdf"), std::string::npos) << out.err;
        EXPECT_TRUE(FilesIn(locked).isEmpty());
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
        ASSERT_TRUE(app.m_persons.Save());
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
        app.m_persons.Load();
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
