// The photo page 写真の指定 of the photo panel: the pictures of one folder as thumbnails (three
// sizes), a history of the last five folders, a thumbnail cache "Quorvi3.alb" in each listed
// folder, and the chosen photo reported to the sheet.
#pragma once

#include "ThumbCache.h"

#include <QString>
#include <QWidget>
#include <functional>

class CAlbumButtonGrid;
class QComboBox;
class QPushButton;
class QRadioButton;

class CPhotoFilePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = 653; // dialog id (its help page)
    explicit CPhotoFilePage(QWidget* parent = nullptr);
    ~CPhotoFilePage() override;

    // Called with the chosen path whenever the choice changes (a thumbnail or 写真削除).
    void SetApplyHandler(std::function<void()> apply) { m_apply = std::move(apply); }

    // Reads the history and lists the folder (first showing of the page); later showings only
    // unmark the thumbnails.
    void Initialise();
    bool IsShown() const { return m_bShown; }
    const QString& ChosenPath() const { return m_strChosen; }

    // Lists folder into entries, reusing cache entries that still match a file (name, size and
    // time) and writing the cache back when saveCache is set and the drive is a fixed one.
    static void ListFolder(const QString& folder, catalogue::NewAlbumList& entries, bool saveCache);
    static QString CachePath(const QString& folder);
    static bool IsPhotoName(const QString& name);

    // The user's actions.
    void ShowFolder(const QString& folder, bool always);
    void Choose(int index);
    void DeletePhoto();
    void SetThumbSize(int size);
    const QString& Folder() const { return m_strFolder; }
    QStringList History() const;
    const catalogue::NewAlbumList& Entries() const { return m_entries; }
    CAlbumButtonGrid* Grid() const { return m_pGrid; }

private:
    void AddHistory(const QString& folder);
    void SaveHistory();
    void Browse();

    QComboBox* m_pFolders;
    QPushButton* m_pBrowse;
    QPushButton* m_pDelete;
    QRadioButton* m_pSizes[3];
    CAlbumButtonGrid* m_pGrid;
    catalogue::NewAlbumList m_entries;
    QString m_strFolder;
    QString m_strChosen;
    bool m_bShown = false;
    std::function<void()> m_apply;
};
