// Watches the drives of a folder tree: the mount table (drives appearing, disappearing, discs
// changing) and the folders the tree shows expanded (folders created, deleted or renamed in
// them). Everything is reported on the user-interface thread, in the order it happened:
// DriveChanged with the root of the drive concerned, MountsChanged when the table changed.
//
// The mount table in /proc tells of changes through poll (priority data), not through
// inotify; an ordinary file standing in for it (tests) is watched with inotify. Folders are
// watched through inotify as well. Stop() ends all watching at once.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;
class QFile;

class CDriveWatcher : public QObject {
    Q_OBJECT
public:
    explicit CDriveWatcher(QObject* parent = nullptr);
    ~CDriveWatcher() override;

    // Starts watching the mount table (again).
    void StartMounts();
    // Watches one more folder (root is the drive it lies on); false when it cannot be watched.
    bool WatchFolder(const QString& folder, const QString& root);
    void UnwatchFolder(const QString& folder);
    // Ends every watch; nothing is reported afterwards.
    void Stop();
    bool IsRunning() const;
    QStringList WatchedFolders() const;

signals:
    void DriveChanged(const QString& root);
    void MountsChanged();

private:
    void OnTableChanged();
    void OnFolderChanged(const QString& folder);

    std::unique_ptr<QFileSystemWatcher> m_pFolders;
    std::unique_ptr<QFileSystemWatcher> m_pTableFile;
    std::unique_ptr<QFile> m_pTable;
    std::unique_ptr<QSocketNotifier> m_pTableNotifier;
    QHash<QString, QString> m_rootOf; // watched folder -> its drive's root
};
