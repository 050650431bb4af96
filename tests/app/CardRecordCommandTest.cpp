// The card-record command of the main frame: the editor opens on a copy of the records, a
// person typed there with a completed address is kept and saved after OK, nothing after cancel,
// and nothing over a record file that could not be read; a business's own postal code completes
// its address and its name.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "CardRecordSupport.h"
#include "LockHolder.h"
#include "MenuClicks.h"
#include "UnkeptText.h"
#include "UserClick.h"
#include "WindowInput.h"
#include "print/CPrintSettings.h"

#include "app/CMainFrame.h"
#include "app/CQuorvi3Doc.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CPostalDictionary.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "quorvi_paths.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "tests/FileModesObeyed.h"
#include "tests/FileNodes.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using D = CPersonDataDialog;

void Type(D& dlg, int id, const char* utf8)
{
    qobject_cast<QLineEdit*>(dlg.Control(id))->setText(QString::fromUtf8(utf8));
}

TEST(CardRecordCommand, EditorAddsAPersonWithACompletedAddressAndSaves)
{
    ScopedTestFolders folders;
    CPostalDictionary dict; // as the start-up opens it
    ASSERT_EQ(dict.Open(QStringLiteral(QUORVI_DATA_DIR)), 1);
    ScriptedApp app;
    CQuorvi3Doc doc;
    CMainFrame frame(&doc);
    ASSERT_TRUE(frame.QueryCommand(ID_CARD_RECORDS).m_bEnabled);

    app.modalAnswers.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<D&>(d);
        dlg.show();
        Type(dlg, D::IDC_NAME, "山田太郎");
        Type(dlg, D::IDC_POSTAL, "1000005");
        qobject_cast<QPushButton*>(dlg.Control(D::IDC_ADDRESS_SEARCH))->click();
        qobject_cast<QPushButton*>(dlg.Control(D::IDC_OK))->click();
        return dlg.result();
    });
    frame.OnCommand(ID_CARD_RECORDS);
    ASSERT_EQ(app.m_persons.GetCount(), 1);
    const CPersonRecord* r = app.m_persons.GetRecord(0);
    EXPECT_EQ(cp932::ToUtf8(r->names[0][0]), "山田太郎");
    EXPECT_EQ(r->fields[0][0][0], "100-0005");
    EXPECT_EQ(cp932::ToUtf8(r->fields[0][0][1]), "東京都千代田区丸の内");

    // Saved: a fresh store reads the person back.
    CPersonDataList saved;
    ASSERT_TRUE(saved.Load(Boxes()));
    ASSERT_EQ(saved.GetCount(), 1);
    EXPECT_TRUE(saved.GetRecord(0)->SameStrings(*r));

    // Cancel leaves the application's records as they were.
    app.modalAnswers.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<D&>(d);
        dlg.show();
        EXPECT_EQ(dlg.m_list.GetCount(), 1);
        dlg.SelectRow(0);
        Type(dlg, D::IDC_NAME, "別人");
        CMessageBoxScript::Push(IDYES);
        dlg.reject();
        return dlg.result();
    });
    frame.OnCommand(ID_CARD_RECORDS);
    EXPECT_EQ(cp932::ToUtf8(app.m_persons.GetRecord(0)->names[0][0]), "山田太郎");

    // Photo cards have no records.
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetPhotoCard(1));
    EXPECT_FALSE(frame.QueryCommand(ID_CARD_RECORDS).m_bEnabled);
}

// A card without card data, saved.
void SavePlainCard(const QString& path)
{
    CQuorvi3Doc doc;
    doc.NewDocument(nullptr, 0, 1, 0);
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

// With a record file that is there but cannot be read (links in a circle, a file the user may
// not read), 作成 > 名刺データ names it and why before the editor opens; the records are still
// edited, but OK saves nothing over the file: the refusal names it again, the records stay in
// the window, and nothing is written.
TEST(CardRecordCommand, NothingIsSavedOverAnUnreadableRecordFileWhichIsNamed)
{
    const struct {
        const char* what;
        int links; // of a circle beside the file's own; -1: a file of mode 000
        QString cause;
    } cases[] = {
        {"a link to itself", 0, LinkCircleText()},
        {"a circle of two links", 1, LinkCircleText()},
        {"a file that may not be read", -1, QStringLiteral("ファイルを読む権限がありません。")},
    };
    bool readable = false; // file modes are not enforced here
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTestFolders folders;
        // Root, too, is kept out of a file of mode 000 while the program meets it.
        std::optional<ScopedFileModesObeyed> modes;
        if (c.links < 0)
            modes.emplace();
        const QString card = folders.Path(QStringLiteral("card.3zk"));
        ASSERT_NO_FATAL_FAILURE(SavePlainCard(card));
        const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
        const QString folder = QFileInfo(store).absolutePath();
        QByteArray bytes;
        if (c.links >= 0) {
            ASSERT_FALSE(MakeLinkCircle(store, folders.Path(QString()), c.links).isEmpty());
        } else {
            ASSERT_TRUE(SaveOnePerson());
            bytes = ReadFile(store);
            if (!MakeUnreadable(store)) {
                readable = true;
                continue;
            }
        }
        const FileNode kept = LookAtNode(store);
        const QString named =
            QStringLiteral("カードデータのファイル %1 を読み込めませんでした。\n").arg(store) +
            c.cause;

        ScriptedApp app;
        ASSERT_EQ(app.InitInstance({card}), 1);
        CMainFrame* frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        CMessageBoxScript::Clear();
        QStringList shownBeforeEditing;
        app.modalAnswers.push_back([&shownBeforeEditing](QDialog& d) {
            shownBeforeEditing = ShownTexts();
            return TypePersonAndOk(d);
        });
        ASSERT_TRUE(
            ChooseMenuItem(frame, QStringLiteral("作成"), QStringLiteral("名刺データ(&M)...")));
        EXPECT_TRUE(app.modalAnswers.empty());
        // Named before anything is typed, and again when OK is refused.
        EXPECT_EQ(shownBeforeEditing, QStringList{named});
        EXPECT_EQ(ShownTexts(), QStringList({named, ResString(42251) + QLatin1Char('\n') + named}));
        EXPECT_EQ(app.m_persons.GetCount(), 1);
        app.GetDocument()->SetModifiedFlag(FALSE);
        frame->close();
        app.ExitInstance();

        EXPECT_EQ(LookAtNode(store), kept);
        EXPECT_EQ(RecordFilesIn(folder), QStringList{QStringLiteral("QUORVI.PFD")});
        if (c.links < 0) {
            ASSERT_TRUE(QFile::setPermissions(store, QFileDevice::ReadOwner));
            EXPECT_EQ(ReadFile(store), bytes);
        }
    }
    if (readable)
        GTEST_SKIP() << "a file of mode 000 is read all the same: file modes are not enforced "
                        "here; the links passed";
}

// The names the record editor lists, shown, row by row.
QStringList ListedNames(D& editor)
{
    auto* table = qobject_cast<QTableWidget*>(editor.Control(D::IDC_LIST));
    QStringList names;
    for (int r = 0; table && r < table->rowCount(); ++r)
        names << (table->item(r, 0) ? table->item(r, 0)->text() : QString());
    return names;
}

// A record file that could not be read at the start and is put right while the program runs (a
// file given back its mode, a circle of links mended) is read again by 作成 > 名刺データ: the
// user meets its persons, and OK saves them with the one added, over the file, with nothing put
// aside. A person typed while it could not be read or saved (whose save was refused) is not
// dropped for the file's: the save keeps the file's records aside and says where, under a name
// of its own beside a copy kept earlier. So too where a damaged file the start named, in a
// folder that took no copy, was replaced by a good one: that is not the file the user was told
// would be kept.
TEST(CardRecordCommand, ARecordFileMendedMeanwhileIsReadAgain)
{
    enum Kind { kNoAccess, kCircle, kDamaged };
    const struct {
        const char* what;
        Kind kind;      // a file of mode 000, a circle of links, a damaged file in a closed folder
        bool typeFirst; // a person typed, and refused, before the file is mended
        bool earlierCopy; // QUORVI.PFD.bak is there from the start
    } cases[] = {
        {"a file given back its mode", kNoAccess, false, false},
        {"a circle of links mended", kCircle, false, false},
        {"a person typed before the file was given back its mode", kNoAccess, true, false},
        {"the same beside an earlier copy", kNoAccess, true, true},
        {"a person typed over a damaged file that a good one replaced", kDamaged, true, false},
    };
    bool readable = false; // file modes are not enforced here
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTestFolders folders;
        std::optional<ScopedFileModesObeyed> modes;
        if (c.kind != kCircle)
            modes.emplace();
        const QString card = folders.Path(QStringLiteral("card.3zk"));
        ASSERT_NO_FATAL_FAILURE(SavePlainCard(card));
        const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
        const QString folder = QFileInfo(store).absolutePath();
        const auto writable =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        ASSERT_TRUE(SaveOnePerson()); // 山田
        QByteArray bytes = ReadFile(store);
        const QByteArray earlier("an earlier copy");
        if (c.earlierCopy)
            WriteFile(store + QStringLiteral(".bak"), earlier);
        const QString copy = store + QLatin1String(c.earlierCopy ? ".1.bak" : ".bak");
        // Where the file with 山田 is put back.
        const QString held = folders.Path(QStringLiteral("circle1"));
        if (c.kind == kCircle) {
            ASSERT_TRUE(QFile::rename(store, folders.Path(QStringLiteral("held.pfd"))));
            ASSERT_EQ(MakeLinkCircle(store, folders.Path(QString()), 1).value(1), held);
        } else if (c.kind == kDamaged) {
            WriteFile(store, QByteArray(200, '\x9c'));
            const QString probe = folder + QStringLiteral("/probe");
            if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner) ||
                QFile(probe).open(QIODevice::WriteOnly)) {
                QFile::remove(probe);
                QFile::setPermissions(folder, writable);
                readable = true;
                continue;
            }
        } else if (!MakeUnreadable(store)) {
            readable = true;
            continue;
        }
        const auto mend = [&] {
            switch (c.kind) {
            case kCircle:
                return ::unlink(QFile::encodeName(held).constData()) == 0 &&
                    QFile::rename(folders.Path(QStringLiteral("held.pfd")), held);
            case kDamaged:
                // A good file takes the damaged one's place, in a folder open again.
                if (!QFile::setPermissions(folder, writable) || !SaveOnePerson())
                    return false;
                bytes = ReadFile(store);
                return true;
            case kNoAccess: break;
            }
            return QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
        const auto editorCommand = [&](ScriptedApp& app, QStringList* listed) {
            app.modalAnswers.push_back([listed](QDialog& d) {
                if (D* editor = ShownDialog<D>(d, "the record editor"))
                    *listed = ListedNames(*editor);
                return TypePersonAndOk(d);
            });
            ASSERT_TRUE(ChooseMenuItem(app.GetMainFrame(), QStringLiteral("作成"),
                                       QStringLiteral("名刺データ(&M)...")));
            EXPECT_TRUE(app.modalAnswers.empty());
        };

        CMessageBoxScript::Clear();
        ScriptedApp app;
        ASSERT_EQ(app.InitInstance({card}), 1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.GetMainFrame()));
        QStringList listed;
        if (c.typeFirst) {
            editorCommand(app, &listed);
            EXPECT_EQ(listed, QStringList());
            EXPECT_EQ(app.m_persons.GetCount(), 1);
            const QString named =
                QStringLiteral("カードデータのファイル %1 を読み込めませんでした。").arg(store);
            if (c.kind == kDamaged)
                // Named at the start with the copy a save keeps; the copy is refused.
                EXPECT_EQ(ShownTexts(),
                          QStringList({named +
                                           QStringLiteral("ファイルが壊れている可能性があります。"
                                                          "\nカードデータを保存すると、元のファイ"
                                                          "ルは QUORVI.PFD.bak として残ります。"),
                                       ResString(42251) + QLatin1Char('\n') + copy +
                                           QStringLiteral("\nファイルを使う権限がありません。")}));
            else
                EXPECT_EQ(ShownTexts().size(), 3); // at the start, before the editor, refused
        }
        ASSERT_TRUE(mend());
        CMessageBoxScript::Clear();
        editorCommand(app, &listed);
        QStringList files = {QStringLiteral("QUORVI.PFD")};
        if (c.typeFirst) {
            EXPECT_EQ(listed, QStringList{QStringLiteral("Yamada")});
            EXPECT_EQ(ShownTexts(), QStringList{KeptAsideText(store, copy)});
            EXPECT_EQ(ReadFile(copy), bytes);
            files << QFileInfo(copy).fileName();
        } else {
            EXPECT_EQ(listed, QStringList{QStringLiteral("山田")});
            EXPECT_EQ(ShownTexts(), QStringList());
        }
        if (c.earlierCopy) {
            EXPECT_EQ(ReadFile(store + QStringLiteral(".bak")), earlier);
            files << QStringLiteral("QUORVI.PFD.bak");
        }
        EXPECT_EQ(RecordFilesIn(folder), files);
        app.GetDocument()->SetModifiedFlag(FALSE);
        app.GetMainFrame()->close();
        app.ExitInstance();

        if (c.kind == kCircle) {
            EXPECT_TRUE(S_ISLNK(LookAtNode(store).type)) << "the link was replaced";
        }
        CPersonDataList saved;
        ASSERT_TRUE(saved.Load(Boxes()));
        QStringList names;
        for (int i = 0; i < saved.GetCount(); ++i)
            names << cp932::ToQString(saved.GetRecord(i)->names[0][0]);
        EXPECT_EQ(names,
                  c.typeFirst ? QStringList({"Yamada", "Yamada"})
                              : QStringList({QStringLiteral("山田"), "Yamada"}));
    }
    if (readable)
        GTEST_SKIP() << "a file of mode 000 is read, or a folder of mode 500 written, all the "
                        "same: file modes are not enforced here; the circle of links passed";
}

namespace {

// The program started on a plain card, its main window shown, with a record file of persons
// named 並行 01, 並行 02 ...
void StartWithPersons(ScriptedApp& app, ScopedTestFolders& folders, int persons)
{
    CPersonDataList store;
    for (int i = 1; i <= persons; ++i) {
        store.Add(std::make_unique<CPersonRecord>());
        store.GetRecord(i - 1)->names[0][0] = cp932::FromUtf8(
            QStringLiteral("並行 %1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
    }
    ASSERT_TRUE(store.Save(Boxes()));
    const QString card = folders.Path(QStringLiteral("card.3zk"));
    ASSERT_NO_FATAL_FAILURE(SavePlainCard(card));
    ASSERT_EQ(app.InitInstance({card}), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.GetMainFrame()));
}

// 作成 > 名刺データ from the menu, the editor answered by answer.
void EditRecords(ScriptedApp& app, std::function<int(QDialog&)> answer)
{
    app.modalAnswers.push_back(std::move(answer));
    ASSERT_TRUE(ChooseMenuItem(app.GetMainFrame(), QStringLiteral("作成"),
                               QStringLiteral("名刺データ(&M)...")));
    EXPECT_TRUE(app.modalAnswers.empty());
}

void EndProgram(ScriptedApp& app)
{
    app.GetDocument()->SetModifiedFlag(FALSE);
    app.GetMainFrame()->close();
    app.ExitInstance();
}

QStringList SavedNames()
{
    CPersonDataList saved;
    EXPECT_TRUE(saved.Load(Boxes()));
    QStringList names;
    for (int i = 0; i < saved.GetCount(); ++i)
        names << cp932::ToQString(saved.GetRecord(i)->names[0][0]);
    return names;
}

} // namespace

// With 作成 > 名刺データ open on a record file of 21 persons, another program leaves the file
// empty (a sync tool, a writer that crashed) or puts another record file in its place; a person
// is typed and OK clicked. Nothing is dropped without a word: the empty file is named as damaged
// and kept aside, and the 21 are saved with the new person; the other file is named, the user
// asked whether to keep the 21 (はい), and kept aside too.
TEST(CardRecordCommand, AFileEmptiedOrReplacedWhileTheEditorIsOpenIsNamedAndKeptAside)
{
    const QByteArray others = [] {
        QTemporaryDir dir;
        CPersonDataList other;
        for (const char* name : {"乙1", "乙2", "乙3"}) {
            other.Add(std::make_unique<CPersonRecord>());
            other.GetRecord(other.GetCount() - 1)->names[0][0] = cp932::FromUtf8(name);
        }
        const QString path = dir.filePath(QStringLiteral("QUORVI.PFD"));
        EXPECT_TRUE(other.Save(Boxes(), path));
        return ReadFile(path);
    }();
    const struct {
        const char* what;
        QByteArray file;
        int answer;
        QString told;
        int saved;
    } cases[] = {
        {"emptied", "", 0, QStringLiteral("ファイルが空（0 バイト）になっています。"), 22},
        {"replaced", others, IDYES,
         QStringLiteral("このウィンドウで読み込んだ 21 件のうち、ファイルにあるのは 0 件です"), 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTestFolders folders;
        ScriptedApp app;
        ASSERT_NO_FATAL_FAILURE(StartWithPersons(app, folders, 21));
        const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
        CMessageBoxScript::Clear();
        if (c.answer)
            CMessageBoxScript::Push(c.answer);
        EditRecords(app, [&](QDialog& d) {
            WriteFile(store, c.file);
            return TypePersonAndOk(d);
        });
        ASSERT_EQ(ShownTexts().size(), 1) << ShownTexts().join('\n').toStdString();
        EXPECT_TRUE(ShownTexts()[0].contains(store)) << ShownTexts()[0].toStdString();
        EXPECT_TRUE(ShownTexts()[0].contains(c.told)) << ShownTexts()[0].toStdString();
        EXPECT_TRUE(ShownTexts()[0].contains(QStringLiteral("QUORVI.PFD.bak")));
        EXPECT_EQ(ReadFile(store + QStringLiteral(".bak")), c.file);
        const QStringList saved = SavedNames();
        EXPECT_EQ(saved.size(), c.saved) << saved.join(' ').toStdString();
        EXPECT_TRUE(saved.contains(QStringLiteral("並行 21")));
        EXPECT_TRUE(saved.contains(QStringLiteral("Yamada")));
        EndProgram(app);
    }
}

// Another copy of the program, stopped (SIGSTOP) in its save, holds the records' lock when OK is
// clicked in 作成 > 名刺データ: the window keeps turning, after a moment a box says that another
// window saves the records, and the save gives up at the bound, naming the person not saved and
// leaving the file as it was. The person typed is not lost: once the other copy is gone, the
// editor lists it and OK saves it.
TEST(CardRecordCommand, AStoppedCopysLockIsWaitedForInATurningWindowAndNothingIsLost)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    ASSERT_NO_FATAL_FAILURE(StartWithPersons(app, folders, 1));
    const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
    const QByteArray before = ReadFile(store);
    AnotherCopysLock other(store, true);
    ASSERT_TRUE(other.holder.Holds());
    CMessageBoxScript::Clear();
    QElapsedTimer clock;
    EditRecords(app, [&](QDialog& d) {
        clock.start();
        return TypePersonAndOk(d);
    });
    EXPECT_GE(clock.elapsed(), AnotherCopysLock::kBound);
    EXPECT_EQ(other.box.Text(), QStringLiteral("ほかのウィンドウが名刺データを保存しています。"));
    EXPECT_GT(other.box.Turns(), 10);
    EXPECT_EQ(ShownTexts(),
              QStringList{ResString(42251) + QLatin1Char('\n') + store +
                          QStringLiteral("\nほかのウィンドウが名刺データを保存しているため、保存"
                                         "できませんでした。しばらくしてから、もう一度操作して"
                                         "ください。\n次の名刺データは保存されていません。\n"
                                         "Yamada（追加）")});
    EXPECT_EQ(ReadFile(store), before);

    other.holder.Release();
    QStringList listed;
    EditRecords(app, [&](QDialog& d) {
        if (D* editor = ShownDialog<D>(d, "the record editor")) {
            listed = ListedNames(*editor);
            QWidget* ok = editor->Control(D::IDC_OK);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            return editor->result();
        }
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(listed, (QStringList{QStringLiteral("並行 01"), QStringLiteral("Yamada")}));
    EXPECT_EQ(SavedNames(), listed);
    EndProgram(app);
}

// 作成 > 名刺データ: a surname typed with 𠮷 (and 😀), which the record file cannot keep, is
// told about as it is typed, naming them and what is stored; after 追加 and OK the saved file
// holds what the message said.
TEST(CardRecordCommand, CharactersTheRecordFileCannotKeepAreToldBeforeTheyAreSaved)
{
    ScopedTestFolders folders;
    const QString card = folders.Path(QStringLiteral("card.3zk"));
    ASSERT_NO_FATAL_FAILURE(SavePlainCard(card));
    ScriptedApp app;
    ASSERT_EQ(app.InitInstance({card}), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.GetMainFrame()));
    CMessageBoxScript::Clear();
    QStringList told;
    app.modalAnswers.push_back([&told](QDialog& d) {
        auto* editor = ShownDialog<D>(d, "the record editor");
        if (!editor)
            return int(QDialog::Rejected);
        QWidget* name = editor->Control(D::IDC_NAME);
        QTest::mouseClick(name, Qt::LeftButton);
        EXPECT_TRUE(name->hasFocus());
        windowinput::Commit(name, QString::fromUtf8("𠮷野家①😀髙"));
        told = ShownTexts();
        UserClick(editor->Control(D::IDC_ADD));
        UserClick(editor->Control(D::IDC_OK));
        return editor->result();
    });
    ASSERT_TRUE(ChooseMenuItem(app.GetMainFrame(), QStringLiteral("作成"),
                               QStringLiteral("名刺データ(&M)...")));
    EXPECT_TRUE(app.modalAnswers.empty());
    EXPECT_EQ(told, QStringList{UnkeptText("名前", "「𠮷」「😀」", "?野家①?髙")});
    EXPECT_EQ(ShownTexts(), told) << "told once";
    app.GetDocument()->SetModifiedFlag(FALSE);
    app.GetMainFrame()->close();
    app.ExitInstance();

    CPersonDataList saved;
    ASSERT_TRUE(saved.Load(Boxes()));
    ASSERT_EQ(saved.GetCount(), 1);
    EXPECT_EQ(saved.GetRecord(0)->names[0][0], cp932::FromUtf8("?野家①?髙"));
}

// Real business codes of the shipped dictionary: a newspaper's regional office, a city hall, a
// company in a high-rise whose floors have a code range of their own.
TEST(CardRecordCommand, BusinessCodeCompletesTheCompanyRecord)
{
    ScopedTestFolders folders;
    CPostalDictionary dict;
    ASSERT_EQ(dict.Open(QStringLiteral(QUORVI_DATA_DIR)), 1);
    ScriptedApp app;
    CQuorvi3Doc doc;
    CMainFrame frame(&doc);
    const struct {
        const char* postal;
        const char* address;
        const char* company;
    } cases[] = {
        {"060-8621", "北海道札幌市中央区北一条西６丁目１－２アーバンネット札幌ビル２Ｆ",
         "株式会社　日本経済新聞社　札幌支社"},
        {"5308201", "大阪府大阪市北区中之島１－３－２０", "大阪市役所"},
        {"100-6080", "東京都千代田区霞が関３丁目２－５霞ヶ関ビル１６、２０～２５階",
         "伊藤忠テクノソリューションズ　株式会社"},
    };
    app.modalAnswers.push_back([&](QDialog& d) {
        auto& dlg = dynamic_cast<D&>(d);
        dlg.resize(1024, 700);
        dlg.show();
        UserClick(dlg.Control(D::IDC_COMPANY));
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.Control(D::IDC_COMPANY))->isChecked());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.postal);
            Type(dlg, D::IDC_COMPANY1, "");
            Type(dlg, D::IDC_ADDRESS1, "");
            Type(dlg, D::IDC_POSTAL, c.postal);
            UserClick(dlg.Control(D::IDC_ADDRESS_SEARCH));
            auto text = [&](int id) {
                return qobject_cast<QLineEdit*>(dlg.Control(id))->text().toStdString();
            };
            EXPECT_EQ(text(D::IDC_ADDRESS1), c.address);
            EXPECT_EQ(text(D::IDC_COMPANY1), c.company);
            EXPECT_EQ(text(D::IDC_POSTAL).size(), 8u);
        }
        Type(dlg, D::IDC_NAME, "山田太郎");
        UserClick(dlg.Control(D::IDC_OK));
        return dlg.result();
    });
    frame.OnCommand(ID_CARD_RECORDS);
    ASSERT_EQ(app.m_persons.GetCount(), 1);
    const CPersonRecord* r = app.m_persons.GetRecord(0);
    EXPECT_EQ(cp932::ToUtf8(r->fields[1][0][0]), "伊藤忠テクノソリューションズ　株式会社");
    EXPECT_EQ(r->fields[1][0][5], "100-6080");
}

} // namespace
