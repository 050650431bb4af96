// A main frame on a fresh document, with the profile and folders in a temporary place.
#pragma once

#include "TestFolders.h"

#include "app/CMainFrame.h"
#include "app/CQuorvi3Doc.h"
#include "app/CQuorvi3View.h"
#include "model/CTxFigParts.h"
#include "model/CTxPage.h"
#include "platform/ProgramFolder.h"
#include "sheets/CSidePanelView.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override { m_folders.UseProgramDir(); }

    CMainFrame& Frame()
    {
        if (!m_frame) {
            m_frame = std::make_unique<CMainFrame>(m_doc.get());
            m_frame->GetCanvasView()->OnInitialUpdate();
        }
        return *m_frame;
    }
    CQuorvi3View& View() { return *Frame().GetCanvasView(); }
    CQuorvi3Doc& Doc() { return *m_doc; }
    // The frame goes, and with it the panels it replaced (they wait for a deferred delete, and
    // would otherwise still do their queued work in the next test).
    void ResetFrame()
    {
        m_frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ~FrameFixture() override { ResetFrame(); }

    // One figure part on the page the canvas shows.
    void AddPartToCurrentPage()
    {
        CTxPage* page = View().GetCurrentPage();
        ASSERT_NE(page, nullptr);
        page->AddParts(new CTxFigParts);
    }
    // The window shown at a size and active, as the user meets it (an installed program has its
    // ready-made designs, else the design panel asks for the disc). False when it never showed.
    bool ShowFrame(int width, int height)
    {
        QDir(CProgramFolder::ProgramDir()).mkpath(QStringLiteral("Template"));
        Frame().resize(width, height);
        Frame().show();
        if (!QTest::qWaitForWindowExposed(&Frame()))
            return false;
        Frame().activateWindow();
        ProcessEvents();
        return true;
    }
    static void ProcessEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    ScopedTestFolders m_folders;
    std::unique_ptr<CQuorvi3Doc> m_doc = std::make_unique<CQuorvi3Doc>();
    std::unique_ptr<CMainFrame> m_frame; // destroyed before the document
};
