// The palette and environment settings commands of the main frame, as the user reaches them, and
// what the environment settings change in the running program.
#include "AppTestSupport.h"
#include "UserClick.h"
#include "WindowInput.h"

#include "app/CMainFrame.h"
#include "app/CQuorvi3Doc.h"
#include "app/CQuorvi3View.h"
#include "platform/CImeHelper.h"
#include "platform/Cp932.h"
#include "platform/DocumentFolder.h"
#include "platform/Profile.h"
#include "sheets/CEnvSheet.h"
#include "sheets/CPaletteEditDialog.h"
#include "sheets/Palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Looks through all descendants of w, pages not on show included, and returns the first T whose
// text equals the given one. The comparison is exact, so the & of a shortcut and half-width kana
// have to be written as the control has them. It gives nullptr when nothing matches, and most
// callers here use the result unchecked, so a changed label in the program needs the same change
// in these tests.
template <class T>
T* Find(QWidget& w, const QString& text)
{
    for (T* c : w.findChildren<T*>())
        if (c->text() == text)
            return c;
    return nullptr;
}

// The fallback of -1 stands for a key that was never written. It works as long as no expected
// value is -1.
int ConfigInt(const char* key)
{
    return CProfile::GetProfileInt(QStringLiteral("Config"), QString::fromLatin1(key), -1);
}

} // namespace

// The command is run with a scripted answer in place of a user: the answer presses the button that
// restores the defaults and then closes the editor with Rejected. The restored palette has to stay
// although the dialog was not accepted. SavePalette is called directly here for the saving at
// exit.
TEST(PaletteCommand, OpensTheEditorWhoseChangesStayAndAreSavedAtExit)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    CQuorvi3Doc doc;
    // The frame is given the document's address, so it is declared after it and thus destroyed
    // before it.
    CMainFrame frame(&doc);
    EXPECT_TRUE(frame.QueryCommand(ID_TOOL_PALETTE).m_bEnabled);

    int cols = 0, rows = 0;
    PaletteEntry* table = GetPalette(cols, rows);
    // Entry 20 gets a colour other than its default, so the check after the command can tell a
    // restored palette from an untouched one.
    table[20] = PaletteEntry{1, 2, 3, 0};
    bool shown = false;
    // The answer is queued before the command, since the dialog opens and closes inside OnCommand.
    // Its return value stands for the dialog's result.
    app.modalAnswers.push_back([&](QDialog& dlg) {
        auto& editor = dynamic_cast<CPaletteEditDialog&>(dlg);
        shown = true;
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("パレットの編集"));
        Find<QPushButton>(editor, QStringLiteral("標準に戻す(&D)"))->click();
        return int(QDialog::Rejected);
    });
    frame.OnCommand(ID_TOOL_PALETTE);
    // Without this, a command that opened no dialog would skip the checks inside the answer
    // unnoticed.
    EXPECT_TRUE(shown);
    EXPECT_EQ(CurrentPalette()[20], RGB(0xFF, 0x00, 0x40)); // the default is back
    ASSERT_EQ(SavePalette(), 1);
    EXPECT_EQ(QFileInfo(PaletteFileToWrite()).size(), 576);
}

TEST(EnvironmentCommand, OkOnAnEmptyProfileWritesEveryDefault)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    CQuorvi3Doc doc;
    CMainFrame frame(&doc);
    // The one key that is set beforehand: it holds 1 and is expected to be 0 below, so OK has to
    // overwrite it and not just fill in missing keys.
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PrintInvert"), 1);
    // Accepts without touching a control, so what is written comes from the sheet's starting
    // state.
    app.modalAnswers.push_back([](QDialog&) { return int(QDialog::Accepted); });
    frame.OnCommand(ID_TOOL_ENVIRONMENT);
    const std::pair<const char*, int> expected[] = {{"DesktopColor", 0xFFFFE0},
                                                    {"BacktopColor", 0xE0FFFF},
                                                    {"GridColor", 0xC0C0C0},
                                                    {"GuidelineColor", 0x008200},
                                                    {"GuidelineType", 0},
                                                    {"GridType", 0},
                                                    {"GridFront", 1},
                                                    {"PcdSelect", 0},
                                                    {"PcdImageSize", 1},
                                                    {"PcdColor", 0},
                                                    {"Undo", 4},
                                                    {"PrintCheck", 1},
                                                    {"LabelReverse", 0},
                                                    {"Ime", 1},
                                                    {"GridSkip", 0},
                                                    {"PrintInvert", 0},
                                                    {"UseSmallImage", 0},
                                                    {"NotSelectForm", 0},
                                                    {"PrintDirect", 0},
                                                    {"PrintResolution", 0}};
    // A key that OK left out reads as -1, which none of the expected values is, so it fails under
    // its own name and the loop goes on to the rest.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(ConfigInt(key), value) << key;
    // The fallback "?" tells a folder stored as empty, or read as such, from a missing key, which
    // would give "?" and fail.
    EXPECT_TRUE(
        CProfile::GetProfileString(QStringLiteral("Config"), QStringLiteral("DefaultFolder"), "?")
            .empty());
}

// The sheet is changed through its controls and accepted, then the running view, input method
// helper and application are asked for the new values, with no restart and no reading of the
// profile in between.
TEST(EnvironmentCommand, ChoicesReachTheCanvasThePrintPathAndTextInput)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    CQuorvi3Doc doc;
    CMainFrame frame(&doc);
    CQuorvi3View* view = frame.GetCanvasView();
    ASSERT_NE(view, nullptr);
    // The values before the command, so that 2400 and 0 further down are known to come from the
    // sheet.
    EXPECT_EQ(app.GetPrintResolution(), 400);
    EXPECT_EQ(CImeHelper::IsImeEnabled(), 1);

    app.modalAnswers.push_back([](QDialog& dlg) {
        auto& sheet = dynamic_cast<CEnvSheet&>(dlg);
        // 表示: the point grid behind the parts.
        QComboBox* pattern = nullptr;
        // This combo box has no text of its own to search by, so it is known by its first entry.
        for (QComboBox* box : sheet.findChildren<QComboBox*>())
            if (box->itemText(0) == QStringLiteral("メッシュ"))
                pattern = box;
        // The index is the grid type itself: choosing 2 here gives GetGridType() == 2 below.
        pattern->setCurrentIndex(2);
        Find<QCheckBox>(sheet, QStringLiteral("最前面に表示する(&F)"))->setChecked(false);
        // その他: thinned grid, no input method, no undo.
        sheet.Tabs()->setCurrentIndex(CEnvSheet::kOtherPage);
        Find<QCheckBox>(sheet, QStringLiteral("表示倍率に応じて、ｸﾞﾘｯﾄﾞを間引いて表示する(&G)"))
            ->setChecked(true);
        Find<QCheckBox>(sheet, QStringLiteral("文字入力時にIMEを起動する(&T)"))->setChecked(false);
        // Takes the first line edit found on the page, which has to be the one for the undo count:
        // its "0" is expected back from GetUndoDepth.
        sheet.Tabs()
            ->widget(CEnvSheet::kOtherPage)
            ->findChild<QLineEdit*>()
            ->setText(QStringLiteral("0"));
        // ビットマップ印刷: fine printing.
        sheet.Tabs()->setCurrentIndex(CEnvSheet::kPrintPage);
        Find<QRadioButton>(sheet, QStringLiteral("高精度印刷"))->click();
        return int(QDialog::Accepted);
    });
    frame.OnCommand(ID_TOOL_ENVIRONMENT);
    EXPECT_EQ(view->GetGridType(), 2);
    EXPECT_EQ(view->GetGridFront(), 0);
    EXPECT_EQ(view->GetGridSkip(), 1);
    EXPECT_EQ(view->GetUndoDepth(), 0);
    EXPECT_EQ(CImeHelper::IsImeEnabled(), 0);
    EXPECT_EQ(app.GetPrintResolution(), 2400);

    // The work-area colour of the side on show.
    app.modalAnswers.push_back([](QDialog& dlg) {
        auto& sheet = dynamic_cast<CEnvSheet&>(dlg);
        // The colour goes straight into the sheet's member, and LoadControls has to follow before
        // the sheet is accepted, so that the controls agree with it.
        sheet.m_desktopColor = RGB(1, 2, 3);
        sheet.LoadControls();
        return int(QDialog::Accepted);
    });
    frame.OnCommand(ID_TOOL_ENVIRONMENT);
    // The view's desk colour depends on the side on show, and the colour just set is the one for
    // side 1.
    view->SetFrontSide(1);
    EXPECT_EQ(view->GetDeskColour(), RGB(1, 2, 3));
}

// The default folder is kept as it is named: a folder named with an emoji and 𠮷, typed into the
// その他 page and confirmed with OK, is what a fresh reading of the settings file gives, what the
// sheet shows next time and where the card dialogs start. A folder an older settings file holds
// (written as Shift-JIS text) reads as before.
TEST(EnvironmentCommand, TheDefaultFolderIsKeptAsItIsNamed)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    CQuorvi3Doc doc;
    CMainFrame frame(&doc);
    // Neither 😀 nor 𠮷 exists in Shift-JIS, so this name survives only if no step on the way
    // converts it to that encoding.
    const QString named = folders.Path(QStringLiteral("名刺 😀 𠮷野家"));
    const QString older = folders.Path(QStringLiteral("名刺 フォルダ"));
    ASSERT_TRUE(QDir().mkpath(named) && QDir().mkpath(older));
    const QString c = QStringLiteral("Config");
    const QString key = QStringLiteral("DefaultFolder");
    // The folder edit of the その他 page of a shown sheet.
    const auto folderEdit = [](CEnvSheet& sheet) {
        // The edit is reached through its heading's buddy, which does not depend on the order of
        // the page's fields. It is nullptr when the heading is missing or its buddy is no line
        // edit.
        QLabel* heading = Find<QLabel>(sheet, QStringLiteral("デフォルトのフォルダﾞ(&F)"));
        return heading ? qobject_cast<QLineEdit*>(heading->buddy()) : nullptr;
    };

    // What an older settings file holds (the test folder's own name may hold characters
    // Shift-JIS lacks, which no older file could: that part is left out then).
    const bool olderFile = cp932::CanEncode(older);
    if (olderFile)
        CProfile::WriteProfileString(c, key, cp932::FromQString(older));
    CProfile::SetFileName(CProfile::FileName()); // the settings read afresh
    if (olderFile) {
        EXPECT_EQ(FileDialogStartFolder(QString()), older);
    }
    QString shown;
    app.modalAnswers.push_back([&](QDialog& dlg) {
        auto* sheet = ShownDialog<CEnvSheet>(dlg, "the environment settings");
        UserClick(sheet->Tabs()->tabBar(),
                  sheet->Tabs()->tabBar()->tabRect(CEnvSheet::kOtherPage).center());
        QLineEdit* edit = folderEdit(*sheet);
        EXPECT_TRUE(edit && edit->isVisible());
        shown = edit->text();
        // The old text is selected before the new name is committed, so the name replaces it.
        // Without the selection the edit would hold both paths when an older folder was shown.
        edit->setFocus();
        edit->selectAll();
        windowinput::Commit(edit, named);
        UserClick(sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        // Returns what the click on OK made of the sheet, not a fixed Accepted, so a button that
        // did not accept would not be passed off as one that did.
        return sheet->result();
    });
    frame.OnCommand(ID_TOOL_ENVIRONMENT);
    EXPECT_EQ(shown, olderFile ? older : QString());

    // Written out first, because the next line reads the file through a QSettings of its own, past
    // CProfile.
    CProfile::Sync();
    EXPECT_EQ(QSettings(CProfile::FileName(), QSettings::IniFormat).value(c + '/' + key), named);
    CProfile::SetFileName(CProfile::FileName());
    EXPECT_EQ(FileDialogStartFolder(QString()), named);
    app.modalAnswers.push_back([&](QDialog& dlg) {
        auto* sheet = ShownDialog<CEnvSheet>(dlg, "the environment settings");
        shown = folderEdit(*sheet)->text();
        // This second showing only looks at the edit, so it is left without accepting.
        return int(QDialog::Rejected);
    });
    frame.OnCommand(ID_TOOL_ENVIRONMENT);
    EXPECT_EQ(shown, named);
}
