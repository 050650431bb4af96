// The user sheets' file as the paper dialog and the user-sheet list meet it: a file that cannot
// be read whole is named with its cause where it is read, the sheets read are offered, and the
// file is kept beside itself before the list saves over it; one that cannot be read at all (a
// link that leads nowhere, a named pipe) is named with its cause where it is read and where the
// list is saved; an edit saved after another running copy of the program saved the file keeps
// that copy's sheets; and a save waits for another copy's lock in a window that keeps turning,
// or asks where no lock can be had.
#include "FileNodes.h"
#include "LockHolder.h"
#include "PaperFixtures.h"
#include "TestFolders.h"
#include "WindowInput.h"

#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "print/CPaperSelectDialog.h"
#include "print/CUserSheetEditDialog.h"
#include "print/CUserSheetListDialog.h"
#include "res/StringTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace paperfix;
using Ed = CUserSheetEditDialog;

namespace {

class UserSheetFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = folders.UseProgramDir();
        WriteVli(program + QStringLiteral("/DEFAULT.VLI"),
                 File("ID = 5.0", Record("ﾕｰｻﾞｰｼｰﾄ", "", "既定")));
        WriteVli(program + QStringLiteral("/QUORVI3.VLI"),
                 File("ID = 5.0", Record("名刺", "ヒサゴ", "BM101S～104S")));
        CMessageBoxScript::Clear();
    }
    void TearDown() override { CMessageBoxScript::Clear(); }

    QString UserFile() const { return CProgramFolder::UserFilePath(QStringLiteral("USER.VLI")); }

    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QStringList Names(const CPaperInfoList& papers)
    {
        QStringList out;
        for (const auto& p : papers)
            out << cp932::ToQString(p->m_strProductName);
        return out;
    }
    // The sheets the user file holds, as the list reads them.
    QStringList SheetsInTheFile() const
    {
        CUserSheetListDialog dlg;
        dlg.LoadPaperFile(QStringLiteral("USER.VLI"), 1);
        return Names(dlg.Papers());
    }
    static QStringList Texts()
    {
        QStringList out;
        for (const auto& m : CMessageBoxScript::History())
            out << (m.id ? QString::number(m.id) : m.text);
        return out;
    }

    // Runs the list as the user does: act works on it, then 保存して終了.
    static bool EditAndSave(const std::function<void(CUserSheetListDialog&)>& act)
    {
        return CUserSheetListDialog::EditUserSheets(nullptr, [&act](QDialog& d) {
            auto& dlg = dynamic_cast<CUserSheetListDialog&>(d);
            dlg.setResult(-1);
            dlg.show();
            act(dlg);
            if (dlg.isVisible())
                dlg.Button(IDOK)->click();
            dlg.hide();
            return dlg.result();
        });
    }
    // 修正 on the named sheet: its label width typed anew.
    static void ChangeWidth(CUserSheetListDialog& dlg, const QString& name, const char* width)
    {
        const auto items = dlg.List()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        dlg.List()->setCurrentItem(items[0]);
        dlg.m_runEditor = [width](QDialog& e) {
            auto& editor = dynamic_cast<Ed&>(e);
            editor.show();
            editor.FieldEdit(Ed::kLabelW)->setText(QString::fromUtf8(width));
            editor.Button(IDOK)->click();
            return editor.result();
        };
        dlg.Button(CUserSheetListDialog::IDC_EDIT)->click();
    }
    static void Delete(CUserSheetListDialog& dlg, const QString& name)
    {
        const auto items = dlg.List()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        dlg.List()->setCurrentItem(items[0]);
        CMessageBoxScript::Push(IDYES);
        dlg.Button(CUserSheetListDialog::IDC_DELETE)->click();
    }
    static double WidthOf(const QString& name, const CPaperInfoList& papers)
    {
        for (const auto& p : papers)
            if (cp932::ToQString(p->m_strProductName) == name && !p->m_Front.m_Blocks.empty())
                return p->m_Front.m_Blocks[0].m_dWidth;
        return -1;
    }

    ScopedTestFolders folders;
    QString program;
};

// A user sheet as the editor makes it: ten business cards of 91 x 55 mm on A4, in millimetres.
std::string UserSheet(const char* name)
{
    return std::string("GroupName = ﾕｰｻﾞｰｼｰﾄ\nCompanyName = ユーザーシート\nProductName = ") +
        name +
        "\nSheetUse = \nSheetSurfaces = \nSheetType = 0,1,2,0\nSheetSize = 210.000,297.000\n"
        "Fixed = 0,91.000,55.000\nFixedHorzPos = 14.000,105.000\n"
        "FixedVertPos = 11.000,66.000,121.000,176.000,231.000\n\n";
}

const std::string kFive = File("ID = 5.0",
                               Record("ﾕｰｻﾞｰｼｰﾄ", "", "一") + Record("ﾕｰｻﾞｰｼｰﾄ", "", "二") +
                                   Record("ﾕｰｻﾞｰｼｰﾄ", "", "三") + Record("ﾕｰｻﾞｰｼｰﾄ", "", "四") +
                                   Record("ﾕｰｻﾞｰｼｰﾄ", "", "五"));

} // namespace

// USER.VLI cut inside its fifth sheet: the paper dialog (as the program starts) names the file
// and the cause and offers the four whole sheets; 保存して終了 keeps the damaged file as
// USER.VLI.bak, byte for byte, before it writes the four, and says nothing more, since the
// reading named that copy already.
TEST_F(UserSheetFile, ADamagedFileIsNamedAndKeptAsideBeforeTheSave)
{
    WriteVli(UserFile(), kFive);
    QByteArray whole = Bytes(UserFile());
    const qsizetype fifth = whole.indexOf(cp932::FromUtf8("五").c_str());
    const qsizetype cut = whole.indexOf("FixedHorzPos", fifth) + 20; // inside its numbers
    ASSERT_GT(fifth, 0);
    const QByteArray damaged = whole.left(cut);
    Put(UserFile(), damaged);

    CPaperSelectDialog paper;
    ASSERT_EQ(paper.LoadStandardFiles(), 1);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u) << Texts().join('\n').toStdString();
    const QString told = CMessageBoxScript::History()[0].text;
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(UserFile()))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("途中で終わっています"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("4 件"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("USER.VLI.bak"))) << told.toStdString();
    EXPECT_EQ(Names(paper.Papers()).mid(1),
              (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                           QStringLiteral("四")}));

    // The list reads the same file: it is not named again.
    QStringList listed;
    ASSERT_TRUE(EditAndSave([&](CUserSheetListDialog& dlg) { listed = Names(dlg.Papers()); }));
    EXPECT_EQ(listed.size(), 4);
    EXPECT_EQ(CMessageBoxScript::History().size(), 1u) << Texts().join('\n').toStdString();
    const QString copy = UserFile() + QStringLiteral(".bak");
    EXPECT_EQ(Bytes(copy), damaged);
    EXPECT_EQ(SheetsInTheFile(), listed);
    EXPECT_TRUE(Bytes(UserFile()).endsWith("END\r\n"));

    // Damaged once more (a .bak is there now): the next copy takes USER.VLI.1.bak, and a save
    // made without the reading's message names it.
    Put(UserFile(), damaged);
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDOK); // the message of the reading
    ASSERT_TRUE(EditAndSave([](CUserSheetListDialog&) {}));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u) << Texts().join('\n').toStdString();
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(QStringLiteral("USER.VLI.1.bak")));
    EXPECT_EQ(Bytes(copy + QStringLiteral("")), damaged);
    EXPECT_EQ(Bytes(UserFile() + QStringLiteral(".1.bak")), damaged);

    // Damaged after the list read it: the save keeps it all the same, and says where.
    CMessageBoxScript::Clear();
    const QByteArray third = whole.left(cut - 3);
    ASSERT_TRUE(EditAndSave([&](CUserSheetListDialog&) { Put(UserFile(), third); }));
    EXPECT_EQ(Bytes(UserFile() + QStringLiteral(".2.bak")), third);
    ASSERT_FALSE(CMessageBoxScript::History().empty());
    EXPECT_TRUE(CMessageBoxScript::History().back().text.contains(
        QDir::toNativeSeparators(UserFile() + QStringLiteral(".2.bak"))))
        << Texts().join('\n').toStdString();

    // A whole file is not kept.
    CMessageBoxScript::Clear();
    ASSERT_TRUE(EditAndSave([](CUserSheetListDialog&) {}));
    EXPECT_TRUE(CMessageBoxScript::History().empty()) << Texts().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(UserFile() + QStringLiteral(".3.bak")));
}

// Cut in its banner, the file has no version line: named, the default sheets offered, and kept
// before the list writes over it.
TEST_F(UserSheetFile, AFileWithoutItsVersionLineIsKeptToo)
{
    WriteVli(UserFile(), kFive);
    const QByteArray damaged = Bytes(UserFile()).left(6);
    Put(UserFile(), damaged);
    QStringList listed;
    CMessageBoxScript::Push(IDOK);
    ASSERT_TRUE(EditAndSave([&](CUserSheetListDialog& dlg) { listed = Names(dlg.Papers()); }));
    EXPECT_EQ(listed, QStringList{QStringLiteral("既定")});
    ASSERT_GE(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(QStringLiteral("USER.VLI.bak")))
        << Texts().join('\n').toStdString();
    EXPECT_EQ(Bytes(UserFile() + QStringLiteral(".bak")), damaged);
    EXPECT_EQ(SheetsInTheFile(), listed);
}

// USER.VLI a link that leads nowhere or a named pipe: the paper dialog names the file and the
// cause as it reads the sheets, the list (reading the same file) offers the default sheets, and
// 保存して終了 is refused with the same cause; the node stays as it was, and nothing is put
// beside it.
TEST_F(UserSheetFile, ALinkToNowhereOrANamedPipeIsNamedWhereReadAndWhereSaved)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        QString read, write; // the causes given
    };
    const Case cases[] = {
        {"link to nowhere",
         [](const QString& path) { return MakeLink(QStringLiteral("gone/USER.VLI"), path); },
         QStringLiteral("リンクの行き先のファイルがないため読み込めません。"),
         QStringLiteral("リンクの行き先のファイルがないため書き込めません。")},
        {"named pipe", MakeNamedPipe,
         QStringLiteral("通常のファイルではないため読み込めません（名前付きパイプ、デバイス、"
                        "フォルダなど）。"),
         QStringLiteral("通常のファイルではないため書き込めません（名前付きパイプ、デバイス、"
                        "行き先のないリンクなど）。")},
    };
    const QString shown = QDir::toNativeSeparators(QFileInfo(UserFile()).absoluteFilePath());
    const QString folder = QFileInfo(UserFile()).absolutePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make(UserFile()));
        const FileNode node = LookAtNode(UserFile());
        CMessageBoxScript::Clear();

        CPaperSelectDialog paper;
        ASSERT_EQ(paper.LoadStandardFiles(), 1);
        const QString named =
            QStringLiteral("ユーザーシートのファイル %1 を読み込めませんでした。\n").arg(shown) +
            c.read;
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u) << Texts().join('\n').toStdString();
        EXPECT_EQ(CMessageBoxScript::History()[0].text, named);

        // 保存して終了, refused; then キャンセル.
        QStringList listed;
        int runs = 0;
        EXPECT_FALSE(CUserSheetListDialog::EditUserSheets(nullptr, [&](QDialog& d) {
            auto& dlg = dynamic_cast<CUserSheetListDialog&>(d);
            dlg.setResult(-1);
            dlg.show();
            if (runs++ == 0)
                listed = Names(dlg.Papers());
            dlg.Button(runs == 1 ? IDOK : IDCANCEL)->click();
            dlg.hide();
            return dlg.result();
        }));
        EXPECT_EQ(listed, QStringList{QStringLiteral("既定")});
        ASSERT_EQ(CMessageBoxScript::History().size(), 2u) << Texts().join('\n').toStdString();
        EXPECT_EQ(CMessageBoxScript::History()[1].text,
                  ResString(42039) + QLatin1Char('\n') + shown + QLatin1Char('\n') + c.write);
        EXPECT_EQ(LookAtNode(UserFile()), node);
        // No copy and no new file beside it (its lock aside).
        QStringList kin = QDir(folder).entryList({QStringLiteral("*USER.VLI*")},
                                                 QDir::AllEntries | QDir::Hidden | QDir::System);
        kin.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".lock")); });
        EXPECT_EQ(kin, QStringList{QStringLiteral("USER.VLI")});
        ASSERT_EQ(::unlink(QFile::encodeName(UserFile()).constData()), 0);
    }
}

// Another copy of the program saves the user sheets while this list is open: its new sheet and
// its changes stay, this list's changes go onto them, and where both changed or deleted the
// same sheet the user is asked which to keep.
TEST_F(UserSheetFile, AnEditSavedAfterAnotherCopysSaveKeepsThatCopysSheets)
{
    WriteVli(
        UserFile(),
        File("ID = 5.0", UserSheet("一") + UserSheet("二") + UserSheet("三") + UserSheet("四")));
    const auto theOther = [this] {
        // The other copy: 二 widened to 80, 三 widened to 70, 四 deleted, 五 added.
        ASSERT_TRUE(EditAndSave([](CUserSheetListDialog& dlg) {
            ChangeWidth(dlg, QStringLiteral("二"), "80");
            ChangeWidth(dlg, QStringLiteral("三"), "70");
            Delete(dlg, QStringLiteral("四"));
            CPaperInfo fifth(*dlg.Papers()[0]);
            fifth.m_strProductName = Sj("五");
            dlg.ApplyEdit(&fifth, CUserSheetListDialog::kAdd);
        }));
    };
    ASSERT_TRUE(EditAndSave([&](CUserSheetListDialog& dlg) {
        // This copy: 一 deleted, 二 widened to 60, 三 deleted, 四 widened to 65, 六 added.
        Delete(dlg, QStringLiteral("一"));
        ChangeWidth(dlg, QStringLiteral("二"), "60");
        Delete(dlg, QStringLiteral("三"));
        ChangeWidth(dlg, QStringLiteral("四"), "65");
        CPaperInfo sixth(*dlg.Papers()[0]);
        sixth.m_strProductName = Sj("六");
        dlg.ApplyEdit(&sixth, CUserSheetListDialog::kAdd);
        theOther();
        CMessageBoxScript::Clear();
        CMessageBoxScript::Push(IDYES); // 二: keep this copy's width
        CMessageBoxScript::Push(IDNO);  // 三: keep the other's change rather than delete
        CMessageBoxScript::Push(IDYES); // 四: keep this copy's change of a deleted sheet
    }));
    const QStringList asked = Texts();
    ASSERT_EQ(asked.size(), 3) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("「二」"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("「三」"))) << asked[1].toStdString();
    EXPECT_TRUE(asked[2].contains(QStringLiteral("「四」"))) << asked[2].toStdString();

    CUserSheetListDialog read;
    ASSERT_EQ(read.LoadPaperFile(QStringLiteral("USER.VLI"), 1), 1);
    EXPECT_EQ(Names(read.Papers()),
              (QStringList{QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                           QStringLiteral("五"), QStringLiteral("六")}));
    EXPECT_EQ(WidthOf(QStringLiteral("二"), read.Papers()), 60.0);
    EXPECT_EQ(WidthOf(QStringLiteral("三"), read.Papers()), 70.0);
    EXPECT_EQ(WidthOf(QStringLiteral("四"), read.Papers()), 65.0);
}

// Another copy of the program holds the user sheets' lock when 保存して終了 is clicked (while it
// saves, or stopped with SIGSTOP in its save): the window keeps turning, after a moment a box
// says that another window saves the user sheets, and the save gives up at the bound, or when the
// user clicks the box's キャンセル, saying so; the list opens again as it was edited and is saved
// once the other copy is gone.
TEST_F(UserSheetFile, ASaveWaitsForAnotherCopysLockInATurningWindowAndLosesNothing)
{
    const QString busy =
        QStringLiteral("ほかのウィンドウがユーザーシートを保存しているため、保存できませんでした。"
                       "しばらくしてから、もう一度操作してください。");
    const struct {
        const char* what;
        bool stopped; // the other copy stopped with SIGSTOP in its save
        bool cancel;  // キャンセル clicked in the box
        QString cause;
    } cases[] = {
        {"saving", false, false, busy},
        {"stopped", true, false, busy},
        {"cancelled", true, true, QStringLiteral("保存を取り消しました。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteVli(UserFile(), kFive);
        AnotherCopysLock other(UserFile(), c.stopped);
        ASSERT_TRUE(other.holder.Holds());
        if (c.cancel)
            other.box.CancelWhenShown();
        CMessageBoxScript::Clear();
        QElapsedTimer clock;
        qint64 waited = -1;
        QStringList reopened;
        int runs = 0;
        const bool saved = CUserSheetListDialog::EditUserSheets(nullptr, [&](QDialog& d) {
            auto& dlg = dynamic_cast<CUserSheetListDialog&>(d);
            dlg.setResult(-1);
            dlg.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            if (++runs == 1) {
                Delete(dlg, QStringLiteral("三"));
                clock.start();
            } else {
                waited = clock.elapsed();
                reopened = Names(dlg.Papers());
                other.holder.Release();
            }
            windowinput::Click(dlg.Button(IDOK));
            dlg.hide();
            return dlg.result();
        });
        EXPECT_TRUE(saved);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(other.box.Text(),
                  QStringLiteral("ほかのウィンドウがユーザーシートを保存しています。"));
        if (!c.cancel) {
            EXPECT_GE(waited, AnotherCopysLock::kBound);
            EXPECT_GT(other.box.Turns(), 10);
        }
        const QStringList edited = {QStringLiteral("一"), QStringLiteral("二"),
                                    QStringLiteral("四"), QStringLiteral("五")};
        EXPECT_EQ(reopened, edited);
        ASSERT_EQ(CMessageBoxScript::History().size(), 2u) << Texts().join('\n').toStdString();
        EXPECT_EQ(CMessageBoxScript::History()[1].text,
                  ResString(42039) + QLatin1Char('\n') + QDir::toNativeSeparators(UserFile()) +
                      QLatin1Char('\n') + c.cause);
        EXPECT_EQ(SheetsInTheFile(), edited);
    }
}

// The user sheets' lock file is a link: no lock can be had, and the user is asked before the save
// goes on without one. いいえ saves nothing and the list opens again; はい saves. The link and the
// file it leads to stay as they were.
TEST_F(UserSheetFile, ALinkInTheLockFilesPlaceIsNamedBeforeTheSave)
{
    WriteVli(UserFile(), kFive);
    const QByteArray before = Bytes(UserFile());
    const QString lockFile = CFileLock::LockFilePath(UserFile());
    const QString target = folders.Path(QStringLiteral("elsewhere"));
    Put(target, "not a lock");
    ASSERT_TRUE(MakeLink(target, lockFile));
    const FileNode link = LookAtNode(lockFile);
    CMessageBoxScript::Clear();
    QByteArray afterNo;
    int runs = 0;
    ASSERT_TRUE(CUserSheetListDialog::EditUserSheets(nullptr, [&](QDialog& d) {
        auto& dlg = dynamic_cast<CUserSheetListDialog&>(d);
        dlg.setResult(-1);
        dlg.show();
        if (++runs == 1) {
            Delete(dlg, QStringLiteral("三"));
            CMessageBoxScript::Push(IDNO);
        } else {
            afterNo = Bytes(UserFile());
            CMessageBoxScript::Push(IDYES);
        }
        windowinput::Click(dlg.Button(IDOK));
        dlg.hide();
        return dlg.result();
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(afterNo, before);
    const QStringList asked = Texts();
    ASSERT_EQ(asked.size(), 4) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked[1].contains(QDir::toNativeSeparators(lockFile))) << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("リンクになっています")))
        << asked[1].toStdString();
    EXPECT_TRUE(asked[1].endsWith(QStringLiteral("保存しますか？"))) << asked[1].toStdString();
    EXPECT_TRUE(CMessageBoxScript::History()[2].text.startsWith(ResString(42039)));
    EXPECT_EQ(asked[3], asked[1]);
    EXPECT_EQ(SheetsInTheFile(),
              (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("四"),
                           QStringLiteral("五")}));
    EXPECT_EQ(LookAtNode(lockFile), link);
    EXPECT_EQ(Bytes(target), QByteArray("not a lock"));
}
