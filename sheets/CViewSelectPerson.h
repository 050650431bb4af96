// Side panel choosing the card records to print: one person or several, the list of records
// with their print marks, select all, clear and the find dialog. The marks go to the record
// store at once and the persons mode to the document.
#pragma once

#include "CSidePanelView.h"
#include "IPrintPanelSite.h"

#include "carddata/IPersonRowOwner.h"

#include <memory>
#include <vector>

class QListWidget;
class QPushButton;
class QRadioButton;

class CPersonSelectPanel : public QWidget, public IPersonRowOwner {
    Q_OBJECT
public:
    explicit CPersonSelectPanel(QWidget* parent = nullptr);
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillRows();
    void UpdateButtons();
    void WriteMarks();

    IPrintPanelSite* m_site = nullptr;
    int m_nMode = 0;
    int m_nCopiesPerPerson = 1;
    std::vector<int> m_marks;
    QRadioButton* m_one = nullptr;
    QRadioButton* m_several = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_find = nullptr;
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
