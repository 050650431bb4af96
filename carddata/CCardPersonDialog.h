// "名刺を作る人を指定": the user ticks the persons whose cards are made. The opener sets
// m_pStore (the application's records) and m_multiPerson, runs the dialog and reads m_result.
// The dialog works on its own copy of the records (read again where another copy of the program
// saved them meanwhile) and starts from the choice they keep; OK writes the ticks into the print
// flags, puts the copy in the store and saves it. Cancel leaves the store alone.
#pragma once

#include "IPersonRowOwner.h"
#include "model/CPersonDataList.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTableWidget;

class CCardPersonDialog : public QDialog, public IPersonRowOwner {
    Q_OBJECT

public:
    static constexpr int IDD = 641; // dialog id (its help page)
    enum : int {
        IDC_LIST = 1912,
        IDC_SELECT_ALL = 1411,
        IDC_CLEAR = 1911,
        IDC_SEARCH = 2008,
        IDC_EDIT_DATA = 1966,
        IDC_OK = 1,
        IDC_CANCEL = 2,
    };

    explicit CCardPersonDialog(QWidget* parent = nullptr);
    ~CCardPersonDialog() override;

    int exec() override;
    // Copies the store and fills the list; run once by exec or when first shown.
    void OnInitDialog();

    // A click on a row, or Enter in the list: ticks or unticks row.
    void ToggleRow(int row);
    void OnSelectAll();
    void OnClearAll();
    void OnSearch();
    void OnEditData();
    void OnOk();

    int GetCurrentRow() const override { return m_selection; }
    void SelectRow(int row) override;

    QWidget* Control(int id) const;

    CPersonDataList* m_pStore = nullptr;
    CPersonDataList m_list;
    std::vector<unsigned> m_ticks;
    int m_multiPerson = 0;
    int m_selection = -1;
    int m_result = 0;

protected:
    // Runs a dialog this one opens (the record editor, the search); tests drive them here.
    virtual int RunModal(QDialog& dialog);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The ticks the dialog starts with: the records' stored print flags.
    void TickStoredChoice();
    void FillList();
    void ShowTick(int row);
    void UpdateButtons();
    // The print flag of row follows its tick, as ticking and OK set it.
    void ApplyTick(int row);

    bool m_initialized = false;
    QTableWidget* m_table = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_editData = nullptr;
    QPushButton* m_okButton = nullptr;
};
