// The catalogue browser page shared by CViewerThumbPage (album mode: the albums of a catalogue
// index, thumbnails from each album's package) and CViewerFilePage (folder mode: the drives
// and folders of the machine, thumbnails made from the picture files, with a thumbnail cache
// per folder). A tree on the upper left, a report list of the items on the upper right, the
// thumbnail area below; the chosen file is what the owner turns into a picture or a background.
#pragma once

#include "CAlbumInfo.h"
#include "CAlbumObj.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDriveWatcher;
class CThumbnailArea;
class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollBar;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

class CViewerPage : public QWidget {
    Q_OBJECT
public:
    enum { kAlbumMode = 0, kFolderMode = 1 };
    // Control ids the pages keep.
    static constexpr int kIdPreview = 1124, kIdMode = 1125, kIdSizeGroup = 1752;
    static constexpr int kIdThumbArea = 1766, kIdScroll = 1597;

    ~CViewerPage() override;

    // Background (1) or illustration (0) catalogue; reads the page's settings.
    void SetBackgroundMode(int background);
    int IsBackgroundMode() const { return m_bBackground; }
    // The catalogue's folders and index name, set by the owner.
    void SetCatalogFolders(const QString& folder, const QString& altFolder,
                           const QString& indexName);
    QString GetChosenFile() const { return m_strChosenFile; }

    // Background mode: every choice is handed to this at once (the owner's ApplyFile).
    std::function<int(const QString&)> m_applyFile;
    // A thumbnail double-clicked: the owner inserts the file.
    std::function<void(const QString&)> m_insertFile;

    void SetBrowseMode(int mode, bool forced);
    int GetBrowseMode() const { return m_nBrowseMode; }

    // ---- Album mode ----
    int LocateIndex();
    int ReadIndex(const QString& folder, const QString& name);
    void FillAlbumTree();
    void SelectAlbum(const QString& path);
    void LoadAlbum(CAlbumInfo* album);
    QString PackageName() const;

    // ---- Folder mode ----
    int FillDriveTree();
    QTreeWidgetItem* AddDrive(const QString& root);
    QString GetItemPath(QTreeWidgetItem* item) const;
    static bool HasSubfolders(const QString& path);
    static bool PathExists(const QString& path);
    int IsSameDisc(const QString& path);
    int ListSubfolders(QTreeWidgetItem* item, const QString& path);
    int ExpandToPath(const QString& path, bool select);
    void ListFolder();
    void ShowFolder(const QString& path);
    // Drive watchers: the page follows mounts and the folders it shows expanded.
    void StartWatchers();
    void StopWatchers();
    void RefreshDrive(const QString& root);
    void RefreshMounts();
    CDriveWatcher* Watcher() const { return m_pWatcher.get(); }

    // ---- Items and selection ----
    void EmptyItems();
    // As a click on the item's thumbnail, or on its list row.
    void ClickThumbnail(int index);
    void ClickListRow(int index);
    void RightClickThumbnail(int index);
    void ApplySelection();
    void UpdateButtons();
    void TogglePreview();
    void EndPreview();
    int LoadPreview(const QString& path, bool updateCaption);
    QString CaptionText() const { return m_strCaption; }
    void SetThumbSizeIndex(int index);
    int GetThumbSizeIndex() const { return m_nSizeIndex; }

    // Save (1) or read (0) the thumbnail size, saved folder and saved album.
    void ExchangeSettings(int save);
    void SavePositions();
    void RestorePositions();
    void RestoreSelection();

    // List row texts: size in kilobytes rounded up with thousands separators and " KB"; the
    // local time as "%d/%02d/%02d %02d:%02d".
    static QString SizeText(qint64 bytes);
    static QString DateText(qint64 secondsSince1970);
    // Pixels of a thumbnail size index: 0 60, 1 90, 3 180, else 120.
    static int ThumbPixels(int index);
    // Accepted picture names (last four characters, any case) and metafile names.
    static bool IsAcceptedName(const QString& name);
    static bool IsMetafileName(const QString& name);

    // Inspection (tests).
    QTreeWidget* Tree() const { return m_pTree; }
    QTreeWidget* List() const { return m_pList; }
    CThumbnailArea* Area() const { return m_pArea; }
    QPushButton* PreviewButton() const { return m_pPreview; }
    const std::vector<std::unique_ptr<CAlbumObj>>& Items() const { return m_items; }
    int GetSelected() const { return m_nSelected; }
    const CAlbumList& Albums() const { return m_albums; }
    QString CurrentFolder() const { return m_strCurFolder; }
    const QImage& PreviewImage() const { return m_previewImage; }
    bool IsPreviewShown() const { return m_bPreview; }
    int SaveAlbumFlag() const { return m_bSaveAlbum; }

protected:
    CViewerPage(int mode, QWidget* parent);

    // 0/1 for the thumbnail page, 10/11 for the file page (+1 illustration).
    int PageNumber() const { return m_nPageBase + (m_bBackground ? 0 : 1); }
    QString KeySuffix() const { return m_strKeySuffix; }
    // Whether listing a fixed drive starts watching it.
    bool WatchesDrives() const { return m_bWatches; }
    void InitPage();

    // Set by each page: its numbers, its settings suffix, whether it watches drives.
    int m_nPageBase = 0;
    QString m_strKeySuffix;
    bool m_bWatches = false;

    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void AddListRow(const QString& path, qint64 size, qint64 time, bool known);
    void OnTreeCurrentChanged(QTreeWidgetItem* item);
    void OnTreeExpanded(QTreeWidgetItem* item);
    void OnTreeCollapsed(QTreeWidgetItem* item);
    void UpdateExpandMark(QTreeWidgetItem* item, const QString& path);
    void SetExpandMark(QTreeWidgetItem* item, const QString& path);
    void GiveEmptyChild(QTreeWidgetItem* item);
    void DeleteChildren(QTreeWidgetItem* item);
    QTreeWidgetItem* RootItemOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* FindRoot(const QString& root) const;
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& name,
                                   const QString& path);
    void CollapseDrive(QTreeWidgetItem* root);
    void RefreshFolderItem(QTreeWidgetItem* item, const QString& path);
    void SyncWatches();
    void DeleteFolderItem(QTreeWidgetItem* item);
    void OnTreeItemClicked(QTreeWidgetItem* item);
    // Gives the tree the focus without the tree choosing a current item of its own.
    void FocusTree();
    void SelectTreeItem(QTreeWidgetItem* item);
    void UpdateCaption();
    void RedrawArea();
    QString SettingKey(const char* name) const;
    void StartDrag(int index);

protected:
    QString m_strFolder, m_strAltFolder, m_strIndexName;
    int m_bBackground = 0;
    QString m_strChosenFile;
    int m_nBrowseMode = -1;
    QString m_strCurFolder;
    QString m_strSavedFolder; // kept as it is named, whatever characters it holds
    std::string m_strSavedAlbum;
    CAlbumInfo* m_pCurAlbum = nullptr;
    CAlbumList m_albums;
    std::vector<std::unique_ptr<CAlbumObj>> m_items;
    int m_nSelected = -1;
    int m_nSizeIndex = 2;
    bool m_bPreview = false;
    QImage m_previewImage;
    QString m_strCaption;
    int m_bSaveAlbum = 1;
    bool m_bRebuilding = false;
    bool m_bQuietSelect = false; // a selection that lists nothing (the folder is listed)
    bool m_bInitialised = false;
    QHash<QString, long long> m_discSerial; // root -> serial, -1 none readable
    std::unique_ptr<CDriveWatcher> m_pWatcher;

    QTreeWidget* m_pTree = nullptr;
    QTreeWidget* m_pList = nullptr;
    QSplitter* m_pTopSplit = nullptr;
    QSplitter* m_pSplit = nullptr;
    QScrollBar* m_pScroll = nullptr;
    CThumbnailArea* m_pArea = nullptr;
    QPushButton* m_pPreview = nullptr;
    QPushButton* m_pMode = nullptr;
    QButtonGroup* m_pSizes = nullptr;
    QLabel* m_pCaption = nullptr;
};
