// The question whether a design file that exists already is overwritten, with a box to apply
// the answer to all further files. The caller sets the label ("保存" or "取り込み") and the file
// name, runs it, and reads m_nAnswer (0 overwrite, nonzero skip) and m_bForAll.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;

class COverwriteDialog : public QDialog {
    Q_OBJECT

public:
    explicit COverwriteDialog(QWidget* parent = nullptr);
    ~COverwriteDialog() override;

    QString m_strLabel;
    QString m_strFileName;
    int m_nAnswer = 0;
    int m_bForAll = 0;

    // The buttons' actions, also for tests.
    void Overwrite();
    void Skip();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QCheckBox* m_forAll = nullptr;
};
