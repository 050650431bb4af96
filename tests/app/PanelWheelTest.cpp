// The mouse wheel over the fields of a scrolled side panel: a field takes the wheel only while it
// has the keyboard focus; otherwise the panel scrolls and the field keeps its value.
#include "FrameTestSupport.h"
#include "WindowInput.h"

#include "platform/ProgramFolder.h"
#include "platform/WheelFocus.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

class PanelWheel : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        InstallWheelFocusRule(); // as the program does when it starts
        ASSERT_TRUE(ShowFrame(1024, 700));
    }
    // A picture pasted onto the card: it is selected and the image panel shows its sheet.
    void PastePicture()
    {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(qRgb(30, 120, 200));
        auto* mime = new QMimeData;
        mime->setImageData(picture);
        QGuiApplication::clipboard()->setMimeData(mime);
        View().setFocus();
        Frame().UpdateCommandUI();
        QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
        ProcessEvents();
    }
    // Turns the wheel once over the field, which is scrolled into sight first; answers whether
    // the panel scrolled.
    bool WheelOver(QWidget* field)
    {
        CSidePanelView* panel = Frame().GetPanelView();
        panel->ensureWidgetVisible(field);
        ProcessEvents();
        QScrollBar* bar = panel->verticalScrollBar();
        const int before = bar->value();
        // Towards the end that has room, so that the panel can scroll.
        const int notches = before < bar->maximum() ? -1 : 1;
        windowinput::WheelInWindow(&Frame(), field->mapTo(&Frame(), field->rect().center()),
                                   notches);
        ProcessEvents();
        return bar->value() != before;
    }
};

} // namespace

TEST_F(PanelWheel, AFieldWithoutTheFocusLeavesTheWheelToThePanel)
{
    PastePicture();
    CSidePanelView* panel = Frame().GetPanelView();
    ASSERT_NE(panel, nullptr);
    // The user opens the 明るさ調整 page.
    QTabWidget* tabs = nullptr;
    int page = -1;
    for (QTabWidget* t : panel->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            if (t->tabText(i) == QStringLiteral("明るさ調整")) {
                tabs = t;
                page = i;
            }
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    panel->ensureWidgetVisible(bar);
    windowinput::ClickInWindow(&Frame(), bar->mapTo(&Frame(), bar->tabRect(page).center()));
    ASSERT_EQ(tabs->currentIndex(), page);
    auto* gamma = panel->findChild<QDoubleSpinBox*>(QStringLiteral("gamma"));
    auto* contrast = panel->findChild<QSlider*>(QStringLiteral("contrast"));
    ASSERT_TRUE(gamma && contrast);
    ASSERT_GT(panel->verticalScrollBar()->maximum(), 0) << "the panel does not scroll";

    // The canvas has the focus; the wheel passes over the page's fields.
    View().setFocus();
    const struct {
        const char* what;
        QWidget* field;
        std::function<double()> value;
    } fields[] = {
        {"gamma", gamma, [&] { return gamma->value(); }},
        {"contrast", contrast, [&] { return double(contrast->value()); }},
    };
    for (const auto& f : fields) {
        const double before = f.value();
        EXPECT_TRUE(WheelOver(f.field)) << f.what;
        EXPECT_EQ(f.value(), before) << f.what;
        EXPECT_FALSE(f.field->hasFocus()) << f.what;
    }
    EXPECT_DOUBLE_EQ(gamma->value(), 1.0);

    // A field with the focus takes the wheel, and the panel stays.
    gamma->setFocus();
    EXPECT_FALSE(WheelOver(gamma));
    EXPECT_NE(gamma->value(), 1.0);
}

TEST_F(PanelWheel, AComboBoxWithoutTheFocusKeepsItsChoice)
{
    // Low enough for the text panel to scroll.
    Frame().resize(1024, 520);
    Frame().OnCommand(ID_PANEL_TEXT);
    ProcessEvents();
    CSidePanelView* panel = Frame().GetPanelView();
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->verticalScrollBar()->maximum(), 0) << "the panel does not scroll";
    QComboBox* font = nullptr;
    for (QComboBox* box : panel->findChildren<QComboBox*>())
        if (box->isVisible() && box->count() > 1)
            font = box;
    ASSERT_NE(font, nullptr);
    View().setFocus();
    const int before = font->currentIndex();
    EXPECT_TRUE(WheelOver(font));
    EXPECT_EQ(font->currentIndex(), before);
}
