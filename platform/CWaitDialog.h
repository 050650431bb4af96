// The small modeless "しばらくおまちください" window shown while something long is read (paper
// definitions) or printed: made as a child of its parent, centred on it and shown at once; the
// caller sets the text (UpdateData), does its work and destroys it. With a cancel button (print
// jobs) it holds the application's input while it is shown, and the caller polls it.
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

    // Adds the "キャンセル" button; from then on the dialog is application modal.
    void EnableCancel();
    // Handles what is pending, user input included (the cancel button), and answers whether the
    // user cancelled.
    bool PollCancel();
    bool IsCancelled() const { return m_bCancelled; }

protected:
    // Esc and the close button of the title bar: with a cancel button they cancel as it does;
    // the box itself stays until its owner ends it.
    void reject() override;

private:
    QLabel* m_text = nullptr;
    bool m_bCancellable = false;
    bool m_bCancelled = false;
};
