/*
 * Checks how the drive list is read from a mount table, and how the watcher and the file page's
 * folder tree follow changes to it. The fixture points CDriveList at a table file in a temporary
 * folder, so a test "mounts" or "unmounts" a drive by rewriting that file. Parsing is checked on
 * literal text, the watcher by counting its signals, and the tree by looking up its roots and
 * children. Changes arrive through events, so the tests wait for a condition after each write
 * instead of checking at once.
 */
#include "CatalogueTestSupport.h"
#include "WindowInput.h"

#include "catalog/CDriveList.h"
#include "catalog/CDriveWatcher.h"
#include "catalog/CViewerFilePage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

using windowinput::WaitFor;

namespace {

// Replaces the whole table. The file is closed when f goes out of scope, so the new text is
// written out before the caller starts to wait.
void WriteTable(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Finds a top-level item by its exact text, so the path needs its trailing slash. Callers look the
// root up anew on each poll, as items come and go with the mounts.
QTreeWidgetItem* Root(QTreeWidget* tree, const QString& text)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == text)
            return tree->topLevelItem(i);
    return nullptr;
}

class DriveWatchers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_table = m_folders.Path(QStringLiteral("mounts"));
        WriteTable(m_table, "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n");
        CDriveList::SetMountTable(m_table);
        // Keeps the home folder out of the drives; the tree test turns it on again once HOME
        // points to a folder of its own.
        CDriveList::SetListHome(false);
    }
    void TearDown() override
    {
        // Both settings are made through static functions and would outlast the fixture, so they
        // are reset for the tests that follow.
        CDriveList::SetMountTable(QString());
        CDriveList::SetListHome(true);
    }
    ScopedTestFolders m_folders;
    QString m_table;
};

} // namespace

TEST_F(DriveWatchers, MountTableGivesTheDrivesAndTheirKinds)
{
    const std::vector<DriveInfo> drives =
        CDriveList::Parse("/dev/sda1 / ext4 rw 0 0\n"
                          "proc /proc proc rw 0 0\n"
                          "/dev/sr0 /media/me/DISC iso9660 ro 0 0\n"
                          "/dev/loop9 /media/me/My\\040Photos udf ro 0 0\n"
                          "server:/share /home/me/net nfs4 rw 0 0\n"
                          "tmpfs /mnt/ram tmpfs rw 0 0\n"
                          "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                          "/dev/sda2 /home ext4 rw 0 0\n");
    // Eight lines give four drives, in table order: the two discs, the share and the tmpfs on
    // /mnt/ram. The root, /proc, /run/user/1000 and the ext4 /home are left out.
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].root, QStringLiteral("/media/me/DISC/"));
    EXPECT_EQ(drives[0].type, kDriveCdRom);
    // \040 is the octal escape of a space, and the root gains a closing slash.
    EXPECT_EQ(drives[1].root, QStringLiteral("/media/me/My Photos/"));
    EXPECT_EQ(drives[1].type, kDriveCdRom);
    EXPECT_EQ(drives[2].type, kDriveRemote);
    EXPECT_EQ(drives[3].type, kDriveRamDisk);
    // What the kernel escapes in a mount point (as the tests' tables write it) is read back.
    const QString odd = QStringLiteral("/home/me/作業 a\tb\nc\\d");
    const std::vector<DriveInfo> escaped =
        CDriveList::Parse("srv:/x " + cattest::MountTableField(odd) + " nfs rw 0 0\n");
    ASSERT_EQ(escaped.size(), 1u);
    EXPECT_EQ(escaped[0].root, odd + QStringLiteral("/"));
    // The root file system always, and the drive of a path is its longest root.
    EXPECT_EQ(CDriveList::Drives().front().root, QStringLiteral("/"));
    EXPECT_EQ(CDriveList::DriveOf(QStringLiteral("/usr/share")).root, QStringLiteral("/"));
}

TEST_F(DriveWatchers, TheWatcherNoticesAMountChange)
{
    CDriveWatcher watcher;
    int changes = 0;
    QObject::connect(&watcher, &CDriveWatcher::MountsChanged, [&] { ++changes; });
    watcher.StartMounts();
    WriteTable(m_table, "/dev/sda1 / ext4 rw 0 0\n/dev/sr0 /media/me/DISC iso9660 ro 0 0\n");
    // One rewrite both truncates and writes the file, so the test asks for at least one signal,
    // not for exactly one.
    EXPECT_TRUE(WaitFor([&] { return changes > 0; }));
    watcher.Stop();
    // Counted after Stop, so signals from the first change do not disturb the comparison below.
    const int seen = changes;
    WriteTable(m_table, "/dev/sda1 / ext4 rw 0 0\n");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(changes, seen); // nothing after the stop
}

TEST_F(DriveWatchers, TheFolderTreeFollowsMountsAndFolders)
{
    // A network share mounted on a folder of the test, and a home folder that is watched.
    const QString share = m_folders.Path(QStringLiteral("share"));
    QDir().mkpath(share + QStringLiteral("/photos"));
    const QString home = m_folders.Path(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/albums"));
    const QByteArray oldHome = qgetenv("HOME");
    // HOME must be changed before the page is initialised, because the home root is expected in
    // the tree right afterwards.
    qputenv("HOME", home.toUtf8());
    CDriveList::SetListHome(true);

    CViewerFilePage page;
    page.Initialise();
    QTreeWidget* tree = page.Tree();
    const QString homeRoot = home + QStringLiteral("/");
    const QString shareRoot = share + QStringLiteral("/");
    ASSERT_NE(Root(tree, homeRoot), nullptr);
    // The share folder already exists on disk, but without a line in the mount table it is no
    // root.
    EXPECT_EQ(Root(tree, shareRoot), nullptr);

    // A volume appears in the mount table: its root is added; it goes: its root is removed.
    WriteTable(m_table,
               "/dev/sda1 / ext4 rw 0 0\nsrv:/x " + cattest::MountTableField(share) +
                   " nfs rw 0 0\n");
    EXPECT_TRUE(WaitFor([&] { return Root(tree, shareRoot) != nullptr; }));
    WriteTable(m_table, "/dev/sda1 / ext4 rw 0 0\n");
    EXPECT_TRUE(WaitFor([&] { return Root(tree, shareRoot) == nullptr; }));

    // A folder made inside an expanded folder of a watched drive appears, sorted.
    QTreeWidgetItem* root = Root(tree, homeRoot);
    root->setExpanded(true);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("albums"));
    QDir().mkpath(home + QStringLiteral("/GAMMA/inner"));
    QDir().mkpath(home + QStringLiteral("/Beta"));
    EXPECT_TRUE(WaitFor([&] { return root->childCount() == 3; }));
    // A failed wait above does not end the test; this assertion does, before child() could return
    // null for a missing row.
    ASSERT_EQ(root->childCount(), 3);
    // Capitals sort before small letters here: Beta, GAMMA, albums.
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Beta"));
    EXPECT_EQ(root->child(2)->text(0), QStringLiteral("albums"));
    EXPECT_EQ(root->child(1)->childCount(), 1); // GAMMA has subfolders: an expand mark
    // A deleted or renamed folder goes (a rename also adds the new name).
    QDir(home).rename(QStringLiteral("Beta"), QStringLiteral("delta"));
    // The count is 3 before and after the rename, so the wait also looks at the last name: GAMMA,
    // albums, delta.
    EXPECT_TRUE(WaitFor([&] {
        return root->childCount() == 3 && root->child(2)->text(0) == QStringLiteral("delta");
    }));
    QDir(home + QStringLiteral("/GAMMA")).removeRecursively();
    EXPECT_TRUE(WaitFor([&] { return root->childCount() == 2; }));

    page.StopWatchers();
    EXPECT_FALSE(page.Watcher()->IsRunning());
    qputenv("HOME", oldHome);
}
