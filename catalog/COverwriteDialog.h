// "上書き方法": asked while user designs are copied, when a design of the same name is already
// at the destination. The caller sets the operation word ("保存" or "取り込み") and the file
// name, runs it, and reads m_nAnswer (0 上書きする, 1 キャンセルする: the file is left) and
// m_bForAll (1 when "以降すべて" closed it: the same answer for the rest of the copy).
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLabel;

class COverwriteDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 649; // dialog id (its help page)
    explicit COverwriteDialog(QWidget* parent = nullptr);
    ~COverwriteDialog() override;

    QString m_strLabel;
    QString m_strFileName;
    int m_nAnswer = 0;
    int m_bForAll = 0;

    // OK and "以降すべて(&A)": the chosen radio is the answer; all: for the rest as well.
    void Close(bool all);
    QLabel* Text() const { return m_text; }

    void setVisible(bool visible) override;

private:
    QLabel* m_text = nullptr;
    QButtonGroup* m_choice = nullptr;
};
