// After a file that merges card records was opened, the canvas view offers the choice of
// persons once the opening is over, and only when there are records to choose from.
#include "AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CQuorvi3Doc.h"
#include "app/CQuorvi3View.h"
#include "carddata/CCardPersonDialog.h"
#include "model/CPersonDataList.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(ViewChoosePersons, OfferedAfterTheOpeningOnlyWithRecords)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    CQuorvi3Doc doc;
    CMainFrame frame(&doc);
    CQuorvi3View* view = frame.GetCanvasView();
    int asked = 0;
    auto answer = [&](QDialog& d) {
        ++asked;
        EXPECT_NE(dynamic_cast<CCardPersonDialog*>(&d), nullptr);
        return int(QDialog::Rejected);
    };

    app.modalAnswers.push_back(answer);
    view->PostChoosePersons();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0); // no records: nothing to choose

    app.m_persons.Add(std::make_unique<CPersonRecord>());
    view->PostChoosePersons();
    EXPECT_EQ(asked, 0); // not while the opening is under way
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
}
