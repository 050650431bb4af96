/*
 * Turns notices from the system into the two signals of the class. StartMounts picks one of two
 * routes by the table's path, and both end in OnTableChanged, which emits MountsChanged. Folders
 * share one watcher, created at the first WatchFolder call, and OnFolderChanged translates a
 * folder to its drive through m_rootOf before DriveChanged goes out.
 */
#include "CDriveWatcher.h"

#include "CDriveList.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

CDriveWatcher::CDriveWatcher(QObject* parent) : QObject(parent)
{ }

CDriveWatcher::~CDriveWatcher()
{
    Stop();
}

void CDriveWatcher::StartMounts()
{
    // The notifier goes before the file because it works on that file's descriptor, which closing
    // the file would make invalid.
    m_pTableNotifier.reset();
    m_pTable.reset();
    m_pTableFile.reset();
    const QString table = CDriveList::MountTable();
    if (table.startsWith(QLatin1String("/proc/"))) {
        m_pTable = std::make_unique<QFile>(table);
        if (!m_pTable->open(QIODevice::ReadOnly)) {
            m_pTable.reset();
            return;
        }
        m_pTable->readAll();
        m_pTableNotifier =
            std::make_unique<QSocketNotifier>(m_pTable->handle(), QSocketNotifier::Exception);
        connect(m_pTableNotifier.get(), &QSocketNotifier::activated, this,
                &CDriveWatcher::OnTableChanged);
    } else {
        m_pTableFile = std::make_unique<QFileSystemWatcher>();
        m_pTableFile->addPath(table);
        connect(m_pTableFile.get(), &QFileSystemWatcher::fileChanged, this,
                [this, table](const QString&) {
                    // A file replaced by rename leaves the watch: take it up again.
                    if (!m_pTableFile->files().contains(table))
                        m_pTableFile->addPath(table);
                    OnTableChanged();
                });
    }
}

void CDriveWatcher::OnTableChanged()
{
    if (m_pTable) {
        // Reading the table to its end re-arms the notification.
        m_pTable->seek(0);
        m_pTable->readAll();
    }
    emit MountsChanged();
}

bool CDriveWatcher::WatchFolder(const QString& folder, const QString& root)
{
    if (!m_pFolders) {
        m_pFolders = std::make_unique<QFileSystemWatcher>();
        connect(m_pFolders.get(), &QFileSystemWatcher::directoryChanged, this,
                &CDriveWatcher::OnFolderChanged);
    }
    if (m_rootOf.contains(folder))
        return true;
    if (!m_pFolders->addPath(folder))
        return false;
    // Recorded only after the watcher has accepted the folder, so a refused folder can be tried
    // again later.
    m_rootOf.insert(folder, root);
    return true;
}

void CDriveWatcher::UnwatchFolder(const QString& folder)
{
    if (m_pFolders && m_rootOf.remove(folder))
        m_pFolders->removePath(folder);
}

void CDriveWatcher::OnFolderChanged(const QString& folder)
{
    const QString root = m_rootOf.value(folder);
    // A folder no longer in the map gives an empty root, so a late notice about it is dropped.
    if (!root.isEmpty())
        emit DriveChanged(root);
}

void CDriveWatcher::Stop()
{
    m_pTableNotifier.reset();
    m_pTable.reset();
    m_pTableFile.reset();
    m_pFolders.reset();
    m_rootOf.clear();
}

bool CDriveWatcher::IsRunning() const
{
    // A folder watcher that is left without folders does not count as running.
    return m_pTableNotifier || m_pTableFile || !m_rootOf.isEmpty();
}

QStringList CDriveWatcher::WatchedFolders() const
{
    return m_rootOf.keys();
}
