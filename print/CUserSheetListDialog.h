// The user-sheet list "ﾕｰｻﾞｰｼｰﾄ": the user's own sheet definitions (USER.VLI in the per-user
// folder, DEFAULT.VLI supplying the starting set), listed by name, deleted, and written back
// with "保存して終了". New sheets and changes go through the user-sheet editor.
#pragma once

#include "model/CPaperInfo.h"
#include "platform/FileStamp.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

class CUserSheetListDialog : public QDialog {
    Q_OBJECT

public:
    enum : int {
        IDD = 570,
        IDC_PREVIEW = 1398,
        IDC_LIST = 1321,
        IDC_EDIT = 1390,
        IDC_NEW = 1290,
        IDC_DELETE = 1104,
    };
    enum EditAction : int { kAdd = 0, kDelete = 1, kReplace = 2 };

    explicit CUserSheetListDialog(QWidget* parent = nullptr);
    ~CUserSheetListDialog() override;

    // Whether the list can be used in this version.
    static bool IsAvailable() { return true; }

    // Reads a user paper file (version 5.0) into the list, emptied first when clear is set.
    // 1 when the file exists and is a user paper file, even one without papers: a user who
    // deleted every sheet keeps an empty list. 0 when it is missing or not such a file.
    int LoadPaperFile(const QString& name, int clear);
    // Writes the list to the user folder (banner, "ID = 5.0", the records, "END"), replacing
    // the file whole or not at all. 1 when written. The list's changes go onto the file as it is
    // now: sheets another running copy of the program saved since the list was read stay, and
    // where both changed or deleted the same sheet the user chooses (CUserSheetFile). A file
    // that could not be read whole is kept beside it first.
    int SavePaperFile(const QString& name);

    // Whether a user paper file of that name exists and has a version line from 5.0 to 5.2.
    static bool IsUserPaperFile(const QString& name);

    // The road of both callers: USER.VLI, or DEFAULT.VLI when there is no user file (message
    // 42037 when neither gives a list); the dialog run through run; after OK the list is
    // written, and when that fails message 42039 and the dialog opens again with the same list.
    // true when the list was written.
    static bool EditUserSheets(QWidget* parent, const std::function<int(QDialog&)>& run);

    // Adds a copy of paper (kAdd), deletes the record paper points to (kDelete), or copies
    // paper into the selected record (kReplace); sets the modified flag and the selection.
    void ApplyEdit(const CPaperInfo* paper, int action);
    CPaperInfo* GetSelectedPaper() const;
    void FillList();

    const CPaperInfoList& Papers() const { return m_papers; }
    int IsModified() const { return m_bModified; }
    int SelectedIndex() const { return m_nSelected; }

    QListWidget* List() const { return m_list; }
    QPushButton* Button(int id) const;
    QImage RenderPreview(QSize size) const;

    // How the user-sheet editor is run (default: modally); tests put their own.
    std::function<int(QDialog&)> m_runEditor;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnDelete();
    void OnNew();
    void OnEdit();
    void OnSelectionChanged();
    void UpdateButtons();
    void InvalidatePreview();

    CPaperInfoList m_papers;
    // The sheets as read (what the edit started from), and for each listed sheet the index of
    // the sheet read it came from (-1 for a new one).
    CPaperInfoList m_base;
    std::vector<int> m_origins;
    // The user file the list is saved to, and its stamp before the list was read.
    QString m_userFile;
    FileStamp m_userFileStamp;
    // Why the last save failed, when known.
    QString m_strSaveFailure;
    int m_nSelected = 0;
    int m_bModified = 0;
    bool m_filling = false;
    QListWidget* m_list = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
};
