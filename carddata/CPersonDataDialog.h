// The card-record editor. The caller copies the application's records into m_persons and sets
// the person-per-label flag; after OK it takes m_persons back and saves it. The editor itself
// is not part of this program yet: running it says so and ends with cancel.
#pragma once

#include "model/CPersonDataList.h"

#include <QDialog>

class CPersonDataDialog : public QDialog {
    Q_OBJECT

public:
    explicit CPersonDataDialog(QWidget* parent = nullptr);
    ~CPersonDataDialog() override;

    int exec() override;

    CPersonDataList m_persons;
    int m_bPersonPerLabel = 0;
};
