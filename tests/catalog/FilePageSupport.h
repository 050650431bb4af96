// The file page of a catalogue panel as the user reaches it: the panel in a window of its own,
// shown and active, its file tab clicked; a click on a folder the page's tree shows; the test
// folders and drives such a test starts from.
#pragma once

#include "CatalogueTestSupport.h"
#include "UserClick.h"

#include "catalog/CCatalogueBrowser.h"
#include "catalog/CDriveList.h"
#include "catalog/CViewerFilePage.h"
#include "model/ModelClasses.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace cattest {

// A test of the file pages: the program's classes and data, and as drives the test's home folder
// and the root, from a mount table of the test's own.
class FilePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterModelClasses();
        CProgramFolder::SetProgramDir(DataDir());
        CDriveList::SetMountTable(m_folders.Path(QStringLiteral("mounts")));
    }
    void TearDown() override { CDriveList::SetMountTable(QString()); }

    ScopedTestFolders m_folders;
};

// Panel is the image or the background panel.
template <class Panel>
std::unique_ptr<Panel> OpenFilePage()
{
    auto panel = std::make_unique<Panel>(CatalogueTarget{});
    panel->OnInitialUpdate();
    panel->resize(420, 660);
    panel->show();
    panel->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QTabBar* tabs = panel->Browser()->Tabs()->tabBar();
    UserClick(tabs, tabs->tabRect(1).center());
    EXPECT_EQ(panel->Browser()->Tabs()->currentIndex(), 1);
    QApplication::processEvents();
    return panel;
}

// A click on a folder the tree shows.
inline void ClickFolder(CViewerPage* page, const QString& path)
{
    ASSERT_EQ(page->ExpandToPath(path, false), 1) << path.toStdString();
    QTreeWidget* tree = page->Tree();
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItem* i :
         tree->findItems(QFileInfo(path).fileName(), Qt::MatchExactly | Qt::MatchRecursive))
        if (page->GetItemPath(i) == path)
            item = i;
    ASSERT_NE(item, nullptr) << path.toStdString();
    tree->scrollToItem(item);
    UserClick(tree->viewport(), tree->visualItemRect(item).center());
}

} // namespace cattest
