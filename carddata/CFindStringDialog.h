// "文字列の検索": searches the records of the window that opened it for a text, up or down
// from that window's current row, and makes the found record current there. The dialog stays
// open between searches. The last ten search texts are kept in "Config"/"Find 1".."Find 10", as
// they were typed.
#pragma once

#include "IPersonRowOwner.h"

#include <QDialog>
#include <QString>
#include <deque>

class CPersonDataList;
class QCheckBox;
class QComboBox;
class QPushButton;

class CFindStringDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 651; // dialog id (its help page)
    enum : int {
        IDC_FIELD = 1797,
        IDC_CASE = 1796,
        IDC_TEXT = 1799,
        IDC_UP = 1819,
        IDC_DOWN = 1820,
    };
    static constexpr int kHistoryLimit = 10;

    CFindStringDialog(IPersonRowOwner* owner, const CPersonDataList* list,
                      QWidget* parent = nullptr);
    ~CFindStringDialog() override;

    void OnSearch(bool upwards);
    QWidget* Control(int id) const;

    std::deque<QString> m_history;

private:
    IPersonRowOwner* m_owner;
    const CPersonDataList* m_list;
    QComboBox* m_field = nullptr;
    QComboBox* m_text = nullptr;
    QCheckBox* m_case = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
};
