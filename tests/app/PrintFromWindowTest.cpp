// A print job started in the window prints what it started with and holds the window meanwhile:
// every page of the name-aligned card of a thousand persons carries the persons of the job's
// start although another copy of the program saves other persons during the job and the window
// is made to read them and to change the ticks; the wait box shows its text before the first
// page; Esc and the box's close button cancel as its キャンセル does (a click or a key elsewhere
// does nothing); closing the main window asks first. Built with ThreadSanitizer (make tsan), the
// first of them stops at the first race of the window's thread with the print workers.
#include "BoxSite.h"
#include "EveryPartCard.h"
#include "PdfPrintSupport.h"
#include "ProgramRun.h"
#include "WindowInput.h"
#include "WindowPrintSupport.h"

#include "CPrintInfo.h"
#include "CQuorvi3View.h"
#include "graphics/StorableClasses.h"
#include "platform/CWaitDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "sheets/CViewSelectPerson.h"

#include <QCloseEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Marks the process started as another copy of the program that saves other persons when told:
// the folder of the files through which it is told and tells.
constexpr const char* kSaver = "QUORVI_OTHER_PERSONS_SAVER";

void Touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// The texts of a PDF's pages, in order (pdftotext).
QStringList PageTexts(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The print's wait box, while there is one.
CWaitDialog* WaitBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<CWaitDialog*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Calls step every few milliseconds while a print runs, with its wait box and the sheets it
// says are done of how many, once it says so.
class DuringPrint {
public:
    explicit DuringPrint(std::function<void(CWaitDialog*, int done, int total)> step)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [step = std::move(step)] {
            CWaitDialog* box = WaitBox();
            if (!box)
                return;
            static const QRegularExpression sheets(QStringLiteral("(\\d+) / (\\d+) 枚"));
            const QRegularExpressionMatch m = sheets.match(box->ShownText());
            if (m.hasMatch())
                step(box, m.captured(1).toInt(), m.captured(2).toInt());
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

// A close of the window as the window system asks for it (its title bar's close button): to its
// window, which closes the widget when the widget accepts.
void CloseAsTheSystemDoes(QWidget* window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(window->windowHandle(), &close);
}

bool Said(const QString& start)
{
    for (const CMessageBoxScript::Shown& shown : CMessageBoxScript::History())
        if (shown.text.startsWith(start))
            return true;
    return false;
}

// The name-aligned card of a thousand persons (a hundred sheets of ten labels), its persons the
// user's card records, opened in the window, which prints directly into PDF files.
class PrintFromWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsEmpty(kSaver))
            GTEST_SKIP() << "this is the process of another copy";
        RegisterStorableClasses();
        CProfile::WriteProfileInt("Config", "PrintDirect", 1);
        ASSERT_TRUE(everypart::SavePersons(1000, {}));
        card = folders.Path(QStringLiteral("names.3zk"));
        ASSERT_TRUE(everypart::SaveNameCard(card));
    }
    void TearDown() override
    {
        CMessageBoxScript::Clear();
        if (frame) {
            app.GetDocument()->SetModifiedFlag(FALSE);
            frame->close();
        }
        app.ExitInstance();
    }

    void OpenWindow()
    {
        ASSERT_EQ(app.InitInstance({card}), 1);
        frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->resize(1024, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        // The choice of persons offered after opening is left as it is.
        QCoreApplication::processEvents();
        ASSERT_TRUE(windowprint::ChoosePdfPrinter(app));
    }

    ProgramTestFolders folders;
    QTemporaryDir out;
    ScriptedApp app;
    QString card;
    CMainFrame* frame = nullptr;
};

} // namespace

// The other copy of the program: once told, it saves a thousand other persons over the user's
// card records.
TEST(PrintFromWindowOtherCopy, SavesOtherPersonsWhenTold)
{
    const QString talk = qEnvironmentVariable(kSaver);
    if (talk.isEmpty())
        GTEST_SKIP() << "runs in a process the tests below start";
    Touch(talk + QStringLiteral("/ready"));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(talk + QStringLiteral("/go")); }));
    CPersonDataList other;
    for (int i = 0; i < 1000; ++i) {
        auto* r = new CPersonRecord;
        r->names[0][0] = cp932::FromUtf8("川田　次郎" + std::to_string(i));
        r->fields[1][0][5] = "999-" + std::to_string(1000 + i);
        other.Add(r);
    }
    other.SetSelected(-1, TRUE);
    ASSERT_TRUE(other.Save(Boxes()));
}

TEST_F(PrintFromWindow, EveryPageCarriesThePersonsOfTheJobsStart)
{
    // What the card prints from the command line with the persons of the job's start.
    const QString start = out.filePath(QStringLiteral("start.pdf"));
    const ProgramRun pt = RunProgram(folders, {QStringLiteral("/pt"), card, start}, 280000);
    ASSERT_EQ(pt.exitCode, 0) << pt.err;
    const QStringList expected = PageTexts(start);
    ASSERT_EQ(expected.size(), 100);

    // Another copy of the program, ready to save.
    const QString talk = folders.Path(QStringLiteral("other copy"));
    ASSERT_TRUE(QDir().mkpath(talk));
    QProcessEnvironment env = folders.Environment();
    env.insert(QString::fromLatin1(kSaver), talk);
    QProcess other;
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PrintFromWindowOtherCopy.*")});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(talk + QStringLiteral("/ready")); }));

    OpenWindow();
    // While the job prints its ten copies: the other copy saves; the window reads the file
    // again, as 作成 > 名刺データ does first, and the persons' ticks are changed on the print
    // panel's persons page (its first click shows the persons read, the others tick).
    int step = 0, total = 0, doneAtTicks = -1;
    DuringPrint during([&](CWaitDialog*, int done, int all) {
        total = all;
        if (step == 0) {
            Touch(talk + QStringLiteral("/go"));
            step = 1;
        } else if (step == 1 && other.state() == QProcess::NotRunning) {
            step = 2;
            app.m_persons.ReadAgain(Boxes());
            auto* persons = frame->GetPanelView()->findChild<CPersonSelectPanel*>();
            ASSERT_NE(persons, nullptr);
            for (const int row : {0, 0, 1, 2, 3})
                persons->ToggleRow(row);
            doneAtTicks = done;
        }
    });
    const QString pdf = out.filePath(QStringLiteral("window.pdf"));
    ASSERT_TRUE(windowprint::ClickPrintInto(app, *frame, pdf, 10));
    EXPECT_TRUE(Said(QStringLiteral("PDF ファイルに印刷しました。")));
    EXPECT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
    ASSERT_EQ(step, 2) << "the other copy did not save while the job printed";
    EXPECT_LT(doneAtTicks, total) << "the job had ended";
    // The window took the persons the other copy saved.
    ASSERT_GE(app.m_persons.GetCount(), 1);
    EXPECT_EQ(app.m_persons.GetRecord(0)->names[0][0], cp932::FromUtf8("川田　次郎0"));

    const QStringList pages = PageTexts(pdf);
    ASSERT_EQ(pages.size(), 1000);
    int wrong = 0, first = -1;
    for (int i = 0; i < int(pages.size()); ++i)
        if (pages[i] != expected[i % 100]) {
            ++wrong;
            first = first < 0 ? i : first;
        }
    EXPECT_EQ(wrong, 0) << "page " << first + 1 << ": "
                        << pages.value(first).simplified().left(80).toStdString() << "\nnot "
                        << expected.value(first % 100).simplified().left(80).toStdString();
}

TEST_F(PrintFromWindow, EscAndTheBoxCloseButtonCancelAsItsCancelDoes)
{
    const std::vector<std::pair<const char*, std::function<void(CWaitDialog*)>>> ways = {
        {"キャンセル",
         [](CWaitDialog* box) {
             windowinput::Click(box->findChild<QPushButton*>(QStringLiteral("cancel")));
         }},
        {"Esc", [](CWaitDialog* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"close", [](CWaitDialog* box) { CloseAsTheSystemDoes(box); }},
    };
    OpenWindow();
    // An earlier print the cancelled ones are to leave as it is.
    const QString pdf = out.filePath(QStringLiteral("cards.pdf"));
    WriteFile(pdf, "earlier");
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        CMessageBoxScript::Clear();
        CMessageBoxScript::Push(IDYES); // the file is there: replaced
        int asked = 0;
        bool cancelled = false, stillShown = false;
        DuringPrint during([&, cancel = cancel](CWaitDialog* box, int done, int) {
            if (cancelled || done < 1)
                return;
            cancelled = true;
            // Elsewhere, a click and a key do nothing: the print button (a second print would
            // ask for its file), the shortcut of the print command.
            app.modalAnswers.push_back([&asked](QDialog&) {
                ++asked;
                return int(QDialog::Rejected);
            });
            auto* print =
                frame->GetPanelView()->findChild<QPushButton*>(QStringLiteral("printButton"));
            windowinput::Click(print);
            QTest::keyClick(frame, Qt::Key_P, Qt::ControlModifier);
            cancel(box);
            stillShown = box->isVisible();
        });
        windowprint::ClickPrintInto(app, *frame, pdf);
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(stillShown) << "the box stays until the job has ended";
        EXPECT_EQ(asked, 0);
        app.modalAnswers.clear();
        EXPECT_EQ(ReadFile(pdf), QByteArray("earlier"));
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("cards.pdf")});
        ASSERT_FALSE(CMessageBoxScript::History().empty());
        EXPECT_EQ(CMessageBoxScript::History().back().text, QStringLiteral("印刷を中止しました。"));
        EXPECT_EQ(WaitBox(), nullptr);
    }
}

TEST_F(PrintFromWindow, ClosingTheMainWindowAsksWhetherToStopThePrint)
{
    // いいえ: the job goes on and the window stays; はい: the job is cancelled and the window
    // closes once it has ended.
    OpenWindow();
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "はい" : "いいえ");
        CMessageBoxScript::Clear();
        const QString pdf = out.filePath(answer == IDYES ? QStringLiteral("stopped.pdf")
                                                         : QStringLiteral("printed.pdf"));
        bool closed = false, shownAfter = false;
        DuringPrint during([&](CWaitDialog*, int done, int) {
            if (closed || done < 1)
                return;
            closed = true;
            CMessageBoxScript::Push(answer);
            CloseAsTheSystemDoes(frame);
            shownAfter = frame->isVisible();
        });
        const bool printed = windowprint::ClickPrintInto(app, *frame, pdf);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(shownAfter);
        ASSERT_FALSE(CMessageBoxScript::History().empty());
        EXPECT_EQ(CMessageBoxScript::History().front().text,
                  QStringLiteral("印刷中です。\n印刷を中止して終了しますか？"));
        QCoreApplication::processEvents();
        if (answer == IDNO) {
            EXPECT_TRUE(printed);
            EXPECT_EQ(PdfPages(pdf), 100);
            EXPECT_TRUE(frame->isVisible());
        } else {
            EXPECT_FALSE(printed);
            EXPECT_FALSE(frame->isVisible());
            EXPECT_FALSE(Said(QStringLiteral("印刷を中止しました。")));
        }
    }
}

namespace {

// What the wait box showed when the first printed page was drawn: its text, and whether the
// screen showed the box as it paints itself.
struct BoxAtFirstPage {
    bool seen = false;
    QString text;
    bool onScreen = false;
};

// A figure that looks at the print's wait box when it is first printed (on the window's
// thread: the job prints on one thread).
class CBoxWatch : public CTxFigParts {
public:
    explicit CBoxWatch(BoxAtFirstPage* watch) : m_pWatch(watch)
    {
        SetRect(DRect{-100, -50, 100, 50});
    }
    CTxParts* Clone(int) override { return new CBoxWatch(*this); }
    void Draw(CDC* dc, CTxEditSite*) override
    {
        if (!dc->IsPrinting() || m_pWatch->seen)
            return;
        m_pWatch->seen = true;
        CWaitDialog* box = WaitBox();
        if (!box)
            return;
        m_pWatch->text = box->ShownText();
        const QImage shown = box->screen()->grabWindow(box->winId()).toImage();
        const QImage painted = box->grab().toImage();
        m_pWatch->onScreen = !shown.isNull() &&
            shown.convertToFormat(QImage::Format_RGB32) ==
                painted.convertToFormat(QImage::Format_RGB32);
    }

private:
    BoxAtFirstPage* m_pWatch;
};

} // namespace

TEST(PrintFromWindowBox, ShowsItsTextBeforeTheFirstPageIsDrawn)
{
    ScopedTestFolders folders;
    QTemporaryDir dir;
    CQuorvi3App app;
    auto doc = std::make_unique<CQuorvi3Doc>();
    sheettest::SetFixedPaper(*doc, 1000, 1200, {sheettest::Block(5, 2, 400, 200, 100, 50, 20)}, 1);
    doc->SetPrintSettings(CPrintSettings(doc->GetPrintSettings()).SetUseCardData(0));
    BoxAtFirstPage watch;
    doc->GetFrontPages()[0]->AddParts(new CBoxWatch(&watch));
    const QString pdf = dir.filePath(QStringLiteral("window.pdf"));
    QPrinter& printer = *app.GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    auto frame = std::make_unique<CMainFrame>(doc.get());
    frame->resize(1024, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CQuorvi3View* view = frame->GetCanvasView();
    view->OnInitialUpdate();
    view->SetPaperCheck(0);
    app.SetModalHook(pdfprint::ChoosePdfFile(pdf));
    CQuorvi3View::SetPrintThreads(1);
    EXPECT_EQ(view->OnFilePrint(), 1);
    CQuorvi3View::SetPrintThreads(0);
    ASSERT_TRUE(watch.seen);
    EXPECT_TRUE(watch.text.startsWith(QStringLiteral("印刷しています")))
        << watch.text.toStdString();
    EXPECT_TRUE(watch.onScreen);
    frame.reset();
}
