// Two windows of the program, started one after the other by the same user, each with its card
// records edited through 作成 > 名刺データ: a person typed in one is not lost because the other
// saved, and a person both changed is asked about in the window that saves later. Each window is
// a process of its own (a probe of this test program, started by the tests below), clicked and
// typed into as the user does; a save that cannot go onto the file names the persons not saved.
// And the editor, the person chooser and the person panel start from what another copy saved.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "DialogSteps.h"
#include "MenuClicks.h"
#include "TestTime.h"
#include "UserClick.h"
#include "WindowInput.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "carddata/CPersonDataDialog.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "platform/CFileLock.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"
#include "sheets/CViewSelectPerson.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What a probe is told: the shared folder (the user folder is its "user"), its name, what it
// does in the record editor ("add" a person, "change" the first address of the first person, or
// "rename" it),
// the text it types, and how it answers the message box of the save: はい ("yes"), いいえ ("no")
// or OK ("ok"); and, where set, how long its saves wait for another copy's turn (ms).
constexpr const char* kFolder = "QUORVI_WINDOW_PROBE_FOLDER";
constexpr const char* kName = "QUORVI_WINDOW_PROBE_NAME";
constexpr const char* kDoes = "QUORVI_WINDOW_PROBE_DOES";
constexpr const char* kText = "QUORVI_WINDOW_PROBE_TEXT";
constexpr const char* kAnswer = "QUORVI_WINDOW_PROBE_ANSWER";
constexpr const char* kLockWait = "QUORVI_WINDOW_PROBE_LOCK_WAIT";

QString Signal(const QString& folder, const QString& name, const char* what)
{
    return folder + QLatin1Char('/') + name + QLatin1Char('.') + QLatin1String(what);
}

void Touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

bool WaitForFile(const QString& path)
{
    return windowinput::WaitFor([&] { return QFileInfo::exists(path); }, testtime::Ms(240000));
}

class WindowProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kFolder))
            GTEST_SKIP() << "runs in a process started by the tests below";
        m_folder = qEnvironmentVariable(kFolder);
        m_name = qEnvironmentVariable(kName);
        CProgramFolder::SetUserDir(m_folder + QStringLiteral("/user"));
        CProfile::SetFileName(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".ini"));
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("NotSelectForm"), 0);
        RegisterStorableClasses();
        app.SetModalHook([](QDialog& d) { return d.exec(); });
        if (!qEnvironmentVariableIsEmpty(kLockWait))
            CFileLock::SetBound(qEnvironmentVariableIntValue(kLockWait));
    }
    void TearDown() override
    {
        CFileLock::SetBound(-1);
        CMessageBoxScript::Clear();
        if (CMainFrame* frame = app.GetMainFrame()) {
            app.GetDocument()->SetModifiedFlag(FALSE);
            frame->close();
            app.ExitInstance();
        }
        CProfile::SetFileName(QString());
        CProgramFolder::SetUserDir(QString());
    }

    // The editor, shown: the person is added or changed as told; once the window is ready to
    // save, the probe says so and waits for its turn before it clicks OK.
    void Edit(QDialog* d)
    {
        auto* editor = dynamic_cast<CPersonDataDialog*>(d);
        ASSERT_NE(editor, nullptr);
        const QString text = qEnvironmentVariable(kText);
        const auto typeInto = [&](int id) {
            auto* edit = qobject_cast<QLineEdit*>(editor->Control(id));
            ASSERT_NE(edit, nullptr);
            windowinput::Click(edit);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            windowinput::Commit(edit, text);
        };
        if (qEnvironmentVariable(kDoes) == QLatin1String("add")) {
            typeInto(CPersonDataDialog::IDC_NAME);
            windowinput::Click(editor->Control(CPersonDataDialog::IDC_ADD));
        } else {
            auto* list = qobject_cast<QTableWidget*>(editor->Control(CPersonDataDialog::IDC_LIST));
            ASSERT_NE(list, nullptr);
            ASSERT_GE(list->rowCount(), 1);
            UserClick(list->viewport(), list->visualItemRect(list->item(0, 0)).center());
            typeInto(qEnvironmentVariable(kDoes) == QLatin1String("rename")
                         ? CPersonDataDialog::IDC_NAME
                         : CPersonDataDialog::IDC_ADDRESS1);
        }
        Touch(Signal(m_folder, m_name, "ready"));
        ASSERT_TRUE(WaitForFile(Signal(m_folder, m_name, "go")));
        windowinput::Click(editor->Control(CPersonDataDialog::IDC_OK));
    }

    QString m_folder, m_name;
    ScriptedApp app;
    DialogSteps steps;
};

} // namespace

TEST_F(WindowProbe, EditsTheCardRecordsAndSaves)
{
    // Started without a card: パターン5, and OK in the paper dialog.
    steps.Then("CStartChooserDialog", [](QDialog* d) { ClickPattern(d, 4); });
    steps.Then("CPaperSelectDialog", [](QDialog* d) {
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
    });
    ASSERT_EQ(app.InitInstance({}), 1);
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    windowinput::WaitFor([&] { return steps.AllTaken() && !QApplication::activeModalWidget(); });
    ASSERT_TRUE(steps.AllTaken());

    // The questions of the save show, to be answered in the box.
    CMessageBoxScript::ShowWithoutScreen(true);
    steps.seen.clear();
    steps.Then("CPersonDataDialog", [this](QDialog* d) { Edit(d); });
    QString asked;
    const QString answer = qEnvironmentVariable(kAnswer);
    if (!answer.isEmpty())
        steps.Then("QMessageBox", [&asked, answer](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            ASSERT_NE(box, nullptr);
            asked = box->text();
            QAbstractButton* button =
                box->button(answer == QLatin1String("yes")      ? QMessageBox::Yes
                                : answer == QLatin1String("no") ? QMessageBox::No
                                                                : QMessageBox::Ok);
            ASSERT_NE(button, nullptr);
            windowinput::Click(button);
        });
    ASSERT_TRUE(ChooseMenuItem(frame, QStringLiteral("作成"), QStringLiteral("名刺データ(&M)...")));
    windowinput::WaitFor([&] { return steps.AllTaken() && !QApplication::activeModalWidget(); });
    EXPECT_TRUE(steps.AllTaken());
    // Nothing else was said: neither a refused save nor a question unasked for.
    const QStringList expected = answer.isEmpty()
        ? QStringList{QStringLiteral("CPersonDataDialog")}
        : QStringList{QStringLiteral("CPersonDataDialog"), QStringLiteral("QMessageBox")};
    EXPECT_EQ(steps.seen, expected);
    if (!answer.isEmpty())
        std::printf("asked: %s\n", asked.toUtf8().constData());
}

namespace {

class StoreCopiesWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsEmpty(kFolder))
            GTEST_SKIP() << "this is a probe's process";
    }
    void TearDown() override
    {
        for (auto& p : m_windows)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    // A window started by the same user: it edits its records as told and waits for its turn.
    QProcess* Start(const char* name, const char* does, const char* text, const char* answer = "",
                    const char* lockWait = "")
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFolder), folders.Path(QString()));
        env.insert(QString::fromLatin1(kName), QString::fromLatin1(name));
        env.insert(QString::fromLatin1(kDoes), QString::fromLatin1(does));
        env.insert(QString::fromLatin1(kText), QString::fromUtf8(text));
        env.insert(QString::fromLatin1(kAnswer), QString::fromLatin1(answer));
        env.insert(QString::fromLatin1(kLockWait), QString::fromLatin1(lockWait));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=WindowProbe.*")});
        EXPECT_TRUE(p->waitForStarted(testtime::Ms(10000)));
        m_windows.push_back(std::move(p));
        return m_windows.back().get();
    }
    QString SignalOf(const char* name, const char* what) const
    {
        return Signal(folders.Path(QString()), QString::fromLatin1(name), what);
    }
    // Waits until the window is ready to save, the window's process still running.
    bool Ready(QProcess* window, const char* name)
    {
        const QString ready = SignalOf(name, "ready");
        windowinput::WaitFor(
            [&] { return QFileInfo::exists(ready) || window->state() == QProcess::NotRunning; },
            testtime::Ms(240000));
        return QFileInfo::exists(ready);
    }
    // The window's turn to click OK, and its end; what it wrote.
    std::string Finish(QProcess* window, const char* name)
    {
        Touch(SignalOf(name, "go"));
        return Ended(window);
    }
    static std::string Ended(QProcess* window)
    {
        windowinput::WaitFor([&] { return window->state() == QProcess::NotRunning; },
                             testtime::Ms(240000));
        const std::string output = window->readAll().toStdString();
        EXPECT_EQ(window->state(), QProcess::NotRunning) << output;
        EXPECT_EQ(window->exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return output;
    }

    ScopedTestFolders folders;
    std::vector<std::unique_ptr<QProcess>> m_windows;
};

// "name" or "name:address" of each person saved, in order.
std::string Saved()
{
    CPersonDataList saved;
    EXPECT_EQ(saved.Load(Boxes()), TRUE);
    std::string out;
    for (int i = 0; i < saved.GetCount(); ++i) {
        const CPersonRecord* r = saved.GetRecord(i);
        out += (out.empty() ? "" : " ") + cp932::ToUtf8(r->names[0][0]);
        if (!r->fields[0][0][1].empty())
            out += ":" + cp932::ToUtf8(r->fields[0][0][1]);
    }
    return out;
}

} // namespace

// Window A opens the editor and adds 並行 甲一; window B, started after it, adds 並行 乙一 and
// saves; then A clicks OK; and both click OK at the same instant. Every person is kept, and
// neither window says anything.
TEST_F(StoreCopiesWindows, APersonTypedInEachWindowIsKept)
{
    QProcess* a = Start("A", "add", "並行 甲一");
    ASSERT_TRUE(Ready(a, "A"));
    QProcess* b = Start("B", "add", "並行 乙一");
    ASSERT_TRUE(Ready(b, "B"));
    Finish(b, "B");
    EXPECT_EQ(Saved(), "並行 乙一");
    Finish(a, "A");
    EXPECT_EQ(Saved(), "並行 乙一 並行 甲一");

    QProcess* c = Start("C", "add", "並行 丙一");
    QProcess* d = Start("D", "add", "並行 丁一");
    ASSERT_TRUE(Ready(c, "C"));
    ASSERT_TRUE(Ready(d, "D"));
    Touch(SignalOf("C", "go"));
    Touch(SignalOf("D", "go"));
    Ended(c);
    Ended(d);
    const std::string saved = Saved();
    EXPECT_EQ(saved.find("並行 乙一 並行 甲一 "), 0u) << saved;
    EXPECT_NE(saved.find("並行 丙一"), std::string::npos) << saved;
    EXPECT_NE(saved.find("並行 丁一"), std::string::npos) << saved;
}

namespace {

// The first person saved, with 東京 as the first address.
void SaveFirstPerson()
{
    CPersonDataList first;
    auto r = std::make_unique<CPersonRecord>();
    r->names[0][0] = cp932::FromUtf8("山田 太郎");
    r->fields[0][0][1] = cp932::FromUtf8("東京");
    first.Add(std::move(r));
    ASSERT_EQ(first.Save(Boxes()), TRUE);
}

QByteArray StoreBytes()
{
    QFile f(CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Both windows change the address of one person, or both rename it; the one that saves later is
// asked which to keep, naming both names where they differ, and what the user picks is saved
// (its own with はい, the other window's with いいえ), the person once.
TEST_F(StoreCopiesWindows, APersonChangedInBothWindowsIsAskedAbout)
{
    const struct {
        const char *answer, *a, *b, *does, *textA, *textB, *savedA, *asked, *expected;
    } cases[] = {
        {"yes", "yesA", "yesB", "change", "大阪", "京都", "山田 太郎:大阪",
         "「山田 太郎」の名刺データは、ほかのウィンドウでも変更されて保存されています。",
         "山田 太郎:京都"},
        {"no", "noA", "noB", "change", "大阪", "京都", "山田 太郎:大阪",
         "「山田 太郎」の名刺データは、ほかのウィンドウでも変更されて保存されています。",
         "山田 太郎:大阪"},
        {"yes", "renameA", "renameB", "rename", "山田 太郎A", "山田 太郎B", "山田 太郎A:東京",
         "「山田 太郎B」の名刺データは、ほかのウィンドウでも変更され、「山田 太郎A」として保存"
         "されています。",
         "山田 太郎B:東京"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        SaveFirstPerson();
        QProcess* a = Start(c.a, c.does, c.textA);
        QProcess* b = Start(c.b, c.does, c.textB, c.answer);
        ASSERT_TRUE(Ready(a, c.a));
        ASSERT_TRUE(Ready(b, c.b));
        Finish(a, c.a);
        EXPECT_EQ(Saved(), c.savedA);
        const std::string output = Finish(b, c.b);
        EXPECT_NE(output.find(std::string("asked: ") + c.asked), std::string::npos) << output;
        EXPECT_EQ(Saved(), c.expected);
    }
}

// Another copy's save never ends (it holds the records' lock): the window's save gives up, tells
// the user which persons were not saved, and leaves the file as it was.
TEST_F(StoreCopiesWindows, ASaveThatCannotGoOntoTheFileNamesThePersonsNotSaved)
{
    SaveFirstPerson();
    const QByteArray before = StoreBytes();
    QProcess* a = Start("A", "add", "並行 甲一", "ok", "0");
    ASSERT_TRUE(Ready(a, "A"));
    CFileLock other(CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD")));
    ASSERT_EQ(other.TryLock(), CFileLock::State::kHeld);
    const std::string output = Finish(a, "A");
    other.Unlock();
    EXPECT_NE(output.find("asked: 名刺データを保存できませんでした。"), std::string::npos)
        << output;
    EXPECT_NE(output.find("次の名刺データは保存されていません。\n並行 甲一（追加）"),
              std::string::npos)
        << output;
    EXPECT_EQ(StoreBytes(), before);
}

// The marks of 作成 > 印刷するデータを指定 are saved onto what another copy of the program saved
// while the panel was shown: its person is kept, and the panel shows it.
TEST(StoreCopiesPanel, AMarkIsSavedOntoWhatAnotherCopySaved)
{
    if (!qEnvironmentVariableIsEmpty(kFolder))
        GTEST_SKIP() << "this is a probe's process";
    ScopedTestFolders folders;
    RegisterStorableClasses();
    ScriptedApp app;
    for (const char* name : {"山田", "鈴木"}) {
        auto record = std::make_unique<CPersonRecord>();
        record->names[0][0] = cp932::FromUtf8(name);
        app.m_persons.Add(std::move(record));
    }
    ASSERT_TRUE(app.m_persons.Save(Boxes()));
    app.EnsureMainFrame();
    CQuorvi3Doc* doc = app.GetDocument();
    doc->SetPrintSettings(
        CPrintSettings(doc->GetPrintSettings()).SetUseCardData(1).SetPersonPerLabel(1));
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(1024, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->OnCommand(ID_PANEL_SELECT_PERSON);
    auto* panel = dynamic_cast<CViewSelectPerson*>(frame->GetPanelView());
    ASSERT_NE(panel, nullptr);
    auto* list = panel->findChild<QTableWidget*>(QStringLiteral("persons"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 2);

    {
        CPersonDataList other;
        ASSERT_EQ(other.Load(Boxes()), TRUE);
        auto record = std::make_unique<CPersonRecord>();
        record->names[0][0] = cp932::FromUtf8("佐藤");
        other.Add(std::move(record));
        ASSERT_EQ(other.Save(Boxes()), TRUE);
    }
    CMessageBoxScript::Clear();
    UserClick(list->viewport(), list->visualItemRect(list->item(1, 0)).center());
    EXPECT_EQ(CMessageBoxScript::History().size(), 0u);
    CPersonDataList saved;
    ASSERT_EQ(saved.Load(Boxes()), TRUE);
    ASSERT_EQ(saved.GetCount(), 3);
    EXPECT_EQ(cp932::ToUtf8(saved.GetRecord(2)->names[0][0]), "佐藤");
    EXPECT_FALSE(saved.IsSelected(0));
    EXPECT_TRUE(saved.IsSelected(1));
    EXPECT_FALSE(saved.IsSelected(2));
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->item(2, 1)->text(), QStringLiteral("佐藤"));
    EXPECT_FALSE(list->item(1, 0)->text().trimmed().isEmpty());
    doc->SetModifiedFlag(FALSE);
    frame->close();
    app.ExitInstance();
}

namespace {

// The texts of every cell of the table of a dialog.
QStringList Cells(QDialog* dialog)
{
    QStringList texts;
    if (auto* table = dialog->findChild<QTableWidget*>())
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (const QTableWidgetItem* item = table->item(r, c))
                    texts << item->text();
    return texts;
}

} // namespace

// The record editor (作成 > 名刺データ) and the person chooser of a new card (Ctrl+N, a pattern
// with card data) list the person another copy of the program saved after this one read the
// records.
TEST(StoreCopiesCommands, EachCommandListsThePersonAnotherCopySaved)
{
    if (!qEnvironmentVariableIsEmpty(kFolder))
        GTEST_SKIP() << "this is a probe's process";
    ScopedTestFolders folders;
    RegisterStorableClasses();
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("NotSelectForm"), 0);
    SaveFirstPerson();
    ScriptedApp app;
    app.SetModalHook([](QDialog& d) { return d.exec(); });
    ASSERT_EQ(app.m_persons.Load(Boxes()), TRUE);
    app.EnsureMainFrame();
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(1024, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    DialogSteps steps;

    const struct {
        const char *what, *dialog, *saved;
        std::function<void()> open;
    } cases[] = {
        {"editor", "CPersonDataDialog", "並行 乙一",
         [&] {
             ASSERT_TRUE(ChooseMenuItem(frame, QStringLiteral("作成"),
                                        QStringLiteral("名刺データ(&M)...")));
         }},
        {"chooser", "CCardPersonDialog", "並行 丙一",
         [&] {
             steps.Then("CStartChooserDialog", [](QDialog* d) { ClickPattern(d, 0); });
             steps.Then("CPaperSelectDialog", [](QDialog* d) {
                 QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
             });
             frame->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
             QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CPersonDataList other;
            ASSERT_EQ(other.Load(Boxes()), TRUE);
            auto r = std::make_unique<CPersonRecord>();
            r->names[0][0] = cp932::FromUtf8(c.saved);
            other.Add(std::move(r));
            ASSERT_EQ(other.Save(Boxes()), TRUE);
        }
        QStringList listed;
        steps.seen.clear();
        steps.Then(c.dialog, [&listed](QDialog* d) {
            listed = Cells(d);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        c.open();
        windowinput::WaitFor(
            [&] { return steps.AllTaken() && !QApplication::activeModalWidget(); });
        EXPECT_TRUE(steps.AllTaken());
        EXPECT_TRUE(steps.seen.contains(QString::fromLatin1(c.dialog)))
            << steps.seen.join(' ').toStdString();
        EXPECT_TRUE(listed.contains(QStringLiteral("山田 太郎")));
        EXPECT_TRUE(listed.contains(QString::fromUtf8(c.saved))) << listed.join(' ').toStdString();
    }
    app.GetDocument()->SetModifiedFlag(FALSE);
    frame->close();
    app.ExitInstance();
}
