// The flow-in frame panel: the item lists and their mapping to a frame's group and field, the
// values shown from the records marked for printing, inserting a frame of every item and
// rebinding the edited frame.
#include "PanelSiteFake.h"

#include "carddata/CTxFrameParts.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CFrameInsertDialog.h"
#include "sheets/CFrameSheet.h"
#include "sheets/CViewFrame.h"

#include <QListWidget>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Record strings are held as cp932 bytes while the literals here are UTF-8, so expected Japanese
// text must go through this before it is compared with or stored in a record.
std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// A record whose every string tells where it lives: "n<language><k>", "c<cat>l<lang>f<field>".
std::unique_ptr<CPersonRecord> LabelledRecord(bool marked)
{
    // Since each string spells its own indexes, a mismatch shows which wrong slot was read:
    // "c0l1f1" is category 0, language 1, field 1.
    auto r = std::make_unique<CPersonRecord>();
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 2; ++k)
            r->names[l][k] = "n" + std::to_string(l) + std::to_string(k);
    for (int c = 0; c < 2; ++c)
        for (int l = 0; l < 2; ++l)
            for (int f = 0; f < CPersonRecord::kFields; ++f)
                r->fields[c][l][f] =
                    "c" + std::to_string(c) + "l" + std::to_string(l) + "f" + std::to_string(f);
    // The image entry of the item list takes its value from extra[0], whatever the category and
    // language.
    r->extra[0] = "face.bmp";
    r->flags = marked ? CPersonRecord::kSelected : 0;
    return r;
}

// The view holds pointers to the site and, through it, to the person list. It is declared last so
// that it is destroyed first, while both still exist.
struct Panel {
    PanelRecordingSite site;
    CPersonDataList persons;
    CViewFrame view;

    explicit Panel(CTxParts* selected = nullptr)
    {
        // The selection and the person list go into the site before the view's initial update, so
        // a frame passed in is already loaded into the page when the constructor ends. The frame
        // must outlive the panel.
        site.selected = selected;
        site.persons = &persons;
        view.SetSite(&site);
        view.OnInitialUpdate();
        view.show();
    }
    CFrameInsertDialog& Page() { return *view.FrameSheet()->InsertPage(); }
    // The user picks a category, a language and an item.
    void Choose(int category, int language, int item)
    {
        // The row comes last because the category and the language decide which list is shown, and
        // the same row number means different items in different lists.
        Page().CategoryRadio(category)->click();
        Page().LanguageRadio(language)->click();
        Page().ItemListBox()->setCurrentRow(item);
    }
};

} // namespace

TEST(FrameItems, ListsMapToTheRecordFieldsTheyName)
{
    EXPECT_EQ(CFrameInsertDialog::ItemList(0, 1),
              QStringList({"NAME", "NICKNAME", "イメージ", "ADDRESS1", "ADDRESS2", "TEL", "MOBILE",
                           "FAX", "E-MAIL", "HOME PAGE", "電話帳登録(バーコード:ドコモ)",
                           "電話帳登録(バーコード:ボーダフォン)"}));
    // Rows 0 and 1 are names, in group 1 or 2 by language. Row 2 is always group 1, field 2. From
    // row 3 on, the group is 3 + 2 * category + language, so English company gives 3 + 2 + 1 = 6.
    // English personal row 3 is field 1, not 0, because the postal code in field 0 is not listed.
    const struct {
        int category, language, item, group, field;
    } cases[] = {
        {0, 1, 3, 4, 1},                   // English personal ADDRESS1
        {1, 1, 8, 6, 6},                   // English company ADDRESS1
        {0, 0, 3, 3, 0},                   // 郵便番号
        {0, 0, 2, 1, 2},                   // イメージ, whatever the language
        {1, 1, 2, 1, 2},  {0, 1, 0, 2, 0}, // NAME
        {1, 0, 17, 5, 15}                  // the second phone-book entry
    };
    for (const auto& c : cases) {
        // The list length is passed along because the phone-book entries are recognised by their
        // distance from the end, and the lists differ in length.
        const int n = int(CFrameInsertDialog::ItemList(c.category, c.language).size());
        const int group = CFrameInsertDialog::UpdateGroup(c.item, c.category, c.language);
        EXPECT_EQ(group, c.group) << c.item;
        EXPECT_EQ(CFrameInsertDialog::GetFieldIndex(group, c.item, n), c.field) << c.item;
    }
    // Every field entry names its record field, and reading a frame back selects it again.
    for (int category = 0; category < 2; ++category)
        for (int language = 0; language < 2; ++language) {
            const QStringList items = CFrameInsertDialog::ItemList(category, language);
            const int n = int(items.size());
            int count = 0;
            const auto* labels = CPersonDataList::GetFieldLabel(category, language, &count);
            // The last two rows are the phone-book entries. They stand for a composed line and not
            // for one record field, so they have no label and no way back to a row.
            for (int i = 0; i < n - 2; ++i) {
                const int group = CFrameInsertDialog::UpdateGroup(i, category, language);
                const int field = CFrameInsertDialog::GetFieldIndex(group, i, n);
                EXPECT_EQ(CFrameInsertDialog::GetListIndex(group, field), i)
                    << category << language << i;
                // The first three rows are the two names and the image, which the label table does
                // not cover.
                if (i >= 3) {
                    EXPECT_EQ(cp932::ToQString((*labels)[std::size_t(field)]), items[i]);
                }
            }
        }
    EXPECT_EQ(CFrameInsertDialog::GetListIndex(6, 5), -1); // the unlisted English postal code
    EXPECT_EQ(CFrameInsertDialog::GetListIndex(3, 15), -1);
    // Group 0 is a frame bound to nothing, so no row belongs to it.
    EXPECT_EQ(CFrameInsertDialog::GetListIndex(0, 2), -1);
}

TEST(FrameItems, PhoneBookLineSkipsEmptyValues)
{
    // The name and its reading come first, then the values of the chosen category and language,
    // joined by commas.
    CPersonRecord r;
    r.names[0][0] = Sj("山田 太郎");
    r.names[0][1] = Sj("ヤマダ");
    r.fields[1][0][8] = "03-1111";
    r.fields[1][0][9] = "090-2222";
    r.fields[1][0][11] = "a@b.jp";
    EXPECT_EQ(CFrameInsertDialog::FormatPhoneBookLine(&r, 1, 0),
              Sj("山田 太郎,ヤマダ,03-1111,090-2222,a@b.jp"));
    // An empty value takes its comma with it: without the reading and field 9, five parts become
    // three and no double comma is left.
    r.names[0][1].clear();
    r.fields[1][0][9].clear();
    EXPECT_EQ(CFrameInsertDialog::FormatPhoneBookLine(&r, 1, 0), Sj("山田 太郎,03-1111,a@b.jp"));
}

TEST(FramePanel, EveryItemInsertsAFrameBoundToIt)
{
    Panel panel;
    panel.persons.Add(LabelledRecord(false)); // not printed: never the sample
    panel.persons.Add(LabelledRecord(true));
    const CPersonRecord* record = panel.persons.GetRecord(1);
    for (int category = 0; category < 2; ++category)
        for (int language = 0; language < 2; ++language) {
            const int n = int(CFrameInsertDialog::ItemList(category, language).size());
            for (int i = 0; i < n; ++i) {
                SCOPED_TRACE(testing::Message() << category << language << " item " << i);
                panel.Choose(category, language, i);
                // Clicking a disabled button does nothing in Qt, and the checks below would then
                // look at the frame of the previous round.
                ASSERT_TRUE(panel.Page().InsertButton()->isEnabled());
                panel.Page().InsertButton()->click();
                auto* frame = panel.site.Last<CTxFrameParts>();
                ASSERT_NE(frame, nullptr);
                const int group = CFrameInsertDialog::UpdateGroup(i, category, language);
                const int field = CFrameInsertDialog::GetFieldIndex(group, i, n);
                EXPECT_EQ(frame->m_nGroup, group);
                EXPECT_EQ(frame->m_nField, field);
                EXPECT_EQ(frame->m_nKind, CTxFrameParts::kText);
                // Only the last entry of a list has form 1; every other item, the first phone-book
                // entry included, leaves it at 0.
                EXPECT_EQ(frame->m_barcode.m_qr.phoneBookForm, i == n - 1 ? 1 : 0);
                // The expected text is worked out straight from the record. For category 1,
                // language 0, row 3 the group is 5 and the field 0, so the frame must show
                // "c1l0f0".
                std::string sample;
                if (i < 2)
                    sample = record->names[language][i];
                else if (i == 2)
                    sample = record->extra[0];
                else if (i < n - 2)
                    sample = record->fields[category][language][field];
                else
                    sample = CFrameInsertDialog::FormatPhoneBookLine(record, category, language);
                EXPECT_EQ(frame->m_strMerged, sample);
            }
        }
    // The panel asks for no undo step of its own when it inserts.
    EXPECT_EQ(panel.site.Count("SaveUndo"), 0);
}

TEST(FramePanel, ItemDataShowsTheValuesOfTheRecordsMarkedForPrinting)
{
    Panel panel;
    // Of the four records the second is not marked and the third has an empty number, so two
    // values remain, in record order.
    const struct {
        const char* tel;
        bool marked;
    } records[] = {{"03-1", true}, {"03-2", false}, {"", true}, {"03-4", true}};
    for (const auto& r : records) {
        auto rec = std::make_unique<CPersonRecord>();
        // Row 6 of the Japanese personal list is field 3, since the fields of that list start at
        // row 3.
        rec->fields[0][0][3] = r.tel;
        rec->flags = r.marked ? CPersonRecord::kSelected : 0;
        panel.persons.Add(std::move(rec));
    }
    panel.Choose(0, 0, 6); // TEL
    QListWidget* data = panel.Page().ItemDataBox();
    ASSERT_EQ(data->count(), 2);
    EXPECT_EQ(data->item(0)->text(), "03-1");
    EXPECT_EQ(data->item(1)->text(), "03-4");
    EXPECT_TRUE(data->isEnabled());

    // None marked: nothing shown, and the new frame shows nothing yet.
    panel.persons.SetSelected(-1, FALSE);
    // This is another row than before, because Qt reports no change when the current row is set to
    // itself.
    panel.Choose(0, 0, 7);
    EXPECT_EQ(data->count(), 0);
    panel.Page().InsertButton()->click();
    ASSERT_NE(panel.site.Last<CTxFrameParts>(), nullptr);
    EXPECT_EQ(panel.site.Last<CTxFrameParts>()->m_strMerged, "");
}

TEST(FramePanel, LoadsTheBindingOfFramesOfEveryGroup)
{
    // Row -1 stands for a binding that no list row matches. The category and the language still
    // follow from the group, as for group 6, field 15, which selects English company. The unbound
    // frame of group 0 falls back to Japanese personal.
    const struct {
        int group, field, category, language, row;
    } cases[] = {
        {1, 0, 0, 0, 0}, {2, 1, 0, 1, 1},   {3, 7, 0, 0, 10},  {4, 1, 0, 1, 3}, {5, 0, 1, 0, 3},
        {6, 6, 1, 1, 8}, {6, 15, 1, 1, -1}, {0, -1, 0, 0, -1}, {1, 2, 0, 0, 2}, {3, 15, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " field " << c.field);
        CTxFrameParts frame;
        frame.m_nGroup = c.group;
        frame.m_nField = c.field;
        Panel panel(&frame);
        EXPECT_EQ(panel.view.FrameSheet()->EditedFrame(), &frame);
        EXPECT_TRUE(panel.Page().CategoryRadio(c.category)->isChecked());
        EXPECT_TRUE(panel.Page().LanguageRadio(c.language)->isChecked());
        EXPECT_EQ(panel.Page().ItemListBox()->currentRow(), c.row);
        // Without a chosen item nothing can be inserted.
        EXPECT_EQ(panel.Page().InsertButton()->isEnabled(), c.row >= 0);
    }
}

TEST(FramePanel, ChoosingAnItemRebindsTheEditedFrameWithoutAnUndoStep)
{
    CTxFrameParts frame;
    // The frame starts as Japanese personal field 1 with the name alignment and all three
    // conversions switched on, so that the change to English text has something to clear.
    frame.m_nGroup = 3;
    frame.m_nField = 1;
    frame.m_style.nameAuto = 3;
    frame.m_style.halfToFull = frame.m_style.kanjiDigits = frame.m_style.useSeparatorWord = 1;
    Panel panel(&frame);
    panel.persons.Add(LabelledRecord(true));

    // A new language alone rebinds nothing.
    panel.Page().LanguageRadio(1)->click();
    EXPECT_EQ(frame.m_nGroup, 3);
    EXPECT_EQ(frame.m_nField, 1);

    // Row 3 is read against the English list now shown, which gives group 4, field 1 and the
    // sample "c0l1f1" from the marked record.
    panel.Page().ItemListBox()->setCurrentRow(3); // ADDRESS1
    EXPECT_EQ(frame.m_nGroup, 4);
    EXPECT_EQ(frame.m_nField, 1);
    EXPECT_EQ(frame.m_strMerged, "c0l1f1");
    // English text: no name alignment and no Japanese conversions.
    EXPECT_EQ(frame.m_style.nameAuto, 2);
    // Each of the three switches started at 1, so one sum is enough to see them all cleared.
    EXPECT_EQ(frame.m_style.halfToFull + frame.m_style.kanjiDigits + frame.m_style.useSeparatorWord,
              0);
    EXPECT_EQ(panel.site.Count("SaveUndo"), 0);
    // The list must hold an entry before back() may be called on it.
    ASSERT_FALSE(panel.site.updated.empty());
    EXPECT_EQ(panel.site.updated.back(), &frame);
    EXPECT_EQ(panel.site.modes.back(), 0);

    // The phone-book entries set the form of the code.
    panel.Page().ItemListBox()->setCurrentRow(11);
    // Row 11 is the last of the twelve English personal entries. Field 15 alone does not tell
    // which phone-book form is meant, so the form is kept in the barcode settings.
    EXPECT_EQ(frame.m_nField, 15);
    EXPECT_EQ(frame.m_barcode.m_qr.phoneBookForm, QrSettings::kMemory);

    // Deselected: the page shows the defaults and edits nothing.
    panel.view.OnSelectionChanged(nullptr);
    EXPECT_EQ(panel.view.FrameSheet()->EditedFrame(), nullptr);
    EXPECT_EQ(panel.Page().ItemListBox()->currentRow(), -1);
    // The count is taken after the deselection, which may itself cause updates; only the row
    // change after it must add none.
    const auto updates = panel.site.updated.size();
    panel.Page().ItemListBox()->setCurrentRow(4);
    EXPECT_EQ(panel.site.updated.size(), updates);
}

TEST(FramePanel, AFrameWithItsOwnTextIsNeverRebound)
{
    CTxFrameParts frame;
    frame.m_strOwnText = "own";
    Panel panel(&frame);
    panel.Page().ItemListBox()->setCurrentRow(5);
    // Group 0 and field -1 are the values a new frame starts with, so the row change has left the
    // binding alone.
    EXPECT_EQ(frame.m_nGroup, 0);
    EXPECT_EQ(frame.m_nField, -1);
    EXPECT_TRUE(panel.site.updated.empty());
    // 挿入 still makes a new bound frame; a refused one is not kept.
    panel.Page().InsertButton()->click();
    ASSERT_NE(panel.site.Last<CTxFrameParts>(), nullptr);
    // Row 5 was still taken as the page's choice, and the new frame gets the binding that the
    // selected one refused.
    EXPECT_EQ(panel.site.Last<CTxFrameParts>()->m_nGroup, 3);
    panel.site.refuse = true;
    // The handler is called directly to see its result: 0 when the site refuses the frame. The
    // list of inserted frames stays at the one from before.
    EXPECT_EQ(panel.Page().OnInsert(), 0);
    EXPECT_EQ(panel.site.inserted.size(), 1u);
}
