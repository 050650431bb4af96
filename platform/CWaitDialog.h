// The small modeless "しばらくおまちください" window shown while something long is read (paper
// definitions): made as a child of its parent, centred on it and shown at once; the caller sets
// the text (UpdateData), does its work and destroys it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

class CWaitDialog : public QDialog {
    Q_OBJECT

public:
    enum : int { IDD = 555, IDC_TEXT = 1272 };

    explicit CWaitDialog(QWidget* parent = nullptr);
    ~CWaitDialog() override;

    // The text shown in the text control.
    QString m_strText;
    // Puts m_strText into the control and paints it at once.
    void UpdateData();
    QString ShownText() const;

private:
    QLabel* m_text = nullptr;
};
