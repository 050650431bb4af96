// The design registration dialog: registers the label being edited as a user design under a
// name, deletes a registered design, renames one. The list holds the names of the designs of
// the label's orientation; the list changes only after the file operation succeeded.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class CQuorvi3Doc;
class QLineEdit;
class QListWidget;
class QPushButton;

class CDesignRegistDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 634; // dialog id (its help page)
    // Results of the name check.
    enum NameCheck { kNameOk = 0, kNameEmpty = 42170, kNameTooLong = 42171, kNameInvalid = 42172 };

    CDesignRegistDialog(CQuorvi3Doc* doc, int landscape, const QStringList& names,
                        QWidget* parent = nullptr);

    // The checks a name passes before a design is written or renamed to it: not empty, at most
    // 100 bytes in the stored encoding, no leading space and none of \ / : * ? " < > |.
    static int CheckName(const QString& name);

    void SetName(const QString& name);
    QString GetName() const;
    const QStringList& GetNames() const { return m_names; }
    int GetSelection() const;
    void SelectEntry(int index);

    // The buttons' actions (each shows its own messages).
    void OnRegister();
    void OnDelete();
    void OnRename();

    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* RenameButton() const { return m_rename; }

private:
    // Shows the message of a failed check and puts the focus into the edit box; false then.
    bool AcceptName(const QString& name);
    int IndexOf(const QString& name, Qt::CaseSensitivity cs) const;
    void UpdateButtons();

    CQuorvi3Doc* m_pDoc;
    int m_bLandscape;
    QStringList m_names;
    QLineEdit* m_edit = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_rename = nullptr;
};
