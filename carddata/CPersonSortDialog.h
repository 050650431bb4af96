// "ソート": up to three sort keys for the card records, each with its direction, and whether
// Latin case matters. The opener reads m_keys after OK.
#pragma once

#include "PersonRecordSearch.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class CPersonSortDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 664; // dialog id (its help page)
    enum : int {
        IDC_KEY1 = 2065,
        IDC_KEY2 = 1798,
        IDC_KEY3 = 1799,
        IDC_UP1 = 1883,
        IDC_DOWN1 = 2062,
        IDC_UP2 = 1884,
        IDC_DOWN2 = 2063,
        IDC_UP3 = 1885,
        IDC_DOWN3 = 2064,
        IDC_CASE = 1796,
        IDC_OK = 1,
    };

    explicit CPersonSortDialog(QWidget* parent = nullptr);
    ~CPersonSortDialog() override;

    void OnOk();
    QWidget* Control(int id) const;

    PersonSortKeys m_keys;

private:
    void UpdateOk();

    QComboBox* m_key[3] = {};
    QRadioButton* m_up[3] = {};
    QRadioButton* m_down[3] = {};
    QCheckBox* m_case = nullptr;
    QPushButton* m_okButton = nullptr;
};
