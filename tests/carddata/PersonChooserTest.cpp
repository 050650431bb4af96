// The person chooser, the sort and the search dialogs as a user drives them: ticks and the
// print and current flags they leave in the store, OK without a choice, the editor opened from
// the chooser, sort orders (labels, several keys, case) and the search with its history.
#include "BoxSite.h"
#include "TestFolders.h"
#include "TestPictures.h"
#include "WindowInput.h"
#include "carddata/CCardPersonDialog.h"
#include "carddata/CCsvAssignDialog.h"
#include "carddata/CFindStringDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CPersonSortDialog.h"
#include "carddata/CardRecordTransfer.h"
#include "carddata/PersonRecordSearch.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The test literals are UTF-8 while the records hold CP932 bytes, so non-ASCII text has to pass
// through here before it goes into a record. Plain ASCII is the same in both and is often given
// directly.
std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// Appends a record that has only its first name field and its flags set. The list takes over the
// record, so a test that needs more fields set reaches it again through GetRecord.
void AddPerson(CPersonDataList& list, const char* name, WORD flags = 0)
{
    auto r = std::make_unique<CPersonRecord>();
    r->names[0][0] = S(name);
    r->flags = flags;
    list.Add(std::move(r));
}

// The reverse of S: names come back as UTF-8, so expected values can be written as ordinary
// literals.
std::vector<std::string> Names(const CPersonDataList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(cp932::ToUtf8(list.GetRecord(i)->names[0][0]));
    return out;
}

// The cast gives null for a widget of another class and the callers use the result at once, so
// pass only controls that are push buttons.
QPushButton* Button(QWidget* w)
{
    return qobject_cast<QPushButton*>(w);
}

// ---- The chooser ----------------------------------------------------------------------------

class ScriptedChooser : public CCardPersonDialog {
public:
    // Drives the nested dialog the chooser opens. While it is empty, each nested dialog counts as
    // cancelled, so a test never waits for a user.
    std::function<int(QDialog&)> onModal;

protected:
    // Takes the place of the modal loop: the callback works the controls of the dialog and returns
    // the result the chooser sees.
    int RunModal(QDialog& d) override { return onModal ? onModal(d) : int(QDialog::Rejected); }
};

class PersonChooserTest : public ::testing::Test {
protected:
    // The store and the mode are set before show(), because the tests read rows and ticks right
    // after it.
    ScriptedChooser& Open(int multiPerson)
    {
        m_chooser.m_pStore = &m_store;
        m_chooser.m_multiPerson = multiPerson;
        m_chooser.show();
        return m_chooser;
    }
    QTableWidget* Table()
    {
        return qobject_cast<QTableWidget*>(m_chooser.Control(CCardPersonDialog::IDC_LIST));
    }
    // The rows showing the tick mark.
    std::vector<int> Marked()
    {
        // The mark is compared as a whole, with its two leading blanks, so a change to the cell
        // text makes every row look unticked here.
        std::vector<int> out;
        for (int r = 0; r < Table()->rowCount(); ++r)
            if (Table()->item(r, 0)->text() == QStringLiteral("  ◎"))
                out.push_back(r);
        return out;
    }
    // Setting the current cell from code does not emit cellClicked, so the signal is sent by hand.
    // The current row moves first, the order a real click has.
    void ClickRow(int row)
    {
        Table()->setCurrentCell(row, 1);
        emit Table()->cellClicked(row, 1);
    }
    // Loads what was saved into a fresh list, so the result shows what OK wrote out and not what
    // m_store holds in memory. A load that fails also fails the test.
    std::vector<int> SavedSelected()
    {
        CPersonDataList saved;
        EXPECT_TRUE(saved.Load(Boxes()));
        std::vector<int> out;
        for (int i = 0; i < saved.GetCount(); ++i)
            if (saved.IsSelected(i))
                out.push_back(i);
        return out;
    }

    // Declared first, so the test folders exist before the store and the chooser are built and go
    // away only after both are destroyed.
    ScopedTestFolders m_folders;
    CPersonDataList m_store;
    ScriptedChooser m_chooser;
};

TEST_F(PersonChooserTest, TicksStartFromTheStoredChoice)
{
    // The flags are bits and combine: sel | cur is a person who is both marked for printing and
    // current.
    constexpr WORD sel = CPersonRecord::kSelected, cur = CPersonRecord::kCurrent;
    struct Case {
        const char* name;
        int multiPerson;
        std::vector<WORD> flags;
        std::vector<int> ticked;
    };
    // In several-persons mode only kSelected counts, so {0, cur, 0} ticks nobody. In one-person
    // mode {sel, sel | cur, sel} has three marked rows but ticks only row 1, the current one;
    // without a current person {0, sel, sel} falls back to the first marked row, again 1.
    const Case cases[] = {
        {"several: every marked person", 1, {sel, 0, sel | cur, 0}, {0, 2}},
        {"several: nobody marked", 1, {0, cur, 0}, {}},
        {"one: the current person", 0, {sel, sel | cur, sel}, {1}},
        {"one: without a current person the first marked", 0, {0, sel, sel}, {1}},
        {"one: nobody marked", 0, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPersonDataList store;
        for (WORD f : c.flags)
            AddPerson(store, "甲", f);
        // Each case gets its own store and chooser, so no ticks carry over from the case before.
        // Marked() looks at the fixture's chooser, which is why the rows are read by hand below.
        ScriptedChooser chooser;
        chooser.m_pStore = &store;
        chooser.m_multiPerson = c.multiPerson;
        chooser.show();
        auto* table = qobject_cast<QTableWidget*>(chooser.Control(CCardPersonDialog::IDC_LIST));
        std::vector<int> marked;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == QStringLiteral("  ◎"))
                marked.push_back(r);
        EXPECT_EQ(marked, c.ticked);
        // The clear button follows the ticks: it is enabled exactly when at least one row is
        // ticked.
        EXPECT_EQ(chooser.Control(CCardPersonDialog::IDC_CLEAR)->isEnabled(), !c.ticked.empty());
    }
}

TEST_F(PersonChooserTest, OkKeepsTheStoredChoiceWithoutAsking)
{
    AddPerson(m_store, "甲", CPersonRecord::kSelected);
    AddPerson(m_store, "乙");
    AddPerson(m_store, "丙", CPersonRecord::kSelected);
    Open(1);
    Button(m_chooser.Control(CCardPersonDialog::IDC_OK))->click();
    EXPECT_EQ(m_chooser.m_result, 1);
    // Rows 0 and 2 were ticked from the store, so OK has a choice without any click and must not
    // ask.
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    EXPECT_EQ(SavedSelected(), (std::vector<int>{0, 2}));
}

TEST_F(PersonChooserTest, OnePersonModeTicksOneRowAtATime)
{
    AddPerson(m_store, "甲", CPersonRecord::kSelected);
    AddPerson(m_store, "乙", CPersonRecord::kSelected | CPersonRecord::kCurrent);
    AddPerson(m_store, "丙");
    Open(0);
    EXPECT_EQ(Table()->columnCount(), 46);
    EXPECT_EQ(Table()->horizontalHeaderItem(0)->text(), QStringLiteral("印刷"));
    // Rows 0 and 1 are both marked in the store, but one-person mode shows a single tick, on the
    // current person.
    EXPECT_EQ(Marked(), std::vector<int>{1});
    EXPECT_FALSE(m_chooser.Control(CCardPersonDialog::IDC_SELECT_ALL)->isEnabled());

    // A second tick replaces the first; the flags follow.
    ClickRow(0);
    // The tick goes from row 1 to row 0 and then to row 2. Each click must drop the flag of the
    // row before, or several persons would stay selected in this mode.
    ClickRow(2);
    EXPECT_EQ(Marked(), std::vector<int>{2});
    EXPECT_FALSE(m_chooser.m_list.IsSelected(0));
    EXPECT_FALSE(m_chooser.m_list.IsSelected(1));
    EXPECT_TRUE(m_chooser.m_list.IsSelected(2));
    // Row 1 was the current person; ticking another row took that flag away too, and no row has it
    // now.
    EXPECT_EQ(m_chooser.m_list.GetCurrent(), -1);
    EXPECT_FALSE(m_chooser.Control(CCardPersonDialog::IDC_SELECT_ALL)->isEnabled());
    // Clicks change m_list, the chooser's own copy. Row 0 is unselected there while the store
    // still has its old flag.
    EXPECT_TRUE(m_store.IsSelected(0)) << "the store is untouched until OK";
    ClickRow(2);
    EXPECT_TRUE(Marked().empty()) << "a second click unticks";

    ClickRow(0);
    Button(m_chooser.Control(CCardPersonDialog::IDC_OK))->click();
    EXPECT_EQ(SavedSelected(), std::vector<int>{0});
    // Ticking clears the other current flags first (a one-person tick clears them all).
    EXPECT_EQ(m_store.GetCurrent(), -1);
}

TEST_F(PersonChooserTest, SeveralPersonsTickIndependentlyAndOkSavesThem)
{
    for (const char* n : {"甲", "乙", "丙", "丁"})
        AddPerson(m_store, n);
    Open(1);
    ClickRow(1);
    ClickRow(3);
    EXPECT_EQ(Marked(), (std::vector<int>{1, 3}));
    // Rows 0 and 2 are still unticked, so there is something left to select. Once all four rows
    // are ticked the button goes off again.
    EXPECT_TRUE(m_chooser.Control(CCardPersonDialog::IDC_SELECT_ALL)->isEnabled());
    Button(m_chooser.Control(CCardPersonDialog::IDC_SELECT_ALL))->click();
    EXPECT_EQ(Marked(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(m_chooser.Control(CCardPersonDialog::IDC_SELECT_ALL)->isEnabled());
    // Unticks row 0 after everything was selected, which leaves 1, 2 and 3 for OK to save.
    ClickRow(0);
    Button(m_chooser.Control(CCardPersonDialog::IDC_OK))->click();
    EXPECT_EQ(m_chooser.m_result, 1);
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    EXPECT_FALSE(m_store.IsSelected(0));
    EXPECT_TRUE(m_store.IsSelected(3));
    EXPECT_EQ(SavedSelected(), (std::vector<int>{1, 2, 3}));
}

TEST_F(PersonChooserTest, OkWithoutChoiceAsksAndThenClearsEveryFlag)
{
    AddPerson(m_store, "甲", CPersonRecord::kSelected | CPersonRecord::kCurrent);
    AddPerson(m_store, "乙", CPersonRecord::kSelected);
    Open(1);
    // Both persons start ticked from their stored flags, so these two clicks untick them and leave
    // no choice.
    ClickRow(0);
    ClickRow(1);
    // The answer is queued before the click, because the question is asked and answered while
    // click() is still running.
    CMessageBoxScript::Push(IDNO);
    Button(m_chooser.Control(CCardPersonDialog::IDC_OK))->click();
    EXPECT_EQ(m_chooser.m_result, 0) << "No keeps the dialog";
    EXPECT_TRUE(m_store.IsSelected(0));

    CMessageBoxScript::Push(IDYES);
    Button(m_chooser.Control(CCardPersonDialog::IDC_OK))->click();
    EXPECT_EQ(m_chooser.m_result, 1);
    // One question for each OK: the first answered with No, the second with Yes. The assertion
    // stops the test before entry 1 is read from a shorter history.
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
    EXPECT_EQ(CMessageBoxScript::History()[1].id, 42202u);
    // Only the print flags are gone after Yes; the current flag of row 0 outlives them, as the
    // next check shows.
    EXPECT_TRUE(SavedSelected().empty());
    EXPECT_EQ(m_store.GetCurrent(), 0) << "one current person is kept in several-persons mode";
}

TEST_F(PersonChooserTest, TheEditorAndTheSearchWorkOnTheChoosersCopy)
{
    AddPerson(m_store, "甲");
    AddPerson(m_store, "乙");
    Open(1);
    // 名刺データ作成: a person is added in the editor and ticked there by its flag.
    m_chooser.onModal = [](QDialog& d) {
        // The cast to a reference throws if the button opened some other dialog, so it also checks
        // which dialog came up.
        auto& editor = dynamic_cast<CPersonDataDialog&>(d);
        editor.show();
        qobject_cast<QLineEdit*>(editor.Control(CPersonDataDialog::IDC_NAME))
            ->setText(QStringLiteral("丙"));
        Button(editor.Control(CPersonDataDialog::IDC_ADD))->click();
        // Index 2 is the person just added behind the two existing ones. Its flag is set in the
        // editor's list and must show as a tick in the chooser after OK.
        editor.m_list.SetSelected(2, TRUE);
        Button(editor.Control(CPersonDataDialog::IDC_OK))->click();
        // Hands back the editor's real result, so the chooser sees that OK was clicked and takes
        // over the list.
        return editor.result();
    };
    Button(m_chooser.Control(CCardPersonDialog::IDC_EDIT_DATA))->click();
    EXPECT_EQ(Names(m_chooser.m_list), (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_EQ(Marked(), std::vector<int>{2});
    EXPECT_EQ(m_store.GetCount(), 2) << "nothing saved before OK";

    // The search makes the found row the chooser's selection.
    m_chooser.onModal = [](QDialog& d) {
        auto& find = dynamic_cast<CFindStringDialog&>(d);
        qobject_cast<QComboBox*>(find.Control(CFindStringDialog::IDC_TEXT))
            ->setEditText(QStringLiteral("乙"));
        Button(find.Control(CFindStringDialog::IDC_DOWN))->click();
        // The dialog ends as rejected on purpose: the row is selected by the search itself, so the
        // selection must stand whatever the result is.
        return int(QDialog::Rejected);
    };
    Button(m_chooser.Control(CCardPersonDialog::IDC_SEARCH))->click();
    EXPECT_EQ(m_chooser.GetCurrentRow(), 1);
    EXPECT_EQ(Table()->currentRow(), 1);
}

// ---- Sort ----------------------------------------------------------------------------------

class ScriptedEditor : public CPersonDataDialog {
public:
    // Works as in ScriptedChooser: the editor's nested dialogs run through this callback and are
    // cancelled while it is empty.
    std::function<int(QDialog&)> onModal;

protected:
    int RunModal(QDialog& d) override { return onModal ? onModal(d) : int(QDialog::Rejected); }
};

// Runs the editor's sort with the given keys (positions) and directions, as typed into the
// dialog.
std::vector<std::string> SortInEditor(CPersonDataList& list, std::array<int, 3> keys,
                                      std::array<int, 3> descending, bool caseSensitive)
{
    ScriptedEditor editor;
    // The editor sorts a copy. The sorted order goes back into the caller's list at the end, so a
    // second call on the same list starts from the order the first one left.
    editor.m_list.Copy(list);
    editor.show();
    // The callback runs inside the click on the sort button below, while the parameters it refers
    // to still exist.
    editor.onModal = [&](QDialog& d) {
        auto& sort = dynamic_cast<CPersonSortDialog&>(d);
        const int combos[3] = {CPersonSortDialog::IDC_KEY1, CPersonSortDialog::IDC_KEY2,
                               CPersonSortDialog::IDC_KEY3};
        const int downs[3] = {CPersonSortDialog::IDC_DOWN1, CPersonSortDialog::IDC_DOWN2,
                              CPersonSortDialog::IDC_DOWN3};
        for (int k = 0; k < 3; ++k) {
            // Index 0 is the entry for no key, so {kCompanyTel, 0, 0} sorts by one key only.
            qobject_cast<QComboBox*>(sort.Control(combos[k]))->setCurrentIndex(keys[k]);
            // Only the descending buttons are ever pressed. A key with 0 here relies on the
            // direction the dialog opens with.
            if (descending[k])
                qobject_cast<QRadioButton*>(sort.Control(downs[k]))->setChecked(true);
        }
        qobject_cast<QCheckBox*>(sort.Control(CPersonSortDialog::IDC_CASE))
            ->setChecked(caseSensitive);
        Button(sort.Control(CPersonSortDialog::IDC_OK))->click();
        return sort.result();
    };
    Button(editor.Control(CPersonDataDialog::IDC_SORT))->click();
    list.Copy(editor.m_list);
    std::vector<std::string> out;
    // The result names the rows by names[1][0], which the tests fill with a different short tag
    // for each row, so equal keys can still be told apart.
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(cp932::ToUtf8(list.GetRecord(i)->names[1][0]));
    return out;
}

TEST(PersonSort, OrdersAsTheUserAsks)
{
    ScopedTestFolders folders;
    // Positions as the key boxes count them, from 1, with 0 for no key. FieldPositionLabel counts
    // from 0, hence the minus one: position 30 is label 29.
    constexpr int kName = 1, kNameEn = 3, kCompanyTel = 30;
    ASSERT_EQ(FieldPositionLabel(kCompanyTel - 1), "TEL");
    struct Row {
        const char* name;
        const char* en;
        const char* tel;
    };
    auto make = [](std::initializer_list<Row> rows) {
        CPersonDataList list;
        for (const Row& r : rows) {
            auto rec = std::make_unique<CPersonRecord>();
            rec->names[0][0] = S(r.name);
            rec->names[1][0] = r.en;
            // This is position 30 of the key boxes. The search test below reaches fields[1][0][0]
            // as position 22, and index 8 further on gives 22 + 8 = 30.
            rec->fields[1][0][8] = S(r.tel);
            list.Add(std::move(rec));
        }
        return list;
    };
    using V = std::vector<std::string>;
    {
        // Telephone keys are ordered by the numbers, whatever label they carry; empty first.
        CPersonDataList list = make({{"a", "A", "TEL:0312"},
                                     {"b", "B", "Tel:0311"},
                                     {"c", "C", ""},
                                     {"d", "D", "電話:0310"}});
        // By number the order is 0310, 0311, 0312, so D, B, A after the empty C. Compared as whole
        // texts, "TEL:0312" would come before "Tel:0311" and put A ahead of B.
        EXPECT_EQ(SortInEditor(list, {kCompanyTel, 0, 0}, {0, 0, 0}, true),
                  (V{"C", "D", "B", "A"}));
    }
    {
        // 名前 ascending, then NAME descending within the same 名前.
        CPersonDataList list = make({{"佐藤", "b", ""},
                                     {"山田", "x", ""},
                                     {"佐藤", "c", ""},
                                     {"山田", "y", ""},
                                     {"佐藤", "a", ""}});
        // The three rows of 佐藤 come first with c, b, a, then the two of 山田 with y, x. The second
        // key decides only where the first is equal.
        EXPECT_EQ(SortInEditor(list, {kName, kNameEn, 0}, {0, 1, 0}, true),
                  (V{"c", "b", "a", "y", "x"}));
    }
    {
        // Without case, "abc" and "ABC" are equal keys and keep their order.
        CPersonDataList list = make({{"abc", "1", ""}, {"ABC", "2", ""}, {"Abd", "3", ""}});
        // "abc" and "ABC" tie and both come before "Abd", so the rows stay 1, 2, 3. A sort that is
        // not stable could swap the first two.
        EXPECT_EQ(SortInEditor(list, {kName, 0, 0}, {0, 0, 0}, false), (V{"1", "2", "3"}));
        // With case, capitals come before small letters: "ABC" is before "Abd" because B is before
        // b, and "abc" is last, which gives 2, 3, 1.
        EXPECT_EQ(SortInEditor(list, {kName, 0, 0}, {0, 0, 0}, true), (V{"2", "3", "1"}));
    }
}

TEST(PersonSort, DialogNeedsAKey)
{
    ScopedTestFolders folders;
    CPersonSortDialog dlg;
    auto* key1 = qobject_cast<QComboBox*>(dlg.Control(CPersonSortDialog::IDC_KEY1));
    EXPECT_EQ(key1->currentIndex(), 1);
    // The entry for no key counts too, so 48 entries offer 47 keys.
    EXPECT_EQ(key1->count(), 48);
    key1->setCurrentIndex(0);
    EXPECT_FALSE(dlg.Control(CPersonSortDialog::IDC_OK)->isEnabled());
    // Called directly because click() on a disabled button does nothing. The handler has to refuse
    // a missing key by itself, with a message and without closing.
    dlg.OnOk();
    EXPECT_EQ(dlg.result(), 0);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text, "ソート条件を指定してください。");
}

// ---- Search --------------------------------------------------------------------------------

TEST(PersonFind, SearchesWithoutWrappingRound)
{
    CPersonDataList list;
    for (const char* n : {"Apple", "banana", "apple pie", "cherry"})
        AddPerson(list, n);
    // "cherry" now matches "apple" only through its company, which tells a search over all fields
    // from one limited to the name.
    list.GetRecord(3)->fields[1][0][0] = "Apple Inc.";
    // Field 0 searches all fields, other values are the positions used for sorting. A current of
    // -1 means no row is selected, and a found of -1 means no match.
    struct Case {
        const char* text;
        int field;
        bool caseSensitive;
        int current;
        bool up;
        int found;
    };
    // The search starts next to the current row, never on it: from row 0 downwards "apple" gives
    // 2, not 0. Without a current row it starts at the first row going down and at the last going
    // up, so upwards row 3 is found first. From row 2 upwards "banana" is passed over and row 0
    // matches.
    const Case cases[] = {
        {"apple", 0, true, -1, false, 2},  {"apple", 0, false, -1, false, 0},
        {"apple", 0, false, 0, false, 2},  {"apple", 0, false, 2, false, 3},
        {"apple", 0, false, 3, false, -1}, // from the last row: nothing searched
        {"apple", 0, false, 0, true, -1},  // from the first row upwards
        {"apple", 0, false, -1, true, 3},  {"apple", 0, false, 2, true, 0},
        {"apple", 1, false, 2, false, -1}, // 名前 only: the company field does not count
        {"Apple", 22, true, -1, false, 3}, {"", 0, true, -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.current));
        EXPECT_EQ(FindPersonRecord(list, c.text, c.field, c.caseSensitive, c.current, c.up),
                  c.found);
    }
    // A match must not start inside a two-byte character ("ー" is 0x81 0x5B, "[" is 0x5B).
    AddPerson(list, "ー");
    EXPECT_EQ(FindPersonRecord(list, "[", 0, true, -1, false), -1);
}

// Stands in for the list window: the dialog reads its starting row here and writes the found row
// back, so each search goes on from the last hit.
class RowOwner : public IPersonRowOwner {
public:
    int current = -1;
    int GetCurrentRow() const override { return current; }
    void SelectRow(int row) override { current = row; }
};

TEST(PersonFind, DialogKeepsTenTextsAndReportsMisses)
{
    ScopedTestFolders folders;
    CPersonDataList list;
    AddPerson(list, "t1");
    AddPerson(list, "t5");
    RowOwner owner;
    {
        CFindStringDialog dlg(&owner, &list);
        auto* text = qobject_cast<QComboBox*>(dlg.Control(CFindStringDialog::IDC_TEXT));
        // "t1" is found in row 0 and "t5" in row 1; the other nine texts miss, show a message and
        // leave the row where it was. Eleven texts are one more than the history keeps, so the
        // oldest, "t1", drops out.
        for (int i = 1; i <= 11; ++i) {
            text->setEditText(QStringLiteral("t%1").arg(i));
            Button(dlg.Control(CFindStringDialog::IDC_DOWN))->click();
            if (i == 1) {
                EXPECT_EQ(owner.current, 0);
            }
        }
        EXPECT_EQ(dlg.m_history.size(), 10u);
        EXPECT_EQ(dlg.m_history.front(), "t11");
        EXPECT_EQ(dlg.m_history.back(), "t2");
        // Every search after the first found nothing below row 0 except "t5".
        EXPECT_EQ(owner.current, 1);
        // An empty text is refused with its own message, the last one in the history, and is not
        // remembered: "Find 1" is still "t11" below.
        text->setEditText(QString());
        Button(dlg.Control(CFindStringDialog::IDC_UP))->click();
    }
    const auto& shown = CMessageBoxScript::History();
    // Guards the front() and back() calls that follow. The front entry comes from "t2", the first
    // text that was not found.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "検索する文字列を入力してください");
    EXPECT_EQ(shown.front().text, "データがありません。");
    EXPECT_EQ(CProfile::GetProfileString(QStringLiteral("Config"), QStringLiteral("Find 1")),
              "t11");
    EXPECT_EQ(CProfile::GetProfileString(QStringLiteral("Config"), QStringLiteral("Find 10")),
              "t2");
    // The next dialog starts with the kept texts.
    CFindStringDialog again(&owner, &list);
    EXPECT_EQ(qobject_cast<QComboBox*>(again.Control(CFindStringDialog::IDC_TEXT))->count(), 10);
}

// The search text is kept as typed, characters Shift-JIS lacks too: in the box after the
// search, in the history of the settings file and in the next dialog. The records hold no such
// character, so a text with one finds none of them, not a record with a '?' (where a 𠮷 was
// given, the record holds the '?' it became, which "?野" finds). A history an older settings
// file holds (Shift-JIS text) reads as before.
TEST(PersonFind, TheTypedTextIsKeptAsTyped)
{
    ScopedTestFolders folders;
    CPersonDataList list;
    AddPerson(list, "佐藤");
    AddPerson(list, "山田");
    auto given = std::make_unique<CPersonRecord>();
    given->names[0][0] = cp932::FromQString(QStringLiteral("𠮷野家"));
    list.Add(std::move(given));
    const QString config = QStringLiteral("Config");
    // Written before the dialog is built, because the box must already offer this text when it
    // opens.
    CProfile::WriteProfileString(config, QStringLiteral("Find 1"), S("髙橋"));
    CMessageBoxScript::Clear();
    RowOwner owner;
    const struct {
        const char* typed;
        int found; // -1: "データがありません。"
    } searches[] = {{"山田", 1}, {"𠮷野", -1}, {"😀", -1}, {"?野", 2}, {"佐藤 😀", -1}};
    {
        CFindStringDialog dlg(&owner, &list);
        dlg.show();
        auto* box = qobject_cast<QComboBox*>(dlg.Control(CFindStringDialog::IDC_TEXT));
        ASSERT_TRUE(box && box->lineEdit());
        EXPECT_EQ(box->itemText(0), QStringLiteral("髙橋"));
        for (const auto& s : searches) {
            SCOPED_TRACE(s.typed);
            const QString typed = QString::fromUtf8(s.typed);
            // Back to no row, so each text is searched from the first record on and the cases do
            // not depend on their order.
            owner.current = -1;
            // The message history keeps growing over the loop, so each search is judged by how
            // many entries it adds: one for a miss, none for a hit.
            const std::size_t told = CMessageBoxScript::History().size();
            windowinput::Click(box->lineEdit());
            // Selects what the last search left in the box, so that the new text replaces it and
            // is not added to it.
            QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            windowinput::Commit(box->lineEdit(), typed);
            windowinput::Click(dlg.Control(CFindStringDialog::IDC_DOWN));
            EXPECT_EQ(owner.current, s.found);
            ASSERT_EQ(CMessageBoxScript::History().size(), told + (s.found < 0 ? 1u : 0u));
            if (s.found < 0) {
                EXPECT_EQ(CMessageBoxScript::History().back().text, "データがありません。");
            }
            EXPECT_EQ(box->currentText(), typed);
            // Pending settings have to reach the file before it is read through a separate
            // QSettings object, which goes round CProfile's own reading.
            CProfile::Sync();
            EXPECT_EQ(QSettings(CProfile::FileName(), QSettings::IniFormat)
                          .value(config + QStringLiteral("/Find 1"))
                          .toString(),
                      typed);
        }
    }
    CProfile::SetFileName(CProfile::FileName()); // the settings read afresh
    CFindStringDialog again(&owner, &list);
    auto* box = qobject_cast<QComboBox*>(again.Control(CFindStringDialog::IDC_TEXT));
    QStringList kept;
    for (int i = 0; i < box->count(); ++i)
        kept << box->itemText(i);
    QStringList expected;
    // The newest text comes first, so the searches are expected in reverse, from "佐藤 😀" back to
    // "山田". The entry that was there at the start has moved to the end; six texts are below the
    // limit of ten, so none is dropped.
    for (auto s = std::rbegin(searches); s != std::rend(searches); ++s)
        expected << QString::fromUtf8(s->typed);
    expected << QStringLiteral("髙橋");
    EXPECT_EQ(kept, expected);
}

// The dialogs as the user sees them: no text cut off. The pictures are kept for a look when
// asked for (person_chooser.png, person_sort.png, person_find.png, csv_assign.png,
// tests/TestPictures.h).
TEST(PersonDialogsLook, EveryTextFitsItsControl)
{
    ScopedTestFolders folders;
    CPersonDataList store;
    AddPerson(store, "山田太郎", 0);
    AddPerson(store, "佐藤花子", 0);
    CCardPersonDialog chooser;
    chooser.m_pStore = &store;
    chooser.m_multiPerson = 1;
    CPersonSortDialog sort;
    RowOwner owner;
    CFindStringDialog find(&owner, &store);
    CsvSource source;
    // The assign dialog is built from this source, so the test stops here if the line cannot be
    // read. The third field is empty on purpose of the data: two commas follow each other.
    ASSERT_EQ(ParseCsvBytes(S("山田太郎,03-1234-5678,,東京都港区\r\n"), source), CsvReadResult::Ok);
    CCsvAssignDialog assign(source);
    const std::pair<QDialog*, const char*> dialogs[] = {{&chooser, "person_chooser"},
                                                        {&sort, "person_sort"},
                                                        {&find, "person_find"},
                                                        {&assign, "csv_assign"}};
    for (auto [dlg, name] : dialogs) {
        SCOPED_TRACE(name);
        dlg->show();
        // Lets the layout and pending events finish, because the widths are measured and the
        // picture is taken right after.
        QApplication::processEvents();
        // Ticks one row, so the picture shows the mark as well.
        if (dlg == &chooser) {
            chooser.ToggleRow(1);
        }
        const QImage shot = dlg->grab().toImage();
        KeepPictureToLookAt(shot, QString::fromLatin1(name) + QStringLiteral(".png"));
        for (QWidget* w : dlg->findChildren<QWidget*>()) {
            // Hidden controls are passed over: the user does not see them, so their width says
            // nothing about cut-off text.
            if (!w->isVisible())
                continue;
            if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) ||
                qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
                // The minimum size hint is the width the control needs for its text in the current
                // font and style. A narrower control would cut the text off.
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->metaObject()->className();
            }
        }
        dlg->hide();
    }
}

} // namespace
