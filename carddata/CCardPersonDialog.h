// The card-record selection: which records a card prints. The caller sets the person-per-label
// flag, runs the dialog and reads m_nResult (nonzero: the records to print are marked in the
// store). The selection list itself is not part of this program yet: running it keeps the
// marks the store already has and answers 1, so that a new card can still be made.
#pragma once

#include <QDialog>

class CCardPersonDialog : public QDialog {
    Q_OBJECT

public:
    explicit CCardPersonDialog(QWidget* parent = nullptr);
    ~CCardPersonDialog() override;

    int exec() override;

    int m_bPersonPerLabel = 0;
    int m_nResult = 0;
};
