// Side panel choosing the card records to print: one person or several, the list of records
// with their print marks and fields, select all, clear and the find dialog. The marks go to the
// record store at once and the persons mode to the document. The print panel's persons page is
// the same panel with the copies-per-person field. Where the store took the records of another
// copy of the program meanwhile, the rows are filled again before a mark goes anywhere.
#pragma once

#include "CSidePanelView.h"
#include "IPrintPanelSite.h"

#include "carddata/IPersonRowOwner.h"

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

class CPersonSelectPanel : public QWidget, public IPersonRowOwner {
    Q_OBJECT
public:
    static constexpr int IDD = 650; // dialog id of the panel (its help page)
    // withCopies: the copies-per-person field of the print panel's persons page.
    explicit CPersonSelectPanel(QWidget* parent = nullptr, bool withCopies = false);
    ~CPersonSelectPanel() override;

    void SetPrintSite(IPrintPanelSite* site);
    void LoadFromDocument();
    void StoreToDocument();

    int GetCurrentRow() const override;
    void SelectRow(int row) override;

    // A click on a row: one person moves the only mark there (or clears it when it was
    // there); several persons toggle the row.
    void ToggleRow(int row);
    void SetPersonsMode(int mode);
    void OnSelectAll();
    void OnClearAll();
    void OnFind();
    int GetPersonsMode() const { return m_nMode; }
    const std::vector<int>& Marks() const { return m_marks; }
    // 1 when every row is marked, 0 when some are, -1 when none is (also with no records).
    int MarkState() const;
    // Whether the copies-per-person field has the keyboard focus.
    bool IsCopiesFocused() const;

    // The columns of the list after the mark column: category, language and field index.
    struct Column {
        int category, language, index;
    };
    static const std::vector<Column>& Columns();

signals:
    // The marks or the persons mode changed (the print panel shows the labels to print).
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildColumns();
    void FillRows();
    void ShowMark(int row);
    void UpdateButtons();
    void UpdateCopies();
    void WriteMarks();
    bool UsesCardData() const;
    // Whether the store's records were read again or merged with another program's since the
    // rows were filled: the row numbers then name other persons.
    bool RowsOutOfDate() const;

    IPrintPanelSite* m_site = nullptr;
    int m_nMode = 0;
    int m_nCopiesPerPerson = 1;
    int m_nCurrentRow = -1;
    unsigned m_nStoreReads = 0; // the store's read count the rows were filled at
    bool m_bPagePerBlock = false;
    std::vector<int> m_marks;
    QRadioButton* m_one = nullptr;
    QRadioButton* m_several = nullptr;
    QTableWidget* m_list = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_find = nullptr;
    QLabel* m_copiesLabel = nullptr;
    QSpinBox* m_copies = nullptr;
};

class CViewSelectPerson : public CSidePanelView {
    Q_OBJECT
public:
    explicit CViewSelectPerson(QWidget* parent = nullptr);

    void AdoptPrintSite(std::unique_ptr<IPrintPanelSite> site);
    CPersonSelectPanel* Panel() const { return m_panel; }

private:
    std::unique_ptr<IPrintPanelSite> m_ownedSite;
    CPersonSelectPanel* m_panel;
};
