// The page of the flow-in frame sheet: the items of a card record a frame can show (names,
// image, the personal or company fields in Japanese or English, two phone-book QR codes), the
// values the chosen item takes in the records marked for printing, and 挿入, which inserts a
// new frame bound to the chosen item.
#pragma once

#include "CTxPropertyPage.h"

#include <QStringList>
#include <string>

class CBitmapButtonEx;
class CFrameSheet;
class CPersonDataList;
class CPersonRecord;
class QListWidget;
class QRadioButton;

class CFrameInsertDialog : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 617; // dialog id (its help page)
    explicit CFrameInsertDialog(CFrameSheet* sheet, QWidget* parent = nullptr);
    ~CFrameInsertDialog() override;

    // ---- The item lists and their mapping to a frame's group and field --------------------------
    // The entries of the item list for a category (0 personal, 1 company) and a language (0
    // Japanese, 1 English).
    static QStringList ItemList(int category, int language);
    // The item group of list index i.
    static int UpdateGroup(int i, int category, int language);
    // The field index of list index i in a list of n entries (15 for the phone-book entries).
    static int GetFieldIndex(int group, int i, int n);
    // The list index of a frame's group and field (-1: no entry).
    static int GetListIndex(int group, int field);
    // The record's name, then ",value" for each reading, telephone, mobile and e-mail that is not
    // empty (CP932).
    static std::string FormatPhoneBookLine(const CPersonRecord* record, int category, int language);

    // The card records whose values are shown (the application's).
    void SetPersons(CPersonDataList* persons) { m_persons = persons; }
    void SetGroup(int group) { m_group = group; }
    int Group() const { return m_group; }
    int Category() const { return m_category; }
    int Language() const { return m_language; }
    int ListIndex() const { return m_listIndex; }
    const std::string& Sample() const { return m_sample; }

    // The chosen item: 0 before the page was shown or with no item chosen. phoneKind: -1 for an
    // ordinary item, 0 for the first phone-book entry, 1 for the second.
    int GetSelection(int& group, std::string& sample, int& field, int& phoneKind) const;
    // Shows the edited frame's binding (or nothing chosen).
    void Refresh();
    // 挿入: 1 when a frame was inserted.
    int OnInsert();

    // User actions, as the controls run them.
    void ChooseCategory(int category);
    void ChooseLanguage(int language);
    void ChooseItem(int index);

    QListWidget* ItemListBox() const { return m_items; }
    QListWidget* ItemDataBox() const { return m_data; }
    QRadioButton* CategoryRadio(int i) const { return m_categoryRadio[i]; }
    QRadioButton* LanguageRadio(int i) const { return m_languageRadio[i]; }
    CBitmapButtonEx* InsertButton() const { return m_insert; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetRadiosFromGroup(int group);
    void FillItemList();
    void FillItemData();
    void UpdateControls();
    void ApplyRule();
    int ItemCount() const;

    CFrameSheet* m_sheet;
    CPersonDataList* m_persons = nullptr;
    int m_group = 1;
    int m_category = -1;
    int m_language = -1;
    int m_listIndex = -1;
    std::string m_sample;
    bool m_initialised = false;
    bool m_loading = false;
    QListWidget* m_items = nullptr;
    QListWidget* m_data = nullptr;
    QRadioButton* m_categoryRadio[2] = {};
    QRadioButton* m_languageRadio[2] = {};
    CBitmapButtonEx* m_insert = nullptr;
    CBitmapButtonEx* m_assign = nullptr;
};
