// Every control of every side panel, on every page of it, can be reached by a user in a small
// main window: scrolled to, it lies wholly in the visible area, and the widget under its centre
// is the control itself (nothing else covers it). Every tab of a tab row is shown whole, its
// title unshortened.
#include "FrameTestSupport.h"
#include "MenuClicks.h"
#include "SaneTestConfig.h"
#include "WindowInput.h"

#include "app/CQuorvi3App.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CTwainClient.h"
#include "res/CommandIds.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

using EPanel = CMainFrame::EPanel;

const std::vector<std::pair<EPanel, const char*>> kPanels = {
    {EPanel::Design, "design"},         {EPanel::Photo, "photo"},
    {EPanel::BackGround, "background"}, {EPanel::Text, "text"},
    {EPanel::ArtText, "art text"},      {EPanel::Image, "image"},
    {EPanel::Figure, "figure"},         {EPanel::Stamp, "stamp"},
    {EPanel::QrCode, "qr code"},        {EPanel::Frame, "frame"},
    {EPanel::Sheet, "sheet"},           {EPanel::Print, "print"},
    {EPanel::SelectPerson, "persons"}};

bool IsControl(QWidget* w)
{
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QSlider*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QListWidget*>(w) ||
        qobject_cast<QTreeWidget*>(w);
}

// A part of another control (the edit of a combo box, the arrows of a tab row...).
bool IsInnerPart(QWidget* w, QWidget* panel)
{
    for (QWidget* p = w->parentWidget(); p && p != panel; p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
            qobject_cast<QTabBar*>(p) || qobject_cast<QScrollBar*>(p) ||
            (qobject_cast<QAbstractScrollArea*>(p) && !qobject_cast<QScrollArea*>(p)))
            return true;
    return false;
}

// Shows the tab pages that hold w.
void ShowPagesOf(QWidget* w, QWidget* panel)
{
    for (QWidget* p = w; p && p != panel; p = p->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
        if (stack && qobject_cast<QTabWidget*>(stack->parentWidget()))
            stack->setCurrentWidget(p);
    }
}

void ScrollTo(QWidget* w, QWidget* panel)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(w, 0, 0);
        if (p == panel)
            break;
    }
}

// Where w is cut off by an ancestor (empty when it is shown whole).
QString Clipping(QWidget* w)
{
    QWidget* window = w->window();
    const QRect own(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect shown(p == window ? QPoint(0, 0) : p->mapTo(window, QPoint(0, 0)), p->size());
        if (!shown.contains(own))
            return QStringLiteral("cut off by %1 (%2)")
                .arg(QString::fromLatin1(p->metaObject()->className()), p->objectName());
        if (p == window)
            break;
    }
    return {};
}

QString Describe(QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text();
    QStringList path;
    for (QWidget* p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            path.prepend(p->objectName());
    return QStringLiteral("%1 \"%2\" [%3]")
        .arg(QString::fromLatin1(w->metaObject()->className()), text, path.join('/'));
}

class PanelReach : public FrameFixture {
protected:
    void TearDown() override { CTwainClient::SetDialogRunner(nullptr); }
    // The faults met in the shown panel, one line each.
    QStringList Unreachable(QWidget* panel)
    {
        QStringList faults;
        const QList<QWidget*> all = panel->findChildren<QWidget*>();
        for (QWidget* w : all) {
            if (!IsControl(w) || IsInnerPart(w, panel))
                continue;
            ShowPagesOf(w, panel);
            ProcessEvents();
            if (!w->isVisible() || !w->isEnabled())
                continue;
            ScrollTo(w, panel);
            ProcessEvents();
            QWidget* window = w->window();
            const QString clip = Clipping(w);
            if (!clip.isEmpty()) {
                faults << Describe(w) + QStringLiteral(": ") + clip;
                continue;
            }
            const QPoint centre = w->mapTo(window, w->rect().center());
            QWidget* hit = window->childAt(centre);
            if (hit != w && !w->isAncestorOf(hit))
                faults << Describe(w) + QStringLiteral(": covered by ") +
                        (hit ? Describe(hit) : QStringLiteral("nothing"));
        }
        for (QTabBar* bar : panel->findChildren<QTabBar*>()) {
            ShowPagesOf(bar, panel);
            ProcessEvents();
            if (!bar->isVisible())
                continue;
            // A title is shortened (elided) when it is wider than its tab less the margins.
            const int margins = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i)
                if (!bar->rect().contains(bar->tabRect(i)))
                    faults << QStringLiteral("tab \"%1\" of %2 is cut off")
                                  .arg(bar->tabText(i), Describe(bar->parentWidget()));
                else if (bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + margins >
                         bar->tabRect(i).width())
                    faults << QStringLiteral("tab \"%1\" of %2 shows a shortened title")
                                  .arg(bar->tabText(i), Describe(bar->parentWidget()));
        }
        // Lists show their entries whole.
        for (QListWidget* list : panel->findChildren<QListWidget*>()) {
            ShowPagesOf(list, panel);
            ProcessEvents();
            if (!list->isVisible())
                continue;
            for (int i = 0; i < list->count(); ++i)
                for (const QString& line : list->item(i)->text().split(QLatin1Char('\n')))
                    if (list->fontMetrics().horizontalAdvance(line) > list->viewport()->width())
                        faults << QStringLiteral("entry \"%1\" of %2 is cut off")
                                      .arg(list->item(i)->text(), Describe(list));
        }
        return faults;
    }
};

} // namespace

TEST_F(PanelReach, EveryControlOfEveryPanelIsReachableInSmallAndLargeWindows)
{
    for (const QSize size : {QSize(1024, 700), QSize(1280, 880)}) {
        Frame().resize(size);
        Frame().show();
        for (const auto& [kind, name] : kPanels) {
            Frame().ShowPanel(kind);
            ProcessEvents();
            CSidePanelView* panel = Frame().GetPanelView();
            ASSERT_NE(panel, nullptr) << name;
            const QStringList faults = Unreachable(panel);
            EXPECT_TRUE(faults.isEmpty())
                << size.width() << "x" << size.height() << " " << name << " panel:\n"
                << faults.join('\n').toStdString();
        }
    }
}

// The scan button is on once the program knows of a scanner: here the TWAIN setup command of
// the tools menu finds SANE's test scanners (the user closes the list it shows). The frame's
// update, due every 250 ms, sets the button from that whenever it runs, and a click on the
// button reaches its handler.
TEST_F(PanelReach, TheImagePanelsScanButtonTakesARealClick)
{
    ScopedSaneConfig sane(true);
    if (!CTwainClient::IsTwainAvailable())
        GTEST_SKIP() << "the SANE test backend cannot be loaded here";
    CQuorvi3App app;
    ASSERT_TRUE(ShowFrame(1024, 700));
    CTwainClient::SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    QMenu* tools = OpenMenu(&Frame(), QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(ClickItem(tools, QStringLiteral("TWAIN設定(&T)...")));
    ASSERT_TRUE(Frame().QueryCommand(ID_PANEL_TWAIN).m_bEnabled) << "no scanner was found";

    Frame().ShowPanel(EPanel::Image);
    ProcessEvents();
    auto* panel = dynamic_cast<CImageCataloguePanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    int scans = 0;
    panel->SetTwainHandler([&scans] { ++scans; });
    QAbstractButton* twain = panel->TwainButton();
    panel->ensureWidgetVisible(twain);
    ProcessEvents();
    ASSERT_TRUE(twain->isEnabled());
    windowinput::ClickInWindow(&Frame(), twain->mapTo(&Frame(), twain->rect().center()));
    EXPECT_EQ(scans, 1);
}

TEST_F(PanelReach, ThePrintSidesAreButtonsThatTakeRealClicks)
{
    Frame().resize(1024, 700);
    Frame().show();
    Frame().ShowPanel(EPanel::Print);
    ProcessEvents();
    CSidePanelView* panel = Frame().GetPanelView();
    ASSERT_NE(panel, nullptr);
    auto* backFirst = panel->findChild<QAbstractButton*>(QStringLiteral("backFirst"));
    ASSERT_NE(backFirst, nullptr);
    auto click = [&](QAbstractButton* b, QPoint at) {
        ShowPagesOf(b, panel);
        ProcessEvents();
        ScrollTo(b, panel);
        ProcessEvents();
        windowinput::ClickInWindow(&Frame(), b->mapTo(&Frame(), at));
        ProcessEvents();
    };
    // Each button reaches the document; the order of the sides is offered for both only.
    const std::pair<const char*, int> sides[] = {
        {"sidesBoth", 2}, {"sidesBack", 1}, {"sidesFront", 0}, {"sidesBoth", 2}};
    for (const auto& [name, value] : sides) {
        auto* button = panel->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        click(button, button->rect().center());
        EXPECT_TRUE(button->isChecked()) << name;
        EXPECT_EQ(Doc().GetPrintSettings().GetPrintSides(), value) << name;
        EXPECT_EQ(backFirst->isEnabled(), value == 2) << name;
    }
    const int before = Doc().GetPrintSettings().GetBackFirst();
    click(backFirst, QPoint(6, backFirst->height() / 2)); // on its box
    EXPECT_EQ(Doc().GetPrintSettings().GetBackFirst(), before ? 0 : 1);
}
