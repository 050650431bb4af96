// "読み込み項目の割り当て": the user assigns the columns of an import file to the 47 record
// fields while browsing the file's lines, and chooses to add the lines to the records or to
// replace them. OK saves the assignment as the preset for the next import.
#pragma once

#include "CardRecordTransfer.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

class CCsvAssignDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 638; // dialog id (its help page)
    enum : int {
        IDC_ASSIGN = 3,
        IDC_UNASSIGN = 4,
        IDC_CLEAR_ALL = 7,
        IDC_ADD_MODE = 952,
        IDC_REPLACE_MODE = 954,
        IDC_SOURCE = 1931,
        IDC_TARGET = 1932,
        IDC_BROWSER = 1933,
        IDC_POSITION = 1934,
        IDC_OK = 1,
    };

    // source is the file's records. The preset is read from the user or the program folder and
    // written to the user folder.
    explicit CCsvAssignDialog(const CsvSource& source, QWidget* parent = nullptr);
    ~CCsvAssignDialog() override;

    int exec() override;
    // Asks for the preset (when the file exists) and fills the lists; run by exec and show.
    void OnInitDialog();

    // The commands.
    void OnAssign();
    void OnUnassign();
    void OnClearAll();
    void OnOk();
    // Shows line (clamped to the file's lines).
    void ShowLine(int line);

    QWidget* Control(int id) const;

    FieldAssignment m_assign;
    int m_line = 0;
    int m_mode = 0; // 0 add to the records, 1 replace them

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillLists();
    void UpdateButtons();
    // The columns no field has, in column order: every column that any record of the file has,
    // whatever the line shown holds.
    std::vector<int> UnassignedColumns() const;

    const CsvSource& m_source;
    int m_nColumns = 0; // the most fields of any record
    bool m_initialized = false;
    QListWidget* m_sourceList = nullptr;
    QListWidget* m_targetList = nullptr;
    QScrollBar* m_browser = nullptr;
    QLabel* m_position = nullptr;
    QPushButton* m_assignButton = nullptr;
    QPushButton* m_unassignButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QRadioButton* m_addMode = nullptr;
    QRadioButton* m_replaceMode = nullptr;
};
