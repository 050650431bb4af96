// The side panel follows every change of the selection, also those made by commands rather than
// by a click on the canvas: a panel never goes on editing a part that is no longer selected (nor
// one an undo or a loaded design has deleted), and 全体選択 shows the panel of the part selected
// first.
#include "FrameTestSupport.h"
#include "quorvi_paths.h"

#include "app/CPreviewFileDialog.h"
#include "graphics/StorableClasses.h"
#include "model/CTxGroupParts.h"
#include "res/CommandIds.h"
#include "sheets/CArtShapePage.h"
#include "sheets/CArtSheet.h"
#include "sheets/CArtTextPage.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CViewArtText.h"
#include "sheets/CViewFigure.h"
#include "text/CTxArtTextParts.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

bool SameSettings(const ArtTextSettings& a, const ArtTextSettings& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool OnPage(CTxPage* page, CTxParts* part)
{
    const auto& parts = page->GetPartsList();
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

class SelectionPanel : public FrameFixture {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        FrameFixture::SetUp();
        ASSERT_TRUE(ShowFrame(1024, 700));
        page = View().GetCurrentPage();
        ASSERT_NE(page, nullptr);
    }

    // A click on the button of a panel toolbar that carries the command.
    void ClickToolButton(UINT id)
    {
        QAction* action = Frame().FindAction(id);
        ASSERT_NE(action, nullptr);
        for (QToolBar* bar : Frame().findChildren<QToolBar*>())
            if (QWidget* button = bar->widgetForAction(action)) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                ProcessEvents();
                return;
            }
        FAIL() << "no button for " << id;
    }
    // A command chosen from the menu bar with the mouse: the menu titles in turn, then the item.
    void ChooseFromMenu(std::vector<QString> titles, UINT id)
    {
        QWidget* in = Frame().menuBar();
        QList<QAction*> actions = Frame().menuBar()->actions();
        auto geometry = [&](QAction* a) {
            if (auto* bar = qobject_cast<QMenuBar*>(in))
                return bar->actionGeometry(a);
            return static_cast<QMenu*>(in)->actionGeometry(a);
        };
        for (const QString& title : titles) {
            auto it = std::find_if(actions.begin(), actions.end(),
                                   [&](QAction* a) { return a->text() == title; });
            ASSERT_NE(it, actions.end()) << title.toStdString();
            // The pointer goes over the title (a submenu opens on it), then clicks.
            QTest::mouseMove(in, geometry(*it).center());
            QTest::mouseClick(in, Qt::LeftButton, {}, geometry(*it).center());
            QMenu* menu = (*it)->menu();
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << title.toStdString();
            in = menu;
            actions = menu->actions();
        }
        QAction* item = Frame().FindAction(id);
        ASSERT_TRUE(actions.contains(item)) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        QTest::mouseClick(in, Qt::LeftButton, {}, geometry(item).center());
        ProcessEvents();
    }
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        Frame().UpdateCommandUI(); // as the frame's update timer does
        QTest::keyClick(&View(), key, modifiers);
        ProcessEvents();
    }
    // A click on the middle of a part.
    void ClickOn(CTxParts* part, Qt::KeyboardModifiers modifiers = {})
    {
        const DPoint c = part->GetPointsBox().Center();
        POINT p{LONG(c.x), LONG(c.y)};
        View().LPtoDP(&p, 1);
        QTest::mouseClick(View().viewport(), Qt::LeftButton, modifiers, QPoint(p.x, p.y));
        ProcessEvents();
    }

    CViewArtText* ArtPanel() { return dynamic_cast<CViewArtText*>(Frame().GetPanelView()); }
    // The art text typed on the art-text panel and inserted with 挿入.
    CTxArtTextParts* InsertArtText()
    {
        ClickToolButton(ID_PANEL_ARTTEXT);
        CViewArtText* panel = ArtPanel();
        if (!panel)
            return nullptr;
        CArtSheet* sheet = panel->ArtSheet();
        QTabWidget* tabs = sheet->TabControl();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tabs->indexOf(sheet->TextPage())).center());
        QTest::keyClicks(sheet->TextPage()->TextEdit(), QStringLiteral("ABCDE"));
        CBitmapButtonEx* insert = panel->Buttons().front();
        QTest::mouseClick(insert, Qt::LeftButton, {}, insert->rect().center());
        return dynamic_cast<CTxArtTextParts*>(page->GetPartsList().front());
    }
    // A click on a shape of the art-text panel's 形状 page (the panel must be shown).
    void PickShape(int button)
    {
        CArtSheet* sheet = ArtPanel()->ArtSheet();
        QTabWidget* tabs = sheet->TabControl();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tabs->indexOf(sheet->ShapePage())).center());
        QAbstractButton* b = sheet->ShapePage()->Button(button);
        ASSERT_TRUE(b && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        ProcessEvents();
    }
    // A figure in the label's top-left corner, behind what is there.
    CTxFigParts* AddFigureBehind()
    {
        auto* figure = new CTxFigParts;
        figure->SetRect({-400, -230, -250, -130});
        figure->GetPaintStyle().fillKind = 1;
        page->AddParts(figure);
        page->GetPartsList().remove(figure);
        page->GetPartsList().push_back(figure);
        return figure;
    }

    CTxPage* page = nullptr;
    static constexpr int kArc = CArtShapePage::kCurves + 1; // a shape other than the plain one
};

} // namespace

TEST_F(SelectionPanel, CommandsThatDropTheSelectionLeaveTheArtPanelEditingNothing)
{
    CTxArtTextParts* art = InsertArtText();
    ASSERT_NE(art, nullptr);
    const struct {
        const char* what;
        std::function<void()> drop; // the command that drops the art text from the selection
        std::function<void()> undo; // what brings the view back, or nothing
        bool selectedAfter;         // the art text is selected again after it
    } cases[] = {
        {"選択解除", [&] { ChooseFromMenu({"編集(&E)"}, ID_EDIT_SELECTNONE); }, {}, false},
        {"hiding the parts layer",
         [&] {
             ChooseFromMenu({"表示(&V)", "レイヤー表示(&Y)"}, ID_LAYER_PARTS);
         },
         [&] {
             ChooseFromMenu({"表示(&V)", "レイヤー表示(&Y)"}, ID_LAYER_PARTS);
         },
         false},
        // The art text stays selected on the front; the panel edits it again there.
        {"showing the back", [&] { ChooseFromMenu({"表示(&V)"}, ID_SIDE_TOGGLE); },
         [&] { ChooseFromMenu({"表示(&V)"}, ID_SIDE_TOGGLE); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClickOn(art);
        ASSERT_TRUE(page->IsSelected(art));
        ASSERT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), art);
        const ArtTextSettings before = art->GetSettings();

        c.drop();
        ASSERT_NE(ArtPanel(), nullptr);
        EXPECT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), nullptr);
        PickShape(kArc);
        EXPECT_TRUE(SameSettings(art->GetSettings(), before));

        if (c.undo) {
            c.undo();
            ASSERT_EQ(View().GetCurrentPage(), page);
            EXPECT_EQ(page->IsSelected(art), c.selectedAfter ? 1 : 0);
            EXPECT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), c.selectedAfter ? art : nullptr);
        }
    }
}

TEST_F(SelectionPanel, SelectAllShowsThePanelOfThePartSelectedFirstAndGroupingStopsIt)
{
    CTxArtTextParts* art = InsertArtText();
    ASSERT_NE(art, nullptr);
    // Behind the art text a figure; the art text goes to the back, so that 全体選択 (which
    // selects from the back to the front) takes it first.
    AddFigureBehind();
    page->GetPartsList().remove(art);
    page->GetPartsList().push_back(art);

    ClickToolButton(ID_PANEL_FIGURE);
    ASSERT_NE(dynamic_cast<CViewFigure*>(Frame().GetPanelView()), nullptr);
    PressKey(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(page->GetSelectedCount(), 2);
    ASSERT_NE(ArtPanel(), nullptr);
    EXPECT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), art);
    const ArtTextSettings plain = art->GetSettings();
    PickShape(kArc);
    EXPECT_FALSE(SameSettings(art->GetSettings(), plain));
    const ArtTextSettings arched = art->GetSettings();

    // Grouped, the art text is a member of the selected group: the panel edits nothing.
    PressKey(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(page->GetPartsCount(), 1);
    ASSERT_NE(dynamic_cast<CTxGroupParts*>(page->GetSelection().back()), nullptr);
    EXPECT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), nullptr);
    PickShape(CArtShapePage::kCurves + 2);
    EXPECT_TRUE(SameSettings(art->GetSettings(), arched));

    // グループ解除: the members come back selected, the art text (at the back) first.
    ChooseFromMenu({"配置(&A)"}, ID_ARRANGE_UNGROUP);
    ASSERT_EQ(page->GetSelectedCount(), 2);
    EXPECT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), art);

    // Undone twice (the ungrouping, the grouping): the panel edits the restored art text.
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), nullptr);
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(page->GetPartsCount(), 2);
    CTxArtTextParts* restored = ArtPanel()->ArtSheet()->EditedArtText();
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(OnPage(page, restored));
    EXPECT_TRUE(SameSettings(restored->GetSettings(), arched));
}

TEST_F(SelectionPanel, AnUndoLeavesNoPanelOnAPartItDeleted)
{
    // A group (a part no panel edits) behind the art text.
    CTxFigParts* figure = AddFigureBehind();
    page->Select(figure, 0);
    auto* group = new CTxGroupParts;
    group->GroupSelection(page);
    page->AddParts(group);
    page->Deselect(nullptr);
    CTxArtTextParts* art = InsertArtText();
    ASSERT_NE(art, nullptr);

    // The art text, then the group with Shift, then the art text dropped with Shift: only the
    // group is left selected.
    ClickOn(art);
    ASSERT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), art);
    ClickOn(group, Qt::ShiftModifier);
    ClickOn(art, Qt::ShiftModifier);
    ASSERT_EQ(page->GetSelectedCount(), 1);
    ASSERT_TRUE(page->IsSelected(group));
    EXPECT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), nullptr);

    // The group moved by a key and the move undone: every part of the page is a new copy, the
    // group selected alone again, and the panel still edits nothing.
    PressKey(Qt::Key_Right);
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(page->GetSelectedCount(), 1);
    ASSERT_EQ(page->GetSelection().front()->GetPointsBox().left, -400);
    ASSERT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), nullptr);
    PickShape(kArc);
}

TEST_F(SelectionPanel, ADesignLoadedIntoTheLabelLeavesThePanelOnNoPartOfTheOldOne)
{
    CTxArtTextParts* art = InsertArtText();
    ASSERT_NE(art, nullptr);
    ClickOn(art);
    ASSERT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), art);

    // デザインファイルの読み込み: the label's parts are replaced by the design's.
    CPreviewFileDialog::SetRunner([](CPreviewFileDialog& dialog) {
        dialog.selectFile(QString::fromUtf8(QUORVI_DATA_DIR) +
                          QStringLiteral("/Template/名刺/個人/横長/sora.DSF"));
        return int(QDialog::Accepted);
    });
    ChooseFromMenu({"作成(&C)"}, ID_LOAD_DESIGN);
    CPreviewFileDialog::SetRunner({});
    ASSERT_GT(page->GetPartsCount(), 0);
    ASSERT_EQ(page->GetSelectedCount(), 0);
    ASSERT_NE(ArtPanel(), nullptr);
    ASSERT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), nullptr);
    PickShape(kArc);
}

TEST_F(SelectionPanel, DeletingAndUndoingLeaveThePanelOnNoFreedPart)
{
    CTxArtTextParts* art = InsertArtText();
    ASSERT_NE(art, nullptr);
    ClickOn(art);
    ASSERT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), art);

    // Deleted with the key: the panel edits nothing, and a shape picked then reaches no part.
    PressKey(Qt::Key_Delete);
    ASSERT_EQ(page->GetPartsCount(), 0);
    ASSERT_NE(ArtPanel(), nullptr);
    ASSERT_EQ(ArtPanel()->ArtSheet()->EditedArtText(), nullptr);
    PickShape(kArc);

    // Undone, redone and undone again: the panel edits the art text brought back each time (a new
    // copy on the page) and nothing while it is deleted.
    for (const Qt::Key key : {Qt::Key_Z, Qt::Key_Y, Qt::Key_Z}) {
        PressKey(key, Qt::ControlModifier);
        const bool back = key == Qt::Key_Z;
        ASSERT_EQ(page->GetPartsCount(), back ? 1 : 0);
        CTxArtTextParts* edited = ArtPanel()->ArtSheet()->EditedArtText();
        if (!back) {
            ASSERT_EQ(edited, nullptr);
            PickShape(kArc);
            continue;
        }
        ASSERT_NE(edited, nullptr);
        ASSERT_TRUE(OnPage(page, edited));
    }
    CTxArtTextParts* restored = ArtPanel()->ArtSheet()->EditedArtText();
    const ArtTextSettings plain = restored->GetSettings();
    PickShape(kArc);
    EXPECT_FALSE(SameSettings(restored->GetSettings(), plain));
}
