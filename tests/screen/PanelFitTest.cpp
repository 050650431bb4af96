// Every side panel, each page of it, in the main window of a 1024 x 700 screen: the panel fits
// the width of its pane (no horizontal scroll bar), its controls are in reach and none covers
// another.
#include "ScreenSweep.h"

#include "app/QuorviMain.h"

#include "res/CommandIds.h"
#include "sheets/CSidePanelView.h"

#include <QScrollBar>
#include <QSplitter>

namespace {

class PanelFit : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        InitApplicationNames(); // what the program does when it starts
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("NotSelectForm"), 1);
        app.SetModalHook([](QDialog& d) { return d.exec(); });
        auto r = std::make_unique<CPersonRecord>();
        r->names[0][0] = "Yamada";
        app.m_persons.Add(std::move(r));
        app.m_persons.SetCurrent(0, true); // the person of the card: nothing to choose
    }
    void TearDown() override
    {
        if (app.GetMainFrame())
            app.ExitInstance();
    }

    ScopedTestFolders folders;
    ScriptedApp app;
    WindowWatch watch;
};

struct PanelCommand {
    UINT id;
    const char* name;
};

} // namespace

// The chooser's spot: 1 a card with card records, 4 one without, 5 a photo card.
TEST_P(PanelFit, EveryPanelFitsItsPane)
{
    const int spot = GetParam();
    watch.Then("CStartChooserDialog",
               [spot](QWidget* w) { static_cast<CStartChooserDialog*>(w)->RunSpot(spot); });
    ASSERT_EQ(app.InitInstance({}), 1);
    CMainFrame& frame = *app.GetMainFrame();
    frame.showMaximized();
    // (At once offscreen; a window manager takes a moment.)
    windowinput::WaitFor([&] { return frame.frameGeometry().width() == 1024; });
    ASSERT_EQ(frame.frameGeometry().width(), 1024);

    const PanelCommand panels[] = {
        {ID_PANEL_DESIGN, "design"}, {ID_PANEL_BACKGROUND, "background"},
        {ID_PANEL_TEXT, "text"},     {ID_PANEL_ARTTEXT, "art text"},
        {ID_PANEL_IMAGE, "image"},   {ID_PANEL_FIGURE, "figure"},
        {ID_PANEL_STAMP, "stamp"},   {ID_PANEL_QRCODE, "qr code"},
        {ID_PANEL_FRAME, "frame"},   {ID_PANEL_SELECT_PERSON, "persons"},
        {ID_PANEL_PRINT, "print"},   {ID_SHEET_MODE, "sheet mode"},
    };
    QStringList faults;
    int shown = 0;
    for (const PanelCommand& p : panels) {
        QAction* action = frame.FindAction(p.id);
        ASSERT_NE(action, nullptr) << p.name;
        if (!action->isEnabled())
            continue;
        action->trigger();
        QApplication::processEvents();
        QApplication::processEvents();
        CSidePanelView* panel = frame.GetPanelView();
        ASSERT_NE(panel, nullptr) << p.name;
        ++shown;
        const QString name = QString::fromUtf8(p.name);
        SettleOnDisplay();
        SweepShot(panel, name);
        faults << layoutcheck::LayoutFaults(panel, name);
        // Each page as well: the widest decides, and each page's controls are checked.
        if (panel->horizontalScrollBar()->isVisible() ||
            panel->widget()->width() > panel->viewport()->width())
            faults << QStringLiteral("%1: %2 px wide in a pane of %3")
                          .arg(name)
                          .arg(panel->widget()->width())
                          .arg(panel->viewport()->width());
        for (QTabWidget* tabs : panel->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                const QString page = QStringLiteral("%1 / %2").arg(name, tabs->tabText(i));
                if (panel->horizontalScrollBar()->isVisible())
                    faults << page + QStringLiteral(" scrolls sideways");
                SettleOnDisplay();
                SweepShot(panel, page);
                faults << layoutcheck::LayoutFaults(panel, page);
            }
        if (p.id == ID_SHEET_MODE)
            action->trigger(); // back to the card
    }
    EXPECT_GE(shown, spot == 5 ? 3 : 8);
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cards, PanelFit, ::testing::Values(1, 4, 5));
