// The environment settings sheet: the undo count check when a page is left, the image printing
// switch that is never offered, the folder browser and the bitmap printing page.
#include "TestFolders.h"

#include "sheets/CEnvSheet.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Stands in for the settings sheet wherever a folder dialog would open: the override notes where
// the browser was asked to start and answers with a scripted folder. The tests treat the sheet as
// a pair of copies, widgets on one side and members on the other. LoadControls fills the widgets
// from the members, the test types or clicks, and StoreControls writes the widgets back so that
// the members can be compared. Members must therefore be set before LoadControls and read after
// StoreControls.
class ScriptedEnvSheet : public CEnvSheet {
public:
    ScriptedEnvSheet() : CEnvSheet(QStringLiteral("環境設定")) { }
    QString chosenFolder; // empty: the browser is cancelled
    QString startedAt;

protected:
    QString BrowseForFolder(const QString& start) override
    {
        startedAt = start;
        return chosenFolder;
    }
};

// The match is on the whole text, with the "&" of the shortcut and its bracketed letter included,
// so callers pass the label exactly as the sheet sets it. The first match wins; no match gives
// null, which callers assert against.
template <class T>
T* Find(QWidget& w, const QString& text)
{
    for (T* c : w.findChildren<T*>())
        if (c->text() == text)
            return c;
    return nullptr;
}

// Takes the first line edit found on that page, so another edit placed ahead of it would be picked
// up instead. value(0) gives null rather than failing when the page has none.
QLineEdit* UndoEdit(CEnvSheet& sheet)
{
    return sheet.Tabs()->widget(CEnvSheet::kOtherPage)->findChildren<QLineEdit*>().value(0);
}

} // namespace

TEST(EnvSheet, UndoCountIsCheckedWhenThePageIsLeftOrOnOk)
{
    ScopedTestFolders folders;
    struct Case {
        const char* typed;
        UINT message; // 0: accepted
        int stored;
    };
    // Limits are 0 to 16 inclusive. "17" and "-1" are numbers out of range and give 61714; "x" and
    // an empty text are no numbers and give 61712. Refused texts leave the stored count at 4, the
    // value a new sheet starts with, and " 7 " is read as 7 despite its spaces.
    const Case cases[] = {{"17", 61714, 4}, {"x", 61712, 4}, {"", 61712, 4}, {"-1", 61714, 4},
                          {"0", 0, 0},      {"16", 0, 16},   {" 7 ", 0, 7}};
    for (const Case& c : cases) {
        ScriptedEnvSheet sheet;
        sheet.LoadControls();
        sheet.show();
        QTabWidget* tabs = sheet.Tabs();
        tabs->setCurrentIndex(CEnvSheet::kOtherPage);
        UndoEdit(sheet)->setText(QString::fromLatin1(c.typed));
        // Cleared after the page is set up, so the history counts just the messages from the two
        // steps below.
        CMessageBoxScript::Clear();
        // The check runs twice: once on leaving the page and once on OK. With "17" the tab jumps
        // back and OK is refused too, which makes the two messages expected below.
        tabs->setCurrentIndex(CEnvSheet::kPrintPage);
        sheet.accept();
        if (c.message) {
            EXPECT_EQ(tabs->currentIndex(), CEnvSheet::kOtherPage) << c.typed;
            EXPECT_EQ(sheet.result(), QDialog::Rejected) << c.typed; // OK kept it open
            ASSERT_EQ(CMessageBoxScript::History().size(), 2u) << c.typed;
            EXPECT_EQ(CMessageBoxScript::History()[0].id, c.message) << c.typed;
            if (c.message == 61714) {
                EXPECT_EQ(CMessageBoxScript::History()[0].text,
                          QStringLiteral("0 から 16 までの整数を入力してください。"));
            }
        } else {
            EXPECT_EQ(tabs->currentIndex(), CEnvSheet::kPrintPage) << c.typed;
            EXPECT_EQ(sheet.result(), QDialog::Accepted) << c.typed;
            EXPECT_TRUE(CMessageBoxScript::History().empty()) << c.typed;
        }
        // Storing after a refused OK must not let the bad text through: for "17" the member still
        // reads 4.
        sheet.StoreControls();
        EXPECT_EQ(sheet.m_nUndo, c.stored) << c.typed;
    }
}

TEST(EnvSheet, UndoArrowsStepBetweenOneAndSixteen)
{
    ScopedTestFolders folders;
    CEnvSheet sheet(QStringLiteral("環境設定"));
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    // The arrows carry no text to search for, so they are told apart by the direction of their
    // arrow.
    for (QToolButton* b : sheet.findChildren<QToolButton*>()) {
        if (b->arrowType() == Qt::UpArrow)
            up = b;
        else if (b->arrowType() == Qt::DownArrow)
            down = b;
    }
    ASSERT_TRUE(up && down);
    struct Case {
        const char* from;
        QToolButton* arrow;
        const char* to;
    };
    // The arrows stop at 1 and 16, although 0 may be typed. Down from "0" therefore gives "1", not
    // a lower number, and "x" ends at "2", as if the step had begun from 1.
    for (const Case& c : {Case{"4", up, "5"}, Case{"16", up, "16"}, Case{"1", down, "1"},
                          Case{"0", down, "1"}, Case{"0", up, "1"}, Case{"x", up, "2"}}) {
        UndoEdit(sheet)->setText(QString::fromLatin1(c.from));
        c.arrow->click();
        EXPECT_EQ(UndoEdit(sheet)->text(), QString::fromLatin1(c.to)) << c.from;
    }
}

TEST(EnvSheet, OtherWayOfPrintingImagesIsNeverOffered)
{
    ScopedTestFolders folders;
    CEnvSheet sheet(QStringLiteral("環境設定"));
    // Starts from a stored 1 to show that an old setting is dropped: it is not shown as ticked,
    // and storing writes 0 back.
    sheet.m_bPrintInvert = 1;
    sheet.LoadControls();
    QCheckBox* box = Find<QCheckBox>(sheet, QStringLiteral("イメージの印刷方法を変更する(&I)"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    sheet.StoreControls();
    EXPECT_EQ(sheet.m_bPrintInvert, 0);
}

TEST(EnvSheet, FolderBrowserStartsAtTheFolderAndKeepsTheOtherControls)
{
    ScopedTestFolders folders;
    const QString existing = folders.Path(QStringLiteral("名刺"));
    QDir().mkpath(existing);
    ScriptedEnvSheet sheet;
    // The trailing slash makes the two uses differ: the browser is given the path without it,
    // while the stored text keeps it.
    sheet.m_strDefaultFolder = existing + QLatin1Char('/');
    sheet.LoadControls();
    QCheckBox* tick =
        Find<QCheckBox>(sheet, QStringLiteral("横置きの用紙の回転方向を逆にする(&Y)"));
    QPushButton* browse = Find<QPushButton>(sheet, QStringLiteral("参照(&B)"));
    ASSERT_TRUE(tick && browse);
    // Changed in the widget but not yet stored. If browsing reloaded the controls from the
    // members, this tick would be lost.
    tick->setChecked(true);

    // Cancelled: the text stays; the browser started at the folder without its last slash.
    browse->click();
    EXPECT_EQ(sheet.startedAt, existing);
    sheet.StoreControls();
    EXPECT_EQ(sheet.m_strDefaultFolder, existing + QLatin1Char('/'));

    sheet.chosenFolder = folders.Path(QStringLiteral("other"));
    browse->click();
    EXPECT_TRUE(tick->isChecked());
    sheet.StoreControls();
    EXPECT_EQ(sheet.m_strDefaultFolder, sheet.chosenFolder);
    EXPECT_EQ(sheet.m_bLabelReverse, 1);

    // A folder that is not there, or none, starts the browser nowhere in particular.
    struct Case {
        QString path;
        QString start;
    };
    // The last case goes out of the folder and back in through "..", and must come back as the
    // plain path of the same folder.
    for (const Case& c :
         {Case{QString(), QString()}, Case{folders.Path(QStringLiteral("gone")), QString()},
          Case{existing + QStringLiteral("/../名刺"), existing}})
        EXPECT_EQ(GetItemIdListFromPath(c.path), c.start) << c.path.toStdString();
}

TEST(EnvSheet, PrintPageDescribesTheChosenPrecision)
{
    ScopedTestFolders folders;
    CEnvSheet sheet(QStringLiteral("環境設定"));
    // Begins on the fine setting so that the click on the normal one is a real change of text and
    // of the stored value.
    sheet.m_nPrintResolution = 1;
    sheet.LoadControls();
    auto* normal = Find<QRadioButton>(sheet, QStringLiteral("通常印刷"));
    auto* fine = Find<QRadioButton>(sheet, QStringLiteral("高精度印刷"));
    ASSERT_TRUE(normal && fine);
    // Returns the first label on the print page that has text, so it is called again after each
    // change, and a captioned label placed earlier on the page would break it.
    auto description = [&] {
        for (QLabel* l : sheet.Tabs()->widget(CEnvSheet::kPrintPage)->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                return l->text();
        return QString();
    };
    EXPECT_TRUE(description().startsWith(QStringLiteral("使用するメモリや印刷開始までの時間")));
    normal->click();
    EXPECT_EQ(description(), QStringLiteral("標準的なパフォーマンスで印刷します"));
    sheet.StoreControls();
    EXPECT_EQ(sheet.m_nPrintResolution, 0);
}
