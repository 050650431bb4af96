// Two copies of the program on one card-record file: each store puts what it added, changed and
// deleted onto what the other saved meanwhile instead of writing over it, asks which version to
// keep of a person both changed, reads the file again before a command where it changed, and
// takes turns with the other in saving. The copies are two stores here, and two processes of
// this test program where the turns decide.
#include "BoxSite.h"
#include "FileModesObeyed.h"
#include "FileNodes.h"
#include "TestFolders.h"
#include "TestTime.h"
#include "model/CPersonDataList.h"
#include "platform/CAtomicFile.h"
#include "platform/CFileLock.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString UserPfd()
{
    return CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
}

std::unique_ptr<CPersonRecord> Person(const char* name, const char* address = "")
{
    auto r = std::make_unique<CPersonRecord>();
    r->names[0][0] = cp932::FromUtf8(name);
    r->fields[0][0][1] = cp932::FromUtf8(address);
    return r;
}

int Find(const CPersonDataList& store, const char* name)
{
    for (int i = 0; i < store.GetCount(); ++i)
        if (store.GetRecord(i)->names[0][0] == cp932::FromUtf8(name))
            return i;
    return -1;
}

CPersonRecord& At(CPersonDataList& store, const char* name)
{
    const int i = Find(store, name);
    EXPECT_GE(i, 0) << name;
    return *store.GetRecord(std::max(i, 0));
}

void SetAddress(CPersonDataList& store, const char* name, const char* address)
{
    At(store, name).fields[0][0][1] = cp932::FromUtf8(address);
}

// "name" or "name:address" for each person, in order, and "*" after a person chosen to print.
std::string Listed(const CPersonDataList& store)
{
    std::string out;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CPersonRecord* r = store.GetRecord(i);
        out += (out.empty() ? "" : " ") + cp932::ToUtf8(r->names[0][0]);
        if (!r->fields[0][0][1].empty())
            out += ":" + cp932::ToUtf8(r->fields[0][0][1]);
        if (r->flags & CPersonRecord::kSelected)
            out += "*";
    }
    return out;
}

std::string OnDisk()
{
    CPersonDataList saved;
    EXPECT_EQ(saved.Load(Boxes()), TRUE);
    return Listed(saved);
}

QStringList Shown()
{
    QStringList texts;
    for (const auto& box : CMessageBoxScript::History())
        texts << box.text;
    return texts;
}

class StoreCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPersonDataList first;
        for (const char* name : {"山田", "鈴木", "佐藤"})
            first.Add(Person(name, "東京"));
        ASSERT_EQ(first.Save(Boxes()), TRUE);
        ASSERT_EQ(a.Load(Boxes()), TRUE);
        ASSERT_EQ(b.Load(Boxes()), TRUE);
    }

    ScopedTestFolders folders;
    CPersonDataList a, b; // two copies of the program, started on the same file
};

using Edit = std::function<void(CPersonDataList&)>;

} // namespace

// Whatever the one copy saved meanwhile, the other's save keeps it and adds its own changes:
// nobody is asked, and the store that saved holds what the file holds.
TEST_F(StoreCopies, EachSaveKeepsWhatTheOtherSavedMeanwhile)
{
    const Edit sortBackwards = [](CPersonDataList& s) {
        for (int i = 0, j = s.GetCount() - 1; i < j; ++i, --j)
            s.Swap(i, j);
    };
    const struct {
        const char* what;
        Edit first, second; // b saves first, then a
        const char* expected;
    } cases[] = {
        {"both add a person", [](auto& s) { s.Add(Person("乙")); },
         [](auto& s) { s.Add(Person("甲")); }, "山田:東京 鈴木:東京 佐藤:東京 乙 甲"},
        {"each changes another person", [](auto& s) { SetAddress(s, "佐藤", "京都"); },
         [](auto& s) { SetAddress(s, "鈴木", "大阪"); }, "山田:東京 鈴木:大阪 佐藤:京都"},
        {"one adds, the other deletes", [](auto& s) { s.Add(Person("乙")); },
         [](auto& s) { s.RemoveAt(Find(s, "山田")); }, "鈴木:東京 佐藤:東京 乙"},
        {"a mark here, an address there", [](auto& s) { SetAddress(s, "鈴木", "大阪"); },
         [](auto& s) { s.SetSelected(Find(s, "鈴木"), TRUE); }, "山田:東京 鈴木:大阪* 佐藤:東京"},
        {"a sort here, a person added there", [](auto& s) { s.Add(Person("乙")); }, sortBackwards,
         "佐藤:東京 鈴木:東京 山田:東京 乙"},
        {"both delete one person", [](auto& s) { s.RemoveAt(Find(s, "鈴木")); },
         [](auto& s) { s.RemoveAt(Find(s, "鈴木")); }, "山田:東京 佐藤:東京"},
        {"both change one person alike", [](auto& s) { SetAddress(s, "鈴木", "大阪"); },
         [](auto& s) { SetAddress(s, "鈴木", "大阪"); }, "山田:東京 鈴木:大阪 佐藤:東京"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CMessageBoxScript::Clear();
        c.first(b);
        ASSERT_EQ(b.Save(Boxes()), TRUE);
        c.second(a);
        ASSERT_EQ(a.Save(Boxes()), TRUE) << a.SaveFailureText().toStdString();
        EXPECT_EQ(OnDisk(), c.expected);
        EXPECT_EQ(Listed(a), c.expected);
        EXPECT_FALSE(a.HasUnsavedChanges());
        EXPECT_EQ(Shown(), QStringList());
    }
}

// A person both copies changed, or one changed and the other deleted, is asked about: はい keeps
// this copy's version, いいえ the one saved meanwhile. A person renamed is still the same person:
// renamed in both copies, both names are said, and it is never there twice.
TEST_F(StoreCopies, APersonBothChangedIsAskedWhichToKeep)
{
    const Edit change = [](CPersonDataList& s) { SetAddress(s, "鈴木", "ここ"); };
    const Edit changeThere = [](CPersonDataList& s) { SetAddress(s, "鈴木", "そこ"); };
    const Edit remove = [](CPersonDataList& s) { s.RemoveAt(Find(s, "鈴木")); };
    const auto rename = [](const char* name) -> Edit {
        return [name](CPersonDataList& s) { At(s, "鈴木").names[0][0] = cp932::FromUtf8(name); };
    };
    const QString changedThere =
        QStringLiteral("「鈴木」の名刺データは、ほかのウィンドウでも変更されて保存されています。\n"
                       "このウィンドウで変更した内容で上書きしますか？\n"
                       "［いいえ］を選ぶと、ほかのウィンドウで保存された内容が残ります。");
    const QString deletedThere =
        QStringLiteral("「鈴木」の名刺データは、ほかのウィンドウで削除されています。\n"
                       "このウィンドウで変更した内容を保存しますか？\n"
                       "［いいえ］を選ぶと、削除されたままになります。");
    const QString deletedHere =
        QStringLiteral("「鈴木」の名刺データは、ほかのウィンドウで変更されて保存されています。\n"
                       "このウィンドウで削除しますか？\n"
                       "［いいえ］を選ぶと、ほかのウィンドウで保存された内容が残ります。");
    const QString renamedThere =
        QStringLiteral("「鈴木B」の名刺データは、ほかのウィンドウでも変更され、「鈴木A」として保存"
                       "されています。\nこのウィンドウで変更した内容で上書きしますか？\n"
                       "［いいえ］を選ぶと、ほかのウィンドウで保存された「鈴木A」が残ります。");
    const QString renamedHereDeletedThere =
        QStringLiteral("「鈴木B」（元は「鈴木」）の名刺データは、ほかのウィンドウで削除されていま"
                       "す。\nこのウィンドウで変更した内容を保存しますか？\n"
                       "［いいえ］を選ぶと、削除されたままになります。");
    const QString deletedHereRenamedThere =
        QStringLiteral("「鈴木」の名刺データは、ほかのウィンドウで変更され、「鈴木A」として保存"
                       "されています。\nこのウィンドウで削除しますか？\n"
                       "［いいえ］を選ぶと、ほかのウィンドウで保存された「鈴木A」が残ります。");
    const struct {
        const char* what;
        Edit there, here;
        QString asked;
        int answer;
        const char* expected;
    } cases[] = {
        {"both changed, this one kept", changeThere, change, changedThere, IDYES,
         "山田:東京 鈴木:ここ 佐藤:東京"},
        {"both changed, the other kept", changeThere, change, changedThere, IDNO,
         "山田:東京 鈴木:そこ 佐藤:東京"},
        {"changed here, deleted there, kept", remove, change, deletedThere, IDYES,
         "山田:東京 鈴木:ここ 佐藤:東京"},
        {"changed here, deleted there, left deleted", remove, change, deletedThere, IDNO,
         "山田:東京 佐藤:東京"},
        {"deleted here, changed there, deleted", changeThere, remove, deletedHere, IDYES,
         "山田:東京 佐藤:東京"},
        {"deleted here, changed there, kept", changeThere, remove, deletedHere, IDNO,
         "山田:東京 鈴木:そこ 佐藤:東京"},
        {"renamed in both, this name kept", rename("鈴木A"), rename("鈴木B"), renamedThere, IDYES,
         "山田:東京 鈴木B:東京 佐藤:東京"},
        {"renamed in both, the other name kept", rename("鈴木A"), rename("鈴木B"), renamedThere,
         IDNO, "山田:東京 鈴木A:東京 佐藤:東京"},
        {"renamed here, deleted there, kept", remove, rename("鈴木B"), renamedHereDeletedThere,
         IDYES, "山田:東京 鈴木B:東京 佐藤:東京"},
        {"renamed here, deleted there, left deleted", remove, rename("鈴木B"),
         renamedHereDeletedThere, IDNO, "山田:東京 佐藤:東京"},
        {"deleted here, renamed there", rename("鈴木A"), remove, deletedHereRenamedThere, IDNO,
         "山田:東京 鈴木A:東京 佐藤:東京"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.there(b);
        ASSERT_EQ(b.Save(Boxes()), TRUE);
        c.here(a);
        a.Add(Person("甲")); // saved as well, whatever the answer
        CMessageBoxScript::Clear();
        CMessageBoxScript::Push(c.answer);
        ASSERT_EQ(a.Save(Boxes()), TRUE);
        EXPECT_EQ(Shown(), QStringList{c.asked});
        EXPECT_EQ(OnDisk(), std::string(c.expected) + " 甲");
        EXPECT_EQ(Listed(a), OnDisk());
    }
}

// A command starts from the file as it is now: a store reads it again where another copy saved
// it since (and only then), and changes it could not save meanwhile are put onto it.
TEST_F(StoreCopies, ACommandStartsFromTheFileAsItIsNow)
{
    EXPECT_FALSE(a.ReadAgain(Boxes()));
    b.Add(Person("乙"));
    ASSERT_EQ(b.Save(Boxes()), TRUE);
    const unsigned reads = a.GetReadCount();
    EXPECT_TRUE(a.ReadAgain(Boxes()));
    EXPECT_EQ(Listed(a), "山田:東京 鈴木:東京 佐藤:東京 乙");
    EXPECT_EQ(a.GetReadCount(), reads + 1);
    EXPECT_FALSE(a.ReadAgain(Boxes()));

    // A save of a that the disk refused: its person stays, to be saved with the next command.
    a.Add(Person("甲"));
    SetAddress(a, "鈴木", "大阪");
    CAtomicFile::SetFailureHook([](const QString& path) { return path == UserPfd(); });
    EXPECT_EQ(a.Save(Boxes()), FALSE);
    CAtomicFile::SetFailureHook({});
    EXPECT_TRUE(a.HasUnsavedChanges());
    EXPECT_FALSE(b.ReadAgain(Boxes())); // the file is as b saved it
    b.RemoveAt(Find(b, "山田"));
    ASSERT_EQ(b.Save(Boxes()), TRUE);
    CMessageBoxScript::Clear();
    EXPECT_TRUE(a.ReadAgain(Boxes()));
    EXPECT_EQ(Listed(a), "鈴木:大阪 佐藤:東京 乙 甲");
    EXPECT_TRUE(a.HasUnsavedChanges());
    ASSERT_EQ(a.Save(Boxes()), TRUE);
    EXPECT_EQ(OnDisk(), "鈴木:大阪 佐藤:東京 乙 甲");
    EXPECT_EQ(Shown(), QStringList());
}

// Where the file another copy left cannot be taken in, nothing of it is lost: one that cannot
// be read is refused, naming the persons not saved, and taken in once it can be; a damaged one
// is kept aside, as at a start. A save that waits in vain for the other copy's turn names the
// persons not saved as well.
TEST_F(StoreCopies, NothingOnDiskIsLostWhereTheChangesCannotGoOntoIt)
{
    const QString store = UserPfd();
    const QString notSaved =
        QStringLiteral("\n次の名刺データは保存されていません。\n鈴木（変更）\n甲（追加）");
    const auto change = [](CPersonDataList& s) {
        s.Add(Person("甲"));
        SetAddress(s, "鈴木", "大阪");
    };

    {
        SCOPED_TRACE("the other copy's turn never ends");
        change(a);
        const QByteArray before = [&] {
            QFile f(store);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        CFileLock other(store);
        ASSERT_EQ(other.TryLock(), CFileLock::State::kHeld);
        CFileLock::SetBound(0);
        EXPECT_EQ(a.Save(Boxes()), FALSE);
        CFileLock::SetBound(-1);
        EXPECT_EQ(a.SaveFailureText(),
                  ResString(42251) + QLatin1Char('\n') + store +
                      QStringLiteral("\nほかのウィンドウが名刺データを保存しているため、保存でき"
                                     "ませんでした。しばらくしてから、もう一度操作してください。") +
                      notSaved);
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        other.Unlock();
        EXPECT_EQ(a.Save(Boxes()), TRUE);
    }
    {
        SCOPED_TRACE("a file the other left that may not be read");
        const ScopedFileModesObeyed modes;
        SetUp();
        b.Add(Person("乙"));
        ASSERT_EQ(b.Save(Boxes()), TRUE);
        if (!MakeUnreadable(store))
            GTEST_SKIP() << "file modes are not enforced here; the other cases passed";
        change(a);
        CMessageBoxScript::Clear();
        EXPECT_EQ(a.Save(Boxes()), FALSE);
        const QString named = CPersonDataList::UnreadableFileText(store);
        EXPECT_EQ(Shown(), QStringList{named});
        EXPECT_EQ(a.SaveFailureText(), ResString(42251) + QLatin1Char('\n') + named + notSaved);
        ASSERT_TRUE(QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_EQ(OnDisk(), "山田:東京 鈴木:東京 佐藤:東京 乙");
        // Readable again: the next command takes the file in, and the changes go onto it.
        EXPECT_TRUE(a.ReadAgain(Boxes()));
        EXPECT_EQ(a.Save(Boxes()), TRUE);
        EXPECT_EQ(OnDisk(), "山田:東京 鈴木:大阪 佐藤:東京 乙 甲");
    }
    {
        SCOPED_TRACE("a damaged file");
        SetUp();
        const QByteArray damaged("not a card-record file");
        {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
        }
        change(a);
        CMessageBoxScript::Clear();
        EXPECT_EQ(a.Save(Boxes()), TRUE);
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_TRUE(Shown()[0].endsWith(
            QStringLiteral("カードデータを保存すると、元のファイルは QUORVI.PFD.bak として残"
                           "ります。")))
            << Shown()[0].toStdString();
        QFile kept(store + QStringLiteral(".bak"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
        EXPECT_EQ(OnDisk(), "山田:東京 鈴木:大阪 佐藤:東京 甲");
    }
}

namespace {

// The bytes of a card-record file of these persons (name, address).
QByteArray FileOf(std::initializer_list<std::pair<const char*, const char*>> persons)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QUORVI.PFD"));
    CPersonDataList s;
    for (const auto& [name, address] : persons)
        s.Add(Person(name, address));
    EXPECT_EQ(s.Save(Boxes(), path), TRUE);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Another program leaves the file empty, puts another store in its place, or the file has lost
// most of the persons this copy read, while a command runs or before it starts: nothing the
// command started from is dropped without a word. An empty file (the program never writes one)
// is a damaged file, named and kept aside; another store, or one that lost most of the persons,
// is named, the user asked whether to keep this copy's persons, and kept aside before the save
// writes over it. Each is said once.
TEST_F(StoreCopies, AFileEmptiedOrReplacedMeanwhileIsNotTakenForDeletions)
{
    const QString store = UserPfd();
    const QByteArray others = FileOf({{"乙1", ""}, {"乙2", ""}, {"乙3", ""}});
    const QByteArray mostLost = FileOf({{"山田", "東京"}});
    const QString emptied = QStringLiteral("ファイルが空（0 バイト）になっています。");
    const QString replaced =
        QStringLiteral("このウィンドウで読み込んだ 3 件のうち、ファイルにあるのは %1 件です");
    const struct {
        const char* what;
        QByteArray file;
        bool beforeTheCommand; // found as the command starts, else as it saves
        int answer;            // to the question of a replaced file
        QString told;
        const char* expected;
    } cases[] = {
        {"emptied", "", false, 0, emptied, "山田:東京 鈴木:東京 佐藤:東京 甲"},
        {"emptied before the command", "", true, 0, emptied, "山田:東京 鈴木:東京 佐藤:東京 甲"},
        {"another store, this copy's persons kept", others, false, IDYES, replaced.arg(0),
         "山田:東京 鈴木:東京 佐藤:東京 乙1 乙2 乙3 甲"},
        {"another store, its persons alone", others, false, IDNO, replaced.arg(0),
         "乙1 乙2 乙3 甲"},
        {"another store before the command", others, true, IDYES, replaced.arg(0),
         "山田:東京 鈴木:東京 佐藤:東京 乙1 乙2 乙3 甲"},
        {"most persons lost", mostLost, false, IDYES, replaced.arg(1),
         "山田:東京 鈴木:東京 佐藤:東京 甲"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.file);
        }
        CMessageBoxScript::Clear();
        if (c.answer)
            CMessageBoxScript::Push(c.answer);
        if (c.beforeTheCommand)
            a.ReadAgain(Boxes());
        a.Add(Person("甲"));
        ASSERT_EQ(a.Save(Boxes()), TRUE) << a.SaveFailureText().toStdString();
        ASSERT_EQ(Shown().size(), 1) << Shown().join('\n').toStdString();
        EXPECT_TRUE(Shown()[0].contains(QDir::toNativeSeparators(store)))
            << Shown()[0].toStdString();
        EXPECT_TRUE(Shown()[0].contains(c.told)) << Shown()[0].toStdString();
        EXPECT_TRUE(Shown()[0].contains(QStringLiteral("QUORVI.PFD.bak")))
            << Shown()[0].toStdString();
        EXPECT_EQ(OnDisk(), c.expected);
        QFile kept(store + QStringLiteral(".bak"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.file);
        kept.remove();
    }
}

// ---- Two processes ------------------------------------------------------------------------------

namespace {

constexpr const char* kProbeFolder = "QUORVI_STORE_PROBE_FOLDER";
constexpr const char* kProbeSide = "QUORVI_STORE_PROBE_SIDE";
constexpr int kRounds = 25;

bool WaitForFile(const QString& path)
{
    const QDeadlineTimer deadline(testtime::Left(testtime::Ms(240000)));
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QThread::msleep(5);
    return QFileInfo::exists(path);
}

void Touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

// The probe: one copy adding persons one at a time, each in a command of its own that starts
// from the file as it is and saves at once, as fast as it can.
TEST(StoreCopiesProbe, AddsPersonsOneAtATime)
{
    if (qEnvironmentVariableIsEmpty(kProbeFolder))
        GTEST_SKIP() << "runs in a process started by the test below";
    const QString folder = qEnvironmentVariable(kProbeFolder);
    const QString side = qEnvironmentVariable(kProbeSide);
    CProgramFolder::SetUserDir(folder + QStringLiteral("/user"));
    CPersonDataList store;
    ASSERT_EQ(store.Load(Boxes()), TRUE);
    Touch(folder + QLatin1Char('/') + side + QStringLiteral(".ready"));
    ASSERT_TRUE(WaitForFile(folder + QStringLiteral("/go")));
    for (int k = 0; k < kRounds; ++k) {
        store.ReadAgain(Boxes());
        store.Add(Person(QStringLiteral("%1-%2").arg(side).arg(k).toUtf8().constData()));
        ASSERT_EQ(store.Save(Boxes()), TRUE) << store.SaveFailureText().toStdString();
    }
    EXPECT_TRUE(CMessageBoxScript::History().empty());
}

// Two processes adding persons at the same instant, each save in turn: every person is kept.
TEST(StoreCopiesInProcesses, EveryPersonAddedAtTheSameInstantIsKept)
{
    if (!qEnvironmentVariableIsEmpty(kProbeFolder))
        GTEST_SKIP() << "this is a probe's process";
    ScopedTestFolders folders;
    const QString folder = folders.Path(QString());
    CProgramFolder::SetUserDir(folder + QStringLiteral("/user"));
    {
        CPersonDataList first;
        first.Add(Person("山田"));
        ASSERT_EQ(first.Save(Boxes()), TRUE);
    }
    std::vector<std::unique_ptr<QProcess>> probes;
    for (const char* side : {"A", "B"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kProbeFolder), folder);
        env.insert(QString::fromLatin1(kProbeSide), QString::fromLatin1(side));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=StoreCopiesProbe.*")});
        ASSERT_TRUE(p->waitForStarted(testtime::Ms(10000)));
        probes.push_back(std::move(p));
    }
    ASSERT_TRUE(WaitForFile(folder + QStringLiteral("/A.ready")));
    ASSERT_TRUE(WaitForFile(folder + QStringLiteral("/B.ready")));
    Touch(folder + QStringLiteral("/go"));
    for (auto& p : probes) {
        ASSERT_TRUE(p->waitForFinished(testtime::Left(testtime::Ms(240000))));
        const std::string output = p->readAll().toStdString();
        EXPECT_EQ(p->exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
    CPersonDataList saved;
    ASSERT_EQ(saved.Load(Boxes()), TRUE);
    EXPECT_EQ(saved.GetCount(), 1 + 2 * kRounds);
    EXPECT_GE(Find(saved, "山田"), 0);
    for (const char* side : {"A", "B"})
        for (int k = 0; k < kRounds; ++k)
            EXPECT_GE(Find(saved, QStringLiteral("%1-%2").arg(side).arg(k).toUtf8().constData()), 0)
                << side << k;
}
