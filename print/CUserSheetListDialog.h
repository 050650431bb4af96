// The user-sheet editor: the list of the user's own sheet definitions (USER.VLI), edited and
// saved back. The editor is not part of this program yet: it reads and writes nothing
// (LoadPaperFile and SavePaperFile answer 0) and the application keeps its command disabled
// (IsAvailable).
#pragma once

#include <QDialog>
#include <QString>

class CUserSheetListDialog : public QDialog {
    Q_OBJECT

public:
    explicit CUserSheetListDialog(QWidget* parent = nullptr);
    ~CUserSheetListDialog() override;

    // Whether the editor can be used in this version.
    static bool IsAvailable() { return false; }
    // 1 when the file was read into the list.
    int LoadPaperFile(const QString& name, int flag);
    // 1 when the list was written.
    int SavePaperFile(const QString& name);
};
