#include "model/CPersonDataList.h"
#include "BoxSite.h"
#include "FileModesObeyed.h"
#include "FileNodes.h"
#include "NamedPipeWatch.h"
#include "TestFolders.h"
#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"
#include "platform/RegularFile.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// A record whose every string says where it lives ("n00", "f1-0-8", "x3").
std::unique_ptr<CPersonRecord> Numbered(const std::string& tag, WORD flags = 0)
{
    auto r = std::make_unique<CPersonRecord>();
    r->flags = flags;
    for (int l = 0; l < 2; ++l)
        for (int n = 0; n < 2; ++n)
            r->names[l][n] = tag + "n" + std::to_string(l) + std::to_string(n);
    for (int c = 0; c < 2; ++c)
        for (int l = 0; l < 2; ++l)
            for (int i = 0; i < 15; ++i)
                r->fields[c][l][i] = tag + "f" + std::to_string(c) + "-" + std::to_string(l) + "-" +
                    std::to_string(i);
    for (int i = 0; i < 4; ++i)
        r->extra[i] = tag + "x" + std::to_string(i);
    return r;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void PutWord(QByteArray& b, WORD v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
void PutString(QByteArray& b, const std::string& s)
{
    b.append(char(s.size()));
    b.append(s.data(), qsizetype(s.size()));
}

// A version 0x100 file written byte by byte: no extra strings per record.
QByteArray Version1File(const std::vector<std::string>& tags)
{
    QByteArray b("Karsetonium Profile Data");
    b.append(QByteArray(32 - b.size(), '\0'));
    PutWord(b, 0x100);
    PutWord(b, WORD(tags.size()));
    PutWord(b, 0);
    for (const std::string& t : tags) {
        PutWord(b, 0x0001);
        for (int i = 0; i < 64; ++i)
            PutString(b, i == 0 ? t : std::string());
    }
    return b;
}

void ExpectSameStore(const CPersonDataList& a, const CPersonDataList& b)
{
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i) {
        EXPECT_TRUE(a.GetRecord(i)->SameStrings(*b.GetRecord(i))) << i;
        EXPECT_EQ(a.GetRecord(i)->flags, b.GetRecord(i)->flags) << i;
    }
}

class PersonDataFile : public ::testing::Test {
protected:
    ScopedTestFolders folders;
    QString UserPfd() const { return CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD")); }
};

TEST_F(PersonDataFile, RoundTripWritesVersion200Layout)
{
    CPersonDataList store;
    store.Add(Numbered("a", 0x8003));
    store.Add(Numbered(S("日本"), 0));
    store.GetRecord(1)->fields[1][0][3] = std::string(300, 'L'); // a long string prefix
    ASSERT_EQ(store.Save(Boxes()), TRUE);

    const QByteArray bytes = ReadAll(UserPfd());
    EXPECT_EQ(bytes.left(32), QByteArray("Karsetonium Profile Data").append(QByteArray(8, '\0')));
    EXPECT_EQ(bytes.mid(32, 2), QByteArray("\x00\x02", 2));
    EXPECT_EQ(bytes.mid(34, 4), QByteArray("\x02\x00\x00\x00", 4));
    EXPECT_EQ(bytes.mid(38, 2), QByteArray("\x03\x80", 2)); // the first record's flags

    CPersonDataList loaded;
    loaded.Add(Numbered("old"));
    ASSERT_EQ(loaded.Load(Boxes()), TRUE);
    ExpectSameStore(store, loaded);
    EXPECT_EQ(loaded.m_version, CPersonDataList::kVersion);
    EXPECT_TRUE(CMessageBoxScript::History().empty());
}

TEST_F(PersonDataFile, Version100LoadsWithoutExtrasAndSavesAs200)
{
    const QString path = folders.Path(QStringLiteral("old.pfd"));
    WriteAll(path, Version1File({"one", "two"}));

    CPersonDataList store;
    ASSERT_EQ(store.Load(Boxes(), path), TRUE);
    ASSERT_EQ(store.GetCount(), 2);
    EXPECT_EQ(store.GetRecord(1)->names[0][0], "two");
    EXPECT_EQ(store.GetRecord(1)->flags, 1);
    for (const std::string& e : store.GetRecord(0)->extra)
        EXPECT_TRUE(e.empty());
    EXPECT_EQ(store.m_version, 0x200);

    ASSERT_EQ(store.Save(Boxes(), path), TRUE);
    const QByteArray saved = ReadAll(path);
    EXPECT_EQ(saved.mid(32, 2), QByteArray("\x00\x02", 2));
    EXPECT_EQ(saved.size(), Version1File({"one", "two"}).size() + 2 * 4); // four empty strings each
}

TEST_F(PersonDataFile, MissingFileAndForeignBanner)
{
    CPersonDataList store;
    store.Add(Numbered("keep"));
    EXPECT_EQ(store.Load(Boxes()), TRUE); // no file at all
    EXPECT_EQ(store.GetCount(), 1);

    QByteArray foreign("Karsetonium Profile Dat!");
    foreign.append(QByteArray(8, '\0')).append(QByteArray("\x00\x02\x00\x00\x00\x00", 6));
    WriteAll(UserPfd(), foreign);
    EXPECT_EQ(store.Load(Boxes()), FALSE);
    EXPECT_EQ(store.GetCount(), 1);
    EXPECT_EQ(store.GetRecord(0)->names[0][0], "keepn00");
    // The refusal is told, and the foreign file survives the next save as a copy.
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(QStringLiteral("QUORVI.PFD")));
    ASSERT_EQ(store.Save(Boxes()), TRUE);
    EXPECT_EQ(ReadAll(UserPfd() + QStringLiteral(".bak")), foreign);
    CPersonDataList again;
    ASSERT_EQ(again.Load(Boxes()), TRUE);
    ExpectSameStore(store, again);
}

// A file cut short is reported, leaves the store as it was, and is kept aside when the store is
// saved over it.
TEST_F(PersonDataFile, TruncatedFileIsRefusedWhole)
{
    CPersonDataList full;
    for (const char* t : {"a", "b", "c"})
        full.Add(Numbered(t));
    ASSERT_EQ(full.Save(Boxes()), TRUE);
    QByteArray bytes = ReadAll(UserPfd());
    bytes.chop(5);
    WriteAll(UserPfd(), bytes);

    CPersonDataList store;
    store.Add(Numbered("mine"));
    EXPECT_EQ(store.Load(Boxes()), FALSE);
    ASSERT_EQ(store.GetCount(), 1);
    EXPECT_EQ(store.GetRecord(0)->names[0][0], "minen00");
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(QStringLiteral("QUORVI.PFD")));

    ASSERT_EQ(store.Save(Boxes()), TRUE);
    EXPECT_EQ(ReadAll(UserPfd() + QStringLiteral(".bak")), bytes);
    CPersonDataList again;
    ASSERT_EQ(again.Load(Boxes()), TRUE);
    ExpectSameStore(store, again);
}

// A named pipe in place of the store (or a device, a folder) would hold the program at its
// start: it is not opened, the user is told, and the store is never saved over it.
TEST_F(PersonDataFile, ANamedPipeIsNotReadAndTheUserIsTold)
{
    QDir().mkpath(CProgramFolder::UserDir());
    CPersonDataList store;
    store.Add(Numbered("keep"));
    {
        NamedPipeWatch pipe(UserPfd());
        ASSERT_TRUE(pipe.Made());
        EXPECT_EQ(store.Load(Boxes()), TRUE);
        EXPECT_EQ(store.GetCount(), 1);
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(
            CMessageBoxScript::History()[0].text,
            QStringLiteral("カードデータのファイル %1 を読み込めませんでした。\n").arg(UserPfd()) +
                QStringLiteral("通常のファイルではないため読み込めません（名前付きパイプ、"
                               "デバイス、フォルダなど）。"));
        // Nor is it saved over: the pipe stays, and nothing is kept of it.
        EXPECT_EQ(store.Save(Boxes()), FALSE);
        EXPECT_EQ(store.GetUnreadableFile(), UserPfd());
        struct stat st { };
        ASSERT_EQ(::lstat(QFile::encodeName(UserPfd()).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_FALSE(QFile::exists(UserPfd() + QStringLiteral(".bak")));
        EXPECT_EQ(pipe.Openings(), 0);
    }
    CMessageBoxScript::Clear();
    CPersonDataList folder;
    EXPECT_EQ(folder.Load(Boxes(), folders.Path(QString())), TRUE);
    EXPECT_EQ(CMessageBoxScript::History().size(), 1u);
}

// A store that cannot be opened, though something is there, is no missing store: links that
// lead in a circle (directly or through others) or nowhere are named as such, a file that
// cannot be read with the cause; the records held stay, and nothing is saved over it.
TEST_F(PersonDataFile, AStoreThatCannotBeOpenedIsNamedAndKept)
{
    QDir().mkpath(CProgramFolder::UserDir());
    const QString store = UserPfd();
    // A link is named as one, and so is its circle.
    const QString circle = QStringLiteral(
        "リンクが循環しているため読み込めません（リンクの先をたどると、もとのリンクに戻ります）。");
    struct Case {
        const char* what;
        int links;     // of a circle beside the store's own; -1: a file that may not be read, -2: a
                       // link that leads nowhere
        QString cause; // ends the message
    } cases[] = {
        {"a link to itself", 0, circle},
        {"a circle of two links", 1, circle},
        {"a circle of three links", 2, circle},
        {"a file that may not be read", -1, QStringLiteral("ファイルを読む権限がありません。")},
        {"a link that leads nowhere", -2,
         QStringLiteral("リンクの行き先のファイルがないため読み込めません。")},
    };
    bool modesEnforced = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMessageBoxScript::Clear();
        // Root, too, may not read what its mode forbids.
        const ScopedFileModesObeyed modes;
        QStringList made = {store};
        if (c.links >= 0) {
            made = MakeLinkCircle(store, folders.Path(QString()), c.links);
            ASSERT_FALSE(made.isEmpty());
        } else if (c.links == -2) {
            ASSERT_TRUE(MakeLink(folders.Path(QStringLiteral("gone.pfd")), store));
        } else {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1 &&
                        f.setPermissions(QFileDevice::WriteOwner));
            f.close();
            if (QFile(store).open(QIODevice::ReadOnly)) {
                QFile::remove(store);
                modesEnforced = false;
                continue;
            }
        }
        const FileNode kept = LookAtNode(store);
        CPersonDataList list;
        list.Add(Numbered("keep"));
        EXPECT_EQ(list.Load(Boxes()), TRUE);
        EXPECT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.GetUnreadableFile(), store);
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(
            CMessageBoxScript::History()[0].text,
            QStringLiteral("カードデータのファイル %1 を読み込めませんでした。\n").arg(store) +
                c.cause);
        EXPECT_EQ(list.Save(Boxes()), FALSE);
        EXPECT_EQ(list.SaveFailureText(),
                  ResString(42251) + QLatin1Char('\n') + CMessageBoxScript::History()[0].text);
        EXPECT_EQ(list.GetUnreadableFile(), store);
        EXPECT_EQ(LookAtNode(store), kept);
        EXPECT_EQ(LookAtNode(store + QStringLiteral(".bak")), FileNode());
        for (const QString& path : made)
            ::unlink(QFile::encodeName(path).constData());
    }
    if (!modesEnforced)
        GTEST_SKIP() << "a file that may not be read: file modes are not enforced here; the "
                        "other cases passed";
}

// A file of no bytes holds nobody and nothing to keep: no word at the start, no copy at a save.
TEST_F(PersonDataFile, AnEmptyFileIsAnEmptyStore)
{
    QDir().mkpath(CProgramFolder::UserDir());
    WriteAll(UserPfd(), QByteArray());
    CPersonDataList store;
    EXPECT_EQ(store.Load(Boxes()), TRUE);
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(store.GetUnreadableFile(), QString());
    store.Add(Numbered("a"));
    EXPECT_EQ(store.Save(Boxes()), TRUE);
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    EXPECT_FALSE(QFileInfo::exists(UserPfd() + QStringLiteral(".bak")));
    CPersonDataList again;
    ASSERT_EQ(again.Load(Boxes()), TRUE);
    ExpectSameStore(store, again);
}

// A file that could not be read is read again once its cause is gone, and only then: a file
// given its mode back, a circle of links mended, a damaged file replaced. A damaged file that
// is still the same is not read, nor told of, again.
TEST_F(PersonDataFile, AFileThatCouldNotBeReadIsReadAgainOnceItCan)
{
    QDir().mkpath(CProgramFolder::UserDir());
    const QString store = UserPfd();
    CPersonDataList one;
    one.Add(Numbered("kept"));
    const QString good = folders.Path(QStringLiteral("good.pfd"));
    ASSERT_EQ(one.Save(Boxes(), good), TRUE);
    enum Kind { kNoAccess, kCircle, kDamaged };
    bool modesEnforced = true;
    for (const auto& [kind, what] :
         {std::pair{kNoAccess, "a file that may not be read"},
          std::pair{kCircle, "a circle of two links"}, std::pair{kDamaged, "a damaged file"}}) {
        SCOPED_TRACE(what);
        const ScopedFileModesObeyed modes;
        QStringList made = {store};
        QString mended = store; // where the file is put right
        switch (kind) {
        case kNoAccess:
            ASSERT_TRUE(QFile::copy(good, store));
            if (!MakeUnreadable(store)) {
                modesEnforced = false;
                QFile::remove(store);
                continue;
            }
            break;
        case kCircle:
            made = MakeLinkCircle(store, folders.Path(QString()), 1);
            ASSERT_EQ(made.size(), 2);
            mended = made[1];
            break;
        case kDamaged: WriteAll(store, "not a card-record file"); break;
        }
        CMessageBoxScript::Clear();
        CPersonDataList list;
        list.Load(Boxes());
        ASSERT_EQ(list.GetUnreadableFile(), store);
        EXPECT_EQ(list.IsUnreadableFileUnopened(), kind != kDamaged);
        // Nothing has changed: nothing is read, and nothing more is said.
        EXPECT_FALSE(list.ReadAgain(Boxes()));
        EXPECT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(list.GetUnreadableFile(), store);

        if (kind == kNoAccess)
            ASSERT_TRUE(
                QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        else
            ASSERT_TRUE(::unlink(QFile::encodeName(mended).constData()) == 0 &&
                        QFile::copy(good, mended));
        EXPECT_TRUE(list.ReadAgain(Boxes()));
        EXPECT_EQ(list.GetUnreadableFile(), QString());
        ExpectSameStore(list, one);
        // A save goes over the file (through its link) with nothing put aside.
        list.Add(Numbered("new"));
        EXPECT_EQ(list.Save(Boxes()), TRUE);
        EXPECT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral(".bak")));
        if (kind == kCircle) {
            EXPECT_TRUE(S_ISLNK(LookAtNode(store).type));
        }
        CPersonDataList saved;
        ASSERT_EQ(saved.Load(Boxes()), TRUE);
        ExpectSameStore(saved, list);
        for (const QString& path : made)
            ::unlink(QFile::encodeName(path).constData());
    }
    if (!modesEnforced)
        GTEST_SKIP() << "a file that may not be read: file modes are not enforced here; the "
                        "other cases passed";
}

// Records typed while the file could not be read are not dropped for the file's once it can be:
// the store keeps them, and the save over the file keeps the file's records aside and says where.
TEST_F(PersonDataFile, RecordsTypedMeanwhileAreSavedAndTheMendedFileKeptAside)
{
    const ScopedFileModesObeyed modes;
    QDir().mkpath(CProgramFolder::UserDir());
    const QString store = UserPfd();
    CPersonDataList one;
    one.Add(Numbered("kept"));
    ASSERT_EQ(one.Save(Boxes()), TRUE);
    const QByteArray bytes = ReadAll(store);
    if (!MakeUnreadable(store))
        GTEST_SKIP() << "file modes are not enforced here";
    CPersonDataList list;
    list.Load(Boxes());
    list.Add(Numbered("typed"));
    EXPECT_EQ(list.Save(Boxes()), FALSE);

    ASSERT_TRUE(QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    CMessageBoxScript::Clear();
    EXPECT_FALSE(list.ReadAgain(Boxes()));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetRecord(0)->names[0][0], "typedn00");
    EXPECT_EQ(list.Save(Boxes()), TRUE);
    EXPECT_EQ(ReadAll(store + QStringLiteral(".bak")), bytes);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("名刺データを %1 に保存しました。このファイルにあった名刺デー"
                             "タは読み込まれていないため、%1.bak として残してあります。")
                  .arg(store));
    CPersonDataList saved;
    ASSERT_EQ(saved.Load(Boxes()), TRUE);
    ExpectSameStore(saved, list);
}

// A copy kept earlier is never replaced: a file that could not be read is copied under the first
// name beside it that nothing has (no file, no link, even one leading nowhere, no folder), and
// the messages name that copy: the one at the reading, or the one after the save where the copy
// had to take another name.
TEST_F(PersonDataFile, ACopyKeptEarlierIsNeverReplaced)
{
    QDir().mkpath(CProgramFolder::UserDir());
    const QString store = UserPfd();
    const QString folder = QFileInfo(store).absolutePath();
    const auto copy = [&](const char* suffix) { return store + QLatin1String(suffix); };
    const auto told = [](const QString& name) {
        return QStringLiteral("\nカードデータを保存すると、元のファイルは %1 として残ります。")
            .arg(name);
    };
    CPersonDataList earlier;
    earlier.Add(Numbered("earlier"));
    ASSERT_EQ(earlier.Save(Boxes(), folders.Path(QStringLiteral("earlier.pfd"))), TRUE);
    ASSERT_TRUE(QFile::copy(folders.Path(QStringLiteral("earlier.pfd")), copy(".bak")));
    const QByteArray earlierBytes = ReadAll(copy(".bak"));
    ASSERT_TRUE(MakeLink(folders.Path(QStringLiteral("gone.pfd")), copy(".1.bak")));
    ASSERT_TRUE(QDir().mkdir(copy(".2.bak")));
    const QByteArray damaged("not a card-record file");
    WriteAll(store, damaged);

    CPersonDataList list;
    EXPECT_EQ(list.Load(Boxes()), FALSE);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.endsWith(told("QUORVI.PFD.3.bak")))
        << CMessageBoxScript::History()[0].text.toStdString();
    list.Add(Numbered("typed"));
    EXPECT_EQ(list.Save(Boxes()), TRUE);
    EXPECT_EQ(CMessageBoxScript::History().size(), 1u); // said at the reading
    EXPECT_EQ(ReadAll(copy(".bak")), earlierBytes);
    EXPECT_EQ(LookAtNode(copy(".1.bak")).link, QFile::encodeName(folders.Path("gone.pfd")));
    EXPECT_FALSE(QFileInfo::exists(folders.Path(QStringLiteral("gone.pfd"))));
    EXPECT_TRUE(QFileInfo(copy(".2.bak")).isDir());
    EXPECT_EQ(ReadAll(copy(".3.bak")), damaged);

    // The name told is taken before the save: the copy takes the next, and the save says so.
    const QByteArray damagedAgain("not a card-record file either");
    WriteAll(store, damagedAgain);
    CMessageBoxScript::Clear();
    CPersonDataList again;
    EXPECT_EQ(again.Load(Boxes()), FALSE);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.endsWith(told("QUORVI.PFD.4.bak")));
    WriteAll(copy(".4.bak"), "someone else's");
    again.Add(Numbered("typed"));
    EXPECT_EQ(again.Save(Boxes()), TRUE);
    EXPECT_EQ(ReadAll(copy(".4.bak")), QByteArray("someone else's"));
    EXPECT_EQ(ReadAll(copy(".5.bak")), damagedAgain);
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
    EXPECT_EQ(CMessageBoxScript::History()[1].text,
              QStringLiteral("名刺データを %1 に保存しました。このファイルにあった名刺デー"
                             "タは読み込まれていないため、%2 として残してあります。")
                  .arg(store, copy(".5.bak")));
    EXPECT_EQ(FolderEntries(folder),
              ".QUORVI.PFD.lock, QUORVI.PFD, QUORVI.PFD.1.bak, QUORVI.PFD.2.bak, "
              "QUORVI.PFD.3.bak, QUORVI.PFD.4.bak, QUORVI.PFD.5.bak, "
              "QUORVI.PFD.bak");
    CPersonDataList saved;
    ASSERT_EQ(saved.Load(Boxes()), TRUE);
    ExpectSameStore(saved, again);
}

// The copy the user was told of at the reading of a damaged file is that file's: where another
// file, or other contents, stand there when records typed meanwhile are saved over it, the save
// says where it kept them.
TEST_F(PersonDataFile, AFileOtherThanTheOneToldOfIsNamedWhereItIsKept)
{
    QDir().mkpath(CProgramFolder::UserDir());
    const QString store = UserPfd();
    for (const bool sameFile : {false, true}) {
        SCOPED_TRACE(sameFile ? "other contents written into the damaged file"
                              : "another file in the damaged file's place");
        WriteAll(store, "not a card-record file");
        CMessageBoxScript::Clear();
        CPersonDataList list;
        EXPECT_EQ(list.Load(Boxes()), FALSE);
        list.Add(Numbered("typed"));
        QByteArray other;
        if (sameFile) {
            other = "not a card-record file, and longer";
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.write(other) == other.size());
        } else {
            CPersonDataList good;
            good.Add(Numbered("good"));
            ASSERT_EQ(good.Save(Boxes()), TRUE);
            other = ReadAll(store);
        }
        EXPECT_FALSE(list.ReadAgain(Boxes()));
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.Save(Boxes()), TRUE);
        EXPECT_EQ(ReadAll(store + QStringLiteral(".bak")), other);
        ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
        EXPECT_EQ(CMessageBoxScript::History()[1].text,
                  QStringLiteral("名刺データを %1 に保存しました。このファイルにあった名刺デー"
                                 "タは読み込まれていないため、%1.bak として残してあります。")
                      .arg(store));
        QFile::remove(store + QStringLiteral(".bak"));
    }
}

// Where no copy can be kept, nothing is saved: a folder that takes no new file refuses the copy
// (named by the name it would have had), and a save that the disk refuses after the copy was
// made drops the copy. The file and an earlier copy stay as they were.
TEST_F(PersonDataFile, NothingIsSavedWhereTheCopyCannotBeKept)
{
    QDir().mkpath(CProgramFolder::UserDir());
    const QString store = UserPfd();
    const QString folder = QFileInfo(store).absolutePath();
    const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QByteArray damaged("not a card-record file");
    {
        // The records were saved once, before the file was damaged.
        CPersonDataList first;
        first.Add(Numbered("first"));
        ASSERT_EQ(first.Save(Boxes()), TRUE);
    }
    WriteAll(store + QStringLiteral(".bak"), "earlier");
    bool writesAll = false; // file modes are not enforced here
    for (const bool closedFolder : {true, false}) {
        SCOPED_TRACE(closedFolder ? "a folder that takes no new file" : "a full disk");
        WriteAll(store, damaged);
        const std::string before = FolderEntries(folder);
        CPersonDataList list;
        EXPECT_EQ(list.Load(Boxes()), FALSE);
        list.Add(Numbered("typed"));
        QString refused;
        {
            const ScopedFileModesObeyed modes;
            if (closedFolder) {
                ASSERT_TRUE(
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                if (QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) {
                    QFile::remove(folder + QStringLiteral("/probe"));
                    QFile::setPermissions(folder, writable);
                    writesAll = true;
                    continue;
                }
                refused = QStringLiteral("%1.1.bak\nファイルを使う権限がありません。").arg(store);
            } else {
                CAtomicFile::SetFailureHook([store](const QString& path) { return path == store; });
                refused = QStringLiteral("%1\nディスクの空きが足りません。").arg(store);
            }
            EXPECT_EQ(list.Save(Boxes()), FALSE);
            CAtomicFile::SetFailureHook({});
            QFile::setPermissions(folder, writable);
        }
        EXPECT_EQ(list.SaveFailureText(), ResString(42251) + QLatin1Char('\n') + refused);
        EXPECT_EQ(list.GetUnreadableFile(), store);
        EXPECT_EQ(FolderEntries(folder), before);
        EXPECT_EQ(ReadAll(store), damaged);
        EXPECT_EQ(ReadAll(store + QStringLiteral(".bak")), QByteArray("earlier"));
    }
    if (writesAll)
        GTEST_SKIP() << "a folder of mode 500 takes new files all the same: file modes are not "
                        "enforced here; the full disk passed";
}

TEST_F(PersonDataFile, FailedSaveLeavesOldFile)
{
    CPersonDataList store;
    store.Add(Numbered("a"));
    ASSERT_EQ(store.Save(Boxes()), TRUE);
    const QByteArray before = ReadAll(UserPfd());

    // The folder can take no new file: the temporary file cannot be made (by root neither).
    const ScopedFileModesObeyed modes;
    const QString dir = QFileInfo(UserPfd()).absolutePath();
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool writable = QFile(dir + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
    if (writable) {
        QFile::remove(dir + QStringLiteral("/probe"));
        QFile::setPermissions(
            dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "file modes are not enforced here";
    }
    store.Add(Numbered("b"));
    EXPECT_EQ(store.Save(Boxes()), FALSE);
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(UserPfd()), before);
    EXPECT_EQ(store.SaveFailureText(),
              ResString(42251) + QLatin1Char('\n') + UserPfd() +
                  QStringLiteral("\nファイルを使う権限がありません。"));
}

TEST(PersonDataList, FieldKindsLabelsAndOrder)
{
    struct Kind {
        int category, language, index, kind;
    };
    const Kind kinds[] = {
        {-2, 0, 0, 2}, {-2, 1, 0, 0}, {-2, 0, 1, 0}, {-1, 0, 0, 10}, {-1, 1, 1, 0}, {0, 0, 0, 1},
        {0, 1, 3, 5},  {0, 0, 7, 9},  {0, 0, 14, 0}, {1, 0, 5, 1},   {1, 1, 5, 1},  {1, 0, 6, 3},
        {1, 0, 9, 6},  {1, 1, 11, 8}, {1, 0, 0, 0},  {3, 0, 0, 0},   {0, 0, 15, 0},
    };
    for (const Kind& k : kinds)
        EXPECT_EQ(CPersonDataList::GetFieldKind(k.category, k.language, k.index), k.kind)
            << k.category << "/" << k.language << "/" << k.index;

    EXPECT_EQ(CPersonDataList::IsFieldAvailable(1, 1, 5), FALSE);
    EXPECT_EQ(CPersonDataList::IsFieldAvailable(0, 1, 0), FALSE);
    EXPECT_EQ(CPersonDataList::IsFieldAvailable(1, 0, 5), TRUE);
    EXPECT_EQ(CPersonDataList::IsFieldAvailable(0, 1, 1), TRUE);

    const int display1[15] = {5, 6, 7, 8, 9, 10, 11, 12, 0, 1, 2, 3, 4, 13, 14};
    for (int p = 0; p < 15; ++p) {
        EXPECT_EQ(CPersonDataList::GetDisplayIndex(1, p), display1[p]);
        EXPECT_EQ(CPersonDataList::GetDisplayIndex(0, p), p);
    }

    const int counts[][2] = {{-2, 2}, {-1, 1}, {0, 8}, {1, 13}, {7, 8}};
    for (const auto& c : counts)
        EXPECT_EQ(CPersonDataList::GetFieldCount(c[0]), c[1]);

    int count = 0;
    const auto* company = CPersonDataList::GetFieldLabel(1, 0, &count);
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(cp932::ToUtf8((*company)[0]), "会社名1");
    EXPECT_EQ(cp932::ToUtf8((*company)[14]), "メモ2");
    EXPECT_EQ(cp932::ToUtf8((*CPersonDataList::GetFieldLabel(-2, 1, nullptr))[1]), "NICKNAME");
    EXPECT_EQ(cp932::ToUtf8((*CPersonDataList::GetFieldLabel(0, 0, nullptr))[6]), "e-メール");
    EXPECT_EQ(CPersonDataList::GetFieldLabel(2, 0, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(PersonDataList, FieldTexts)
{
    CPersonDataList store;
    store.Add(Numbered("r"));
    const CPersonRecord* r = store.GetRecord(0);
    struct Field {
        int category, language, index;
        const char* text;
    };
    const Field fields[] = {
        {-2, 0, 0, "rn00"},     {-2, 1, 1, "rn11"}, {-2, 0, 2, ""},
        {-1, 0, 0, "rx0"},      {-1, 1, 3, "rx3"},  {0, 1, 4, "rf0-1-4"},
        {1, 0, 14, "rf1-0-14"}, {2, 0, 0, ""},      {0, 0, -1, ""},
    };
    for (const Field& f : fields)
        EXPECT_EQ(CPersonDataList::GetField(r, f.category, f.language, f.index), f.text)
            << f.category << "/" << f.language << "/" << f.index;
    EXPECT_EQ(store.GetFieldText(0, 1, 1, 2), "rf1-1-2");
    EXPECT_EQ(store.GetFieldText(1, 1, 1, 2), "");
    EXPECT_EQ(CPersonDataList::GetFieldInDisplayOrder(r, 1, 0, 8), "rf1-0-0");
    EXPECT_EQ(CPersonDataList::GetTel(r, 1, 0), "rf1-0-8");
    EXPECT_EQ(CPersonDataList::GetMobile(r, 0, 1), "rf0-1-4");
    EXPECT_EQ(CPersonDataList::GetEMail(r, 1, 1), "rf1-1-11");
    EXPECT_EQ(CPersonDataList::GetMemo(r, 0, 0), "rf0-0-8");
}

TEST(PersonDataList, CompositePhoneBookField)
{
    CPersonDataList store;
    auto r = std::make_unique<CPersonRecord>();
    r->names[0][0] = S("山田 太郎");
    r->names[0][1] = S("ヤマダ");
    r->fields[1][0][8] = S("TEL:03-1234-5678");
    r->fields[1][0][9] = S("携帯:090-1111-2222");
    r->fields[1][0][11] = S("E-mail:a@b.jp");
    r->fields[1][0][13] = S("memo");
    r->fields[0][0][3] = S("電話:06-1");
    store.Add(std::move(r));

    EXPECT_EQ(cp932::ToUtf8(store.GetFieldText(0, 1, 0, 15)),
              "MECARD:N:山田,太郎;SOUND:ﾔﾏﾀﾞ;TEL:0312345678;TEL:09011112222;EMAIL:a@b.jp;"
              "NOTE:memo;;");
    const std::string memory =
        "MEMORY:memo\r\nNAME1:山田 太郎\r\nNAME2:ﾔﾏﾀﾞ\r\nTEL1:0312345678\r\nTEL2:09011112222\r\n"
        "MAIL1:a@b.jp\r\n";
    EXPECT_EQ(cp932::ToUtf8(store.GetFieldText(0, 1, 0, 15, 1)), memory);
    EXPECT_EQ(cp932::ToUtf8(store.GetFieldText(0, 1, 0, 15, 0x301)), memory); // low byte only
    EXPECT_EQ(cp932::ToUtf8(store.GetFieldText(0, 0, 0, 15)),
              "MECARD:N:山田,太郎;SOUND:ﾔﾏﾀﾞ;TEL:061;;");
    EXPECT_EQ(store.GetFieldText(0, 1, 1, 15), ""); // no English telephone
    EXPECT_EQ(store.GetFieldText(0, -2, 0, 15), "");
}

TEST(PersonDataList, SelectionAndCurrentFlags)
{
    CPersonDataList store;
    for (int i = 0; i < 5; ++i)
        store.Add(Numbered(std::to_string(i), i == 4 ? 0x8000 : 0x0003));

    store.SetCurrent(2, TRUE);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(store.IsSelected(i), i == 2) << i;
        EXPECT_EQ(store.IsCurrent(i), i == 2) << i;
    }
    EXPECT_EQ(store.GetCurrent(), 2);
    EXPECT_EQ(store.GetRecord(4)->flags, 0x8000); // other bits untouched

    store.SetCurrent(2, FALSE);
    EXPECT_EQ(store.GetCurrent(), -1);
    EXPECT_EQ(store.IsSelected(2), TRUE);

    store.SetCurrent(1, TRUE);
    store.SetSelected(3, TRUE, TRUE); // clears the current flags first
    EXPECT_EQ(store.GetCurrent(), -1);
    EXPECT_EQ(store.IsSelected(1), TRUE);
    EXPECT_EQ(store.IsSelected(3), TRUE);

    store.SetCurrent(0, TRUE);
    store.SetSelected(-1, TRUE, FALSE);
    EXPECT_EQ(store.GetCurrent(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store.IsSelected(i), TRUE);
    store.SetSelected(-1, FALSE, TRUE);
    EXPECT_EQ(store.GetCurrent(), -1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store.IsSelected(i), FALSE);

    store.SetCurrent(4, TRUE);
    store.SetCurrent(-1, TRUE); // does nothing
    EXPECT_EQ(store.GetCurrent(), 4);
    store.SetCurrent(-1, FALSE);
    EXPECT_EQ(store.GetCurrent(), -1);
    store.SetSelected(9, TRUE, TRUE); // out of range: nothing
    EXPECT_EQ(store.IsSelected(9), FALSE);
    EXPECT_EQ(store.GetRecord(4)->flags, 0x8001);
}

TEST(PersonDataList, ListEditing)
{
    auto names = [](const CPersonDataList& s) {
        std::string out;
        for (int i = 0; i < s.GetCount(); ++i)
            out += s.GetRecord(i)->names[0][0].substr(0, 1);
        return out;
    };
    CPersonDataList store;
    store.Add(Numbered("a"));
    store.Add(Numbered("c"));
    store.InsertBefore(1, Numbered("b").release());
    store.InsertAfter(2, Numbered("d").release());
    store.InsertBefore(9, Numbered("x").release());
    store.InsertAfter(-1, Numbered("x").release());
    EXPECT_EQ(names(store), "abcd");
    store.SetAt(0, Numbered("e").release());
    store.SetAt(4, Numbered("x").release());
    store.RemoveAt(2);
    store.RemoveAt(7);
    EXPECT_EQ(names(store), "ebd");
    store.Swap(0, 2);
    store.Swap(0, 5);
    EXPECT_EQ(names(store), "dbe");
    EXPECT_EQ(store.GetRecord(3), nullptr);
    EXPECT_EQ(store.GetRecord(-1), nullptr);

    // Copy is deep; the same-record test compares strings only.
    CPersonDataList copy;
    copy.Add(Numbered("z"));
    copy.Copy(store);
    EXPECT_EQ(names(copy), "dbe");
    copy.GetRecord(0)->flags = 0x0003;
    EXPECT_EQ(store.IsSameRecord(0, copy.GetRecord(0)), TRUE);
    copy.GetRecord(0)->extra[3] += "!";
    EXPECT_EQ(store.IsSameRecord(0, copy.GetRecord(0)), FALSE);
    EXPECT_EQ(store.GetRecord(0)->extra[3], "dx3");
    EXPECT_EQ(store.IsSameRecord(3, copy.GetRecord(0)), TRUE); // beyond the list

    CPersonRecord blank;
    EXPECT_EQ(CPersonDataList::IsEmptyRecord(&blank), TRUE);
    blank.extra[2] = "x";
    EXPECT_EQ(CPersonDataList::IsEmptyRecord(&blank), FALSE);
    blank.flags = 3;
    CPersonDataList::ClearRecord(&blank);
    EXPECT_EQ(CPersonDataList::IsEmptyRecord(&blank), TRUE);
    EXPECT_EQ(blank.flags, 0);

    store.RemoveAll();
    EXPECT_EQ(store.GetCount(), 0);
}

} // namespace
