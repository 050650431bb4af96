// The user-sheet list and the user paper file, driven as a user does: through the list dialog
// (run by a stand-in for the modal loop) and through the paper dialog's user-sheet button.
#include "PaperFixtures.h"
#include "TestFolders.h"
#include "TestPictures.h"

#include "platform/CAtomicFile.h"
#include "platform/MessageBox.h"
#include "print/CPaperSelectDialog.h"
#include "print/CUserSheetListDialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace paperfix;

namespace {

// Three sheets whose order the tests rely on: deleting row 1 must leave 名刺10面 and 自由, and the last
// record must read back as kPaperLayoutFree.
const std::string kDefaults =
    File("ID = 5.0",
         Record("ﾕｰｻﾞｰｼｰﾄ", "", "名刺10面") + Record("ﾕｰｻﾞｰｼｰﾄ", "", "ハガキ", 1, 1) +
             Record("ﾕｰｻﾞｰｼｰﾄ", "", "自由", 0));

class UserSheetList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder has to be set first, because both files below are written into it.
        // The main file holds a single paper, so totals are easy to split: 1 plus the number of
        // user sheets.
        program = folders.UseProgramDir();
        WriteVli(program + QStringLiteral("/DEFAULT.VLI"), kDefaults);
        WriteVli(program + QStringLiteral("/QUORVI3.VLI"),
                 File("ID = 5.0", Record("名刺", "ヒサゴ", "BM101S～104S")));
        // Queued answers and the history are shared by the whole process, so leftovers of an
        // earlier test would shift the history indexes checked here.
        CMessageBoxScript::Clear();
    }
    // Runs even when a fatal assertion ends a test early, so a failing-write hook can't leak into
    // the next test.
    void TearDown() override { CAtomicFile::SetFailureHook({}); }

    QString UserFile() const { return CProgramFolder::UserFilePath(QStringLiteral("USER.VLI")); }

    static QStringList Names(const CUserSheetListDialog& dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.List()->count(); ++i)
            out << dlg.List()->item(i)->text();
        return out;
    }

    // Shows the dialog, lets act work on it as the user would, and answers what it ended with.
    static std::function<int(QDialog&)> Run(std::function<void(CUserSheetListDialog&)> act)
    {
        // EditUserSheets may call this more than once, as it does after a failed write, so act
        // must cope with repeated runs. The reference cast throws if another kind of dialog
        // arrives.
        return [act](QDialog& d) {
            auto& dlg = dynamic_cast<CUserSheetListDialog&>(d);
            // Neither QDialog::Accepted (1) nor Rejected (0), so a dialog that act never ended can
            // be told from one closed by a button.
            dlg.setResult(-1);
            dlg.show();
            act(dlg);
            if (dlg.isVisible())
                dlg.hide();
            return dlg.result();
        };
    }

    static void DeleteRow(CUserSheetListDialog& dlg, int row)
    {
        dlg.List()->setCurrentRow(row);
        // The answer is queued before the click because the question is asked, and answered from
        // the script, while click() is still running.
        CMessageBoxScript::Push(IDYES);
        dlg.Button(CUserSheetListDialog::IDC_DELETE)->click();
    }

    ScopedTestFolders folders;
    QString program;
};

} // namespace

TEST_F(UserSheetList, DeleteSaveAndReadBackInTheUserFileLayout)
{
    QStringList shown;
    ASSERT_TRUE(CUserSheetListDialog::EditUserSheets(
        nullptr, Run([&](CUserSheetListDialog& dlg) {
            shown = Names(dlg);
            EXPECT_TRUE(dlg.Button(CUserSheetListDialog::IDC_NEW)->isEnabled());
            DeleteRow(dlg, 1);
            EXPECT_EQ(dlg.SelectedIndex(), 0); // a delete goes back to the first entry
            EXPECT_EQ(dlg.List()->currentRow(), 0);
            dlg.Button(IDOK)->click();
        })));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("名刺10面"), QStringLiteral("ハガキ"),
                           QStringLiteral("自由")}));
    // One message in all: the delete's question. Saving with OK adds none.
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42104u);

    QFile f(UserFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Guards the fixed indexes below, which reach lines[5] and the second line from the end.
    ASSERT_GT(lines.size(), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].size(), 48) << i; // 47 bytes and the CR
    EXPECT_EQ(cp932::ToUtf8(lines[1].chopped(1).toStdString()),
              ";        ミルダーナ 用紙定義ファイル          ;");
    // The file is opened without text translation and split at LF, so the CR of each line stays in
    // the piece and is part of the layout checked.
    EXPECT_EQ(lines[4], QByteArray("ID = 5.0\r"));
    EXPECT_EQ(lines[5], QByteArray("\r"));
    EXPECT_EQ(lines[lines.size() - 2], QByteArray("END\r"));
    // The file ends with a line break, so the split yields an empty last piece and END is the one
    // before it.
    EXPECT_TRUE(lines.back().isEmpty());

    CUserSheetListDialog again;
    EXPECT_EQ(again.LoadPaperFile(QStringLiteral("USER.VLI"), 1), 1);
    ASSERT_EQ(again.Papers().size(), 2u);
    // 自由 was row 2 of the defaults and moves up to 1 once ハガキ is gone.
    EXPECT_EQ(cp932::ToUtf8(again.Papers()[1]->m_strProductName), "自由");
    EXPECT_EQ(again.Papers()[1]->m_nLayoutKind, kPaperLayoutFree);
}

TEST_F(UserSheetList, DeletedSheetsStayDeleted)
{
    ASSERT_TRUE(CUserSheetListDialog::EditUserSheets(
        nullptr, Run([](CUserSheetListDialog& dlg) {
            // Rows move up after each delete, so row 0 is deleted until none is left. The loop
            // ends only if every delete takes effect.
            while (dlg.List()->count() > 0)
                DeleteRow(dlg, 0);
            EXPECT_FALSE(dlg.Button(CUserSheetListDialog::IDC_DELETE)->isEnabled());
            dlg.Button(IDOK)->click();
        })));
    // The empty user file is the user's list: the defaults do not come back.
    CMessageBoxScript::Clear();
    // Starts at -1 so that a dialog that was never run is not mistaken for an empty list.
    int listed = -1;
    CUserSheetListDialog::EditUserSheets(nullptr, Run([&](CUserSheetListDialog& dlg) {
                                             listed = dlg.List()->count();
                                             dlg.Button(IDCANCEL)->click();
                                         }));
    EXPECT_EQ(listed, 0);
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    CPaperSelectDialog paper;
    ASSERT_EQ(paper.LoadStandardFiles(), 1);
    // Only the main file's paper. Had the three defaults come back, there would be 4.
    EXPECT_EQ(paper.Papers().size(), 1u);

    // A user file that is not one (no version line) is passed over for the defaults.
    WriteVli(UserFile(), "nothing here\n");
    CUserSheetListDialog dlg;
    EXPECT_EQ(dlg.LoadPaperFile(QStringLiteral("USER.VLI"), 1), 0);
    EXPECT_EQ(dlg.LoadPaperFile(QStringLiteral("DEFAULT.VLI"), 1), 1);
    EXPECT_EQ(dlg.Papers().size(), 3u);
}

TEST_F(UserSheetList, AFailedWriteKeepsTheEditsForAnotherTry)
{
    // Makes every write fail, whatever its path, until the hook is cleared in the second run.
    CAtomicFile::SetFailureHook([](const QString&) { return true; });
    int runs = 0;
    std::size_t kept = 0;
    // Run 1 deletes one of three sheets and its OK fails with message 42039, so the dialog is run
    // again. Run 2 finds the two remaining sheets, clears the hook, and its OK saves them, which
    // makes the whole call answer true.
    EXPECT_TRUE(CUserSheetListDialog::EditUserSheets(nullptr, Run([&](CUserSheetListDialog& dlg) {
                                                         if (++runs == 1) {
                                                             DeleteRow(dlg, 0);
                                                         } else {
                                                             kept = dlg.Papers().size();
                                                             EXPECT_EQ(dlg.List()->count(), 2);
                                                             CAtomicFile::SetFailureHook({});
                                                         }
                                                         dlg.Button(IDOK)->click();
                                                     })));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(kept, 2u);
    EXPECT_EQ(CMessageBoxScript::History().back().id, 42039u);
    // A fresh dialog reads from disk, which proves the second try really wrote the file.
    CUserSheetListDialog again;
    EXPECT_EQ(again.LoadPaperFile(QStringLiteral("USER.VLI"), 1), 1);
    EXPECT_EQ(again.Papers().size(), 2u);
}

TEST_F(UserSheetList, CancelAfterAChangeAsksAndNothingIsWritten)
{
    EXPECT_FALSE(CUserSheetListDialog::EditUserSheets(
        nullptr, Run([](CUserSheetListDialog& dlg) {
            DeleteRow(dlg, 2);
            CMessageBoxScript::Push(IDNO);
            dlg.Button(IDCANCEL)->click();
            EXPECT_TRUE(dlg.isVisible()); // "No" keeps the dialog
            CMessageBoxScript::Push(IDYES);
            dlg.Button(IDCANCEL)->click();
            EXPECT_FALSE(dlg.isVisible());
        })));
    ASSERT_GE(CMessageBoxScript::History().size(), 3u);
    // Entry 0 is the delete's question, entry 1 the one asked by the first Cancel.
    EXPECT_EQ(CMessageBoxScript::History()[1].id, 42098u);
    EXPECT_FALSE(QFile::exists(UserFile()));

    // Neither file: message 42037 and an empty list all the same.
    QFile::remove(program + QStringLiteral("/DEFAULT.VLI"));
    CMessageBoxScript::Clear();
    int listed = -1;
    CUserSheetListDialog::EditUserSheets(nullptr, Run([&](CUserSheetListDialog& dlg) {
                                             listed = dlg.List()->count();
                                             dlg.Button(IDCANCEL)->click();
                                         }));
    EXPECT_EQ(listed, 0);
    // Just the load message: cancelling an unchanged list asks nothing.
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42037u);
}

TEST_F(UserSheetList, ThePaperDialogShowsTheSavedSheets)
{
    CPaperSelectDialog dlg;
    ASSERT_EQ(dlg.LoadStandardFiles(), 1);
    dlg.resize(640, 480);
    dlg.show();
    // click() does nothing on a disabled button, so the list dialog would never open.
    ASSERT_TRUE(dlg.Button(CPaperSelectDialog::IDC_USER_SHEET)->isEnabled());
    // The click below doesn't return until the list dialog ends, so the user's part is queued
    // beforehand and runs inside that dialog's event loop.
    QTimer::singleShot(0, &dlg, [&dlg] {
        auto* list = dlg.findChild<CUserSheetListDialog*>();
        ASSERT_NE(list, nullptr);
        KeepPictureToLookAt(list, QStringLiteral("user_sheets.png"));
        DeleteRow(*list, 0);
        list->Button(IDOK)->click();
    });
    dlg.Button(CPaperSelectDialog::IDC_USER_SHEET)->click();
    // After OK the paper dialog has reloaded and turned to the user sheets' group, the second tab
    // after the main file's own.
    EXPECT_EQ(dlg.CurrentGroup(), Sj("ﾕｰｻﾞｰｼｰﾄ"));
    EXPECT_EQ(dlg.GroupTab()->currentIndex(), 1);
    ASSERT_EQ(dlg.ProductList()->count(), 2);
    EXPECT_EQ(dlg.Papers().size(), 3u); // one paper of the main file, two user sheets
    EXPECT_TRUE(QFile::exists(UserFile()));
}
