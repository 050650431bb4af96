// The small modeless "しばらくおまちください" window shown while something long is read (paper
// definitions) or printed: made as a child of its parent, centred on it and shown at once; the
// caller sets the text (UpdateData), does its work and destroys it. With a cancel button (print
// jobs, waits for other programs) it holds the application's input while it is shown, and the
// caller polls it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

class CWaitDialog : public QDialog {
    Q_OBJECT

public:
    enum : int { IDD = 555, IDC_TEXT = 1272 };

    explicit CWaitDialog(QWidget* parent = nullptr);
    // The box of a job the user may stop: shown with its text and "キャンセル" from the first
    // moment, and drawn whole, with what it covers of the windows behind, before the work
    // starts (the constructor returns once it is). While it is shown no other window takes the
    // user's input (a click or a key there does nothing), except a window shown over it (a
    // question of the job); the window system's close of another window still reaches that
    // window, which may ask whether to stop the job (Cancel).
    CWaitDialog(QWidget* parent, const QString& text);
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
    // Cancels as the button does.
    void Cancel() { m_bCancelled = true; }

protected:
    // Esc and the close button of the title bar: with a cancel button they cancel as it does;
    // the box itself stays until its owner ends it.
    void reject() override;
    // A job's box keeps the user's input from the other windows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void AddCancelButton();
    // Shows the box centred on its parent's window and returns once the window system shows it
    // and it is painted (or after a moment at most), with the windows' pending repaints done.
    void ShowDrawn();

    QLabel* m_text = nullptr;
    bool m_bCancellable = false;
    bool m_bCancelled = false;
    bool m_bHoldsInput = false;
};
