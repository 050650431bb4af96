// The canvas view's selection, arrangement, alignment, grid and property commands, driven
// through the command entry the menus, keys and the context menu call.
#include "CanvasTestSupport.h"
#include "FrameTestSupport.h"

#include "app/CAlignDialog.h"
#include "app/CGridDialog.h"
#include "graphics/CArchive.h"
#include "model/CTxGroupParts.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "print/CPositionPage.h"
#include "print/CPositionSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include <cmath>
#include <functional>

using namespace canvastest;

namespace {

// The page's stored form.
QByteArray PageBytes(CQuorvi3Doc& doc, CTxPage* page)
{
    // The document is hung on the archive before the page is stored, so storing code can reach it
    // through the archive. The archive is closed before the bytes are returned, so two results can
    // be compared byte for byte.
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.m_pDocument = &doc;
    page->Serialize(ar);
    ar.Close();
    return out;
}

// Axis-aligned box around the four corners of a part's bounding polygon, which lets turned and
// plain parts be measured the same way. A square of 100 units turned by 30 degrees spans 100 *
// (cos 30 + sin 30), about 136.6, in each direction.
DRect PolyBox(CTxParts* part)
{
    // The box starts from the first corner and not from zero, otherwise a part lying wholly on one
    // side of the origin would get a box stretched to the origin.
    DPoint p[4];
    part->GetBoundingPolygon(p, 0.0);
    DRect r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const DPoint& q : p) {
        r.left = std::min(r.left, q.x);
        r.top = std::min(r.top, q.y);
        r.right = std::max(r.right, q.x);
        r.bottom = std::max(r.bottom, q.y);
    }
    return r;
}

// Every dialog the view runs goes to the function; it answers what exec would.
struct DialogScript {
    // The runner is a static of the view class, so the script must be alive while the command that
    // opens the dialog runs. That is why the tests put the script and its OnCommand in a block of
    // their own.
    explicit DialogScript(std::function<int(QDialog&)> f)
    {
        CQuorvi3View::SetDialogRunner(std::move(f));
    }
    // Puts an empty function back, because the script often holds references to locals of the
    // test. Scripts don't nest: the end of an inner one would also remove the outer one's runner.
    ~DialogScript() { CQuorvi3View::SetDialogRunner({}); }
};

// OK pressed on a dialog: its own accept rules decide.
int PressOk(QDialog& dlg)
{
    // A dialog that refuses its input leaves accept() without setting the result to Accepted, and
    // the view then sees IDCANCEL, the same answer as a real cancel.
    dlg.accept();
    return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Fixture for commands sent straight to the view, without a main frame. Coordinates are tenths of
// a millimetre with y growing downwards, so a rectangle 100 units wide shows as 10.0 in the
// dialogs.
class ArrangeView : public CanvasView {
protected:
    // A plain rectangle, a turned rectangle and a line, back to front.
    void ThreeKinds()
    {
        // A new part goes in front of those already on the page, so the stacking order read from
        // the front is c, b, a.
        a = Rect({-300, -100, -200, 0});
        b = Rect({-50, -50, 50, 50});
        b->SetAngle(30);
        c = Line(page, {100, 0}, {250, 60}, 1, kBlack);
        Refresh();
    }
    // Replaces the selection: the null argument drops whatever was selected before, and an empty
    // list leaves nothing selected.
    void SelectOnly(std::initializer_list<CTxParts*> parts)
    {
        page->Deselect(nullptr);
        for (CTxParts* p : parts)
            page->Select(p, 0);
    }
    // Parts from front to back, as the page's list holds them. It is a copy, so a command that
    // reorders the list doesn't change an order taken earlier.
    std::vector<CTxParts*> Order() const
    {
        return {page->GetPartsList().begin(), page->GetPartsList().end()};
    }
    // Starts from false, so a command the view's update leaves untouched counts as disabled. The
    // check mark isn't asked for, hence the null.
    bool Enabled(UINT id)
    {
        bool on = false;
        view->UpdateCommand(id, &on, nullptr);
        return on;
    }
    DRect Label() { return doc.GetCurrentLabelRect(view.get()); }

    // Null until ThreeKinds runs, and set anew by each call. After RemoveAll on the page they no
    // longer stand for its parts, so ThreeKinds has to run again before they are used.
    CTxParts* a = nullptr;
    CTxParts* b = nullptr;
    CTxParts* c = nullptr;
};

} // namespace

// Compares the page's stored bytes before the command, after it, after undo and after redo.
// Whatever the page stores about its parts is thereby covered without naming single properties.
TEST_F(ArrangeView, EveryCommandUndoesToTheBytesBeforeAndRedoesToTheBytesAfter)
{
    // The selection is chosen so that each command has something to change: a is the backmost part
    // and can go forward, c is the front one and can go back. Group takes 5, that is a and c, with
    // b lying between them.
    struct Case {
        UINT id;
        const char* name;
        int select; // bit 0 a, bit 1 b, bit 2 c
        int lockFirst = 0;
    } cases[] = {
        {ID_ARRANGE_TO_FRONT, "to front", 1},
        {ID_ARRANGE_FORWARD, "forward", 1},
        {ID_ARRANGE_BACKWARD, "backward", 4},
        {ID_ARRANGE_TO_BACK, "to back", 4},
        {ID_ARRANGE_FLIP_HORZ, "flip h", 2},
        {ID_ARRANGE_FLIP_VERT, "flip v", 1},
        {ID_ARRANGE_ROTATE_RIGHT, "right 90", 1},
        {ID_ARRANGE_ROTATE_LEFT, "left 90", 2},
        {ID_ARRANGE_ROTATE_RESET, "reset rotation", 2},
        {ID_ARRANGE_CENTER_HORZ, "centre h", 7},
        {ID_ARRANGE_CENTER_VERT, "centre v", 7},
        {ID_ARRANGE_SPACE_HORZ, "space h", 7},
        {ID_ARRANGE_SPACE_VERT, "space v", 7},
        {ID_ARRANGE_LOCK, "lock", 3},
        {ID_ARRANGE_UNLOCK, "unlock", 1, 1},
        {ID_ARRANGE_GROUP, "group", 5},
        {ID_EDIT_DELETE, "delete", 6},
    };
    for (const Case& k : cases) {
        // Each case gets a new page content and an empty undo history, so the undo further down
        // can only take back this case's command.
        page->RemoveAll();
        site->ClearUndo();
        ThreeKinds();
        SelectOnly({});
        // Decodes the bit mask; 6, for example, is binary 110 and selects b and c but not a.
        if (k.select & 1)
            page->Select(a, 0);
        if (k.select & 2)
            page->Select(b, 0);
        if (k.select & 4)
            page->Select(c, 0);
        // The lock is set on the part directly and before the first bytes are taken, so it belongs
        // to the starting state and leaves no undo step of its own.
        if (k.lockFirst)
            a->SetLock(1);
        // Cleared after the setup, which may have set it, so that the check after the command
        // shows the command's own effect.
        doc.SetModifiedFlag(FALSE);
        ASSERT_TRUE(Enabled(k.id)) << k.name;
        const QByteArray before = PageBytes(doc, page);
        ASSERT_TRUE(view->OnCommand(k.id)) << k.name;
        const QByteArray after = PageBytes(doc, page);
        EXPECT_NE(after, before) << k.name << " changed nothing";
        EXPECT_TRUE(doc.IsModified()) << k.name;
        // Cleared once more so that undo has to set the flag itself: going back to the earlier
        // bytes still counts as a change of the document.
        doc.SetModifiedFlag(FALSE);
        ASSERT_TRUE(Enabled(ID_EDIT_UNDO)) << k.name;
        view->OnCommand(ID_EDIT_UNDO);
        EXPECT_EQ(PageBytes(doc, page), before) << k.name << " undo";
        EXPECT_TRUE(doc.IsModified()) << k.name << " undo marks the document modified";
        ASSERT_TRUE(Enabled(ID_EDIT_REDO)) << k.name;
        view->OnCommand(ID_EDIT_REDO);
        EXPECT_EQ(PageBytes(doc, page), after) << k.name << " redo";
    }

    // Ungrouping and the typed position undo the same way.
    page->RemoveAll();
    site->ClearUndo();
    ThreeKinds();
    SelectOnly({a, c});
    view->OnCommand(ID_ARRANGE_GROUP);
    const QByteArray grouped = PageBytes(doc, page);
    // Nothing is selected in between, so this relies on the group command leaving the new group as
    // the selection.
    view->OnCommand(ID_ARRANGE_UNGROUP);
    const QByteArray ungrouped = PageBytes(doc, page);
    EXPECT_NE(grouped, ungrouped);
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(PageBytes(doc, page), grouped);
    view->OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(PageBytes(doc, page), ungrouped);

    // Selects the front part explicitly, so the position dialog doesn't depend on what undo and
    // redo left selected.
    SelectOnly({Front()});
    const QByteArray unmoved = PageBytes(doc, page);
    {
        // Edit 0 is the horizontal position in millimetres. The dynamic_cast to a reference throws
        // if the view opens some other dialog, which fails the test.
        DialogScript script([](QDialog& dlg) {
            auto& sheet = dynamic_cast<CPositionSheet&>(dlg);
            sheet.GetPage()->GetEdit(0)->setText(QStringLiteral("3.0"));
            return PressOk(dlg);
        });
        view->OnCommand(ID_PROPERTIES);
    }
    const QByteArray moved = PageBytes(doc, page);
    EXPECT_NE(moved, unmoved);
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(PageBytes(doc, page), unmoved);
    view->OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(PageBytes(doc, page), moved);
}

TEST_F(ArrangeView, StackingOrderCommands)
{
    // Created from the last index to the first, so that an index in p equals the part's place in
    // the list read from the front. The tables below use these indexes.
    std::vector<CTxParts*> p(6);
    for (int i = 5; i >= 0; --i) // p[0] ends at the front
        p[i] = Rect({-300.0 + 40 * i, -100, -200.0 + 40 * i, 0});
    ASSERT_EQ(Order(), p);

    // Selected parts keep their order among themselves when sent to the front or back. Single
    // steps work per part: backward with 1 and 3 swaps 1 with 2 and 3 with 4, giving 0, 2, 1, 4,
    // 3, 5. With 4 and 5, part 5 is already at the back, so only 4 moves past it.
    struct Case {
        UINT id;
        std::vector<int> selected;
        std::vector<int> expected;
    } cases[] = {
        {ID_ARRANGE_TO_FRONT, {2, 4}, {2, 4, 0, 1, 3, 5}},
        {ID_ARRANGE_TO_BACK, {0, 2}, {1, 3, 4, 5, 0, 2}},
        {ID_ARRANGE_FORWARD, {0, 1}, {1, 0, 2, 3, 4, 5}}, // the second passes the first
        {ID_ARRANGE_FORWARD, {3}, {0, 1, 3, 2, 4, 5}},
        {ID_ARRANGE_BACKWARD, {4, 5}, {0, 1, 2, 3, 5, 4}},
        {ID_ARRANGE_BACKWARD, {1, 3}, {0, 2, 1, 4, 3, 5}},
    };
    for (const Case& k : cases) {
        // Taken by reference, so assigning rewrites the page's own list. The same six parts are
        // put back in their starting order without a command, which keeps the pointers in p usable
        // for every case.
        auto& list = page->GetPartsList();
        list.assign(p.begin(), p.end());
        page->Deselect(nullptr);
        for (int i : k.selected)
            page->Select(p[i], 0);
        view->OnCommand(k.id);
        std::vector<CTxParts*> expected;
        for (int i : k.expected)
            expected.push_back(p[i]);
        EXPECT_EQ(Order(), expected) << k.id;
    }
    // Everything selected: the order cannot change, the commands are off.
    view->OnCommand(ID_EDIT_SELECTALL);
    EXPECT_EQ(page->GetSelectedCount(), 6);
    EXPECT_FALSE(Enabled(ID_ARRANGE_TO_FRONT));
    // Select all goes off once everything is selected, and select none goes off once nothing is,
    // so neither is offered without effect.
    EXPECT_FALSE(Enabled(ID_EDIT_SELECTALL));
    view->OnCommand(ID_EDIT_SELECTNONE);
    EXPECT_EQ(page->GetSelectedCount(), 0);
    EXPECT_FALSE(Enabled(ID_EDIT_SELECTNONE));
}

TEST_F(ArrangeView, CentringAndSpacingOverMixedKindsAndTurnedParts)
{
    ThreeKinds();
    SelectOnly({a, b, c});
    // Each part is centred by itself and not the selection as a block, so afterwards all three
    // share the label's centre line.
    view->OnCommand(ID_ARRANGE_CENTER_HORZ);
    const DRect label = Label();
    for (CTxParts* part : {a, b, c}) {
        const DRect r = PolyBox(part);
        EXPECT_NEAR((r.left + r.right) / 2, (label.left + label.right) / 2, 1e-6);
    }
    view->OnCommand(ID_ARRANGE_CENTER_VERT);
    for (CTxParts* part : {a, b, c}) {
        const DRect r = PolyBox(part);
        EXPECT_NEAR((r.top + r.bottom) / 2, (label.top + label.bottom) / 2, 1e-6);
    }

    // Widths 10, 20 and 30 mm over a union 100 mm wide: gaps of 20 mm; a turned part spaces
    // by its turned box, a locked part counts but stays.
    struct Case {
        UINT id;
        int lockMiddle;
    } cases[] = {
        {ID_ARRANGE_SPACE_HORZ, 0}, {ID_ARRANGE_SPACE_VERT, 0}, {ID_ARRANGE_SPACE_HORZ, 1}};
    for (const Case& k : cases) {
        page->RemoveAll();
        // The same numbers serve both directions: box(-500, 100) is {-500, 0, -400, 50} when
        // spacing across and {0, -500, 50, -400} when spacing down.
        const bool h = k.id == ID_ARRANGE_SPACE_HORZ;
        auto box = [&](double lo, double size) {
            return h ? DRect{lo, 0, lo + size, 50} : DRect{0, lo, 50, lo + size};
        };
        // The parts are created in another order than they lie along the axis, p2 before p1. The
        // command therefore has to order them by position and not by stacking.
        CTxParts* p0 = Rect(box(-500, 100));
        CTxParts* p2 = Rect(box(300, 300)); // right / bottom end at 600: union 1100 wide
        CTxParts* p1 = Line(page, h ? DPoint{-300, 0} : DPoint{0, -300},
                            h ? DPoint{-100, 0} : DPoint{0, -100}, 1, kBlack); // 200 long
        CTxParts* turned = Rect(box(0, 100));
        turned->SetAngle(90); // its turned box is the same square turned: size stays 100
        // Measured from the polygon and not assumed: the rectangle is 100 by 50, so turned by 90
        // degrees it takes 50 along the axis.
        const DRect tb = PolyBox(turned);
        const double tsize = h ? tb.right - tb.left : tb.bottom - tb.top;
        SelectOnly({p0, p1, p2, turned});
        if (k.lockMiddle)
            p1->SetLock(1);
        const DRect lockedBefore = PolyBox(p1);
        view->OnCommand(k.id);
        std::vector<CTxParts*> order = {p0, p1, turned, p2};
        // The space left over is shared among three gaps: (1100 - 650) / 3 = 150. The low edges
        // then come to -500, -250, 100 and 300, and p2 still ends at 600.
        const double gap = (1100 - (100 + 200 + tsize + 300)) / 3;
        double expectLow = -500;
        for (CTxParts* part : order) {
            const DRect r = PolyBox(part);
            const double lo = h ? r.left : r.top;
            const double size = h ? r.right - r.left : r.bottom - r.top;
            // A locked p1 stays at -300 instead of going to -250, yet the sum below still adds its
            // size and a gap. The parts after it land where they would have landed without the
            // lock.
            if (part == p1 && k.lockMiddle)
                EXPECT_NEAR(lo, h ? lockedBefore.left : lockedBefore.top, 1e-6);
            else
                EXPECT_NEAR(lo, expectLow, 1e-6) << k.id;
            expectLow += size + gap;
        }
        const DRect last = PolyBox(p2);
        // The two outer parts hold the ends of the union, so spacing changes only what lies
        // between them.
        EXPECT_NEAR(h ? last.right : last.bottom, 600, 1e-6);
    }
}

TEST_F(ArrangeView, AlignmentToAClickedPointAndToAHandleOfAPart)
{
    ThreeKinds();
    SelectOnly({a, b, c});
    // Both choices none: the dialog ends like Cancel and no click mode starts.
    {
        DialogScript script([](QDialog& dlg) {
            // The first choice is horizontal and the second vertical; 3 means none in either, 0 is
            // the left edge and 1 the vertical centre.
            static_cast<CAlignDialog&>(dlg).SetChoices(3, 3);
            return PressOk(dlg);
        });
        view->OnCommand(ID_ARRANGE_ALIGN);
    }
    // Mode 0 in both the view and the tools means no click is awaited.
    EXPECT_EQ(view->GetClickMode(), 0);
    EXPECT_EQ(tools->GetMode(), 0);

    // Left edges and vertical centres to a clicked point.
    {
        DialogScript script([](QDialog& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("位置合わせ"));
            static_cast<CAlignDialog&>(dlg).SetChoices(0, 1);
            return PressOk(dlg);
        });
        view->OnCommand(ID_ARRANGE_ALIGN);
    }
    // The dialog only stores the choice; the parts move when the click arrives. Point alignment
    // waits in click mode 3, block alignment further down in mode 4.
    EXPECT_EQ(view->GetClickMode(), 3);
    EXPECT_EQ(tools->GetMode(), 2);
    Press(-400, 200);
    Release(-400, 200);
    for (CTxParts* part : {a, b, c}) {
        const DRect r = PolyBox(part);
        // A clicked point is checked to within 2 units, or 0.2 mm, while the handle case below is
        // checked to 1e-6, because there the handle's own coordinate is the target.
        EXPECT_NEAR(r.left, -400, 2);
        EXPECT_NEAR((r.top + r.bottom) / 2, 200, 2);
    }
    EXPECT_EQ(view->GetClickMode(), 0);
    EXPECT_EQ(tools->GetMode(), 0);

    // Block alignment, left / none, clicking a handle of the reference part: the others' left
    // edges go to the handle's x; their vertical positions stay; a locked part stays.
    page->RemoveAll();
    CTxParts* ref = Rect({0, 0, 200, 100});
    CTxParts* other = Rect({-300, -200, -250, -150});
    CTxParts* turned = Rect({-200, 150, -100, 250});
    turned->SetAngle(30);
    CTxParts* locked = Rect({300, 300, 350, 350});
    locked->SetLock(1);
    SelectOnly({other, turned, locked, ref});
    const DRect otherBefore = PolyBox(other), turnedBefore = PolyBox(turned);
    const DRect lockedBefore = PolyBox(locked);
    {
        DialogScript script([](QDialog& dlg) {
            static_cast<CAlignDialog&>(dlg).SetChoices(0, 3);
            return PressOk(dlg);
        });
        // Locked parts in the selection turn the command off; without the locked one it runs.
        EXPECT_FALSE(Enabled(ID_ARRANGE_BLOCK_ALIGN));
        // The locked part leaves the selection only while the command starts and is selected again
        // while the click is awaited. The click thus meets a locked part in the selection, which
        // must not move with the others.
        page->Deselect(locked);
        view->OnCommand(ID_ARRANGE_BLOCK_ALIGN);
        page->Select(locked, 0);
    }
    EXPECT_EQ(view->GetClickMode(), 4);
    // A click on nothing selected: the mode stays for the next click.
    Press(-600, -300);
    Release(-600, -300);
    EXPECT_EQ(view->GetClickMode(), 4);
    DPoint handle;
    // The handle lies at x = 200, the right edge of the reference part, so the other two parts get
    // their left edges at 200 while the reference part keeps its own at 0.
    ref->GetHandlePoint(handle, site, 2); // top-right corner
    Press(handle.x, handle.y);
    Release(handle.x, handle.y);
    EXPECT_EQ(view->GetClickMode(), 0);
    EXPECT_NEAR(PolyBox(other).left, handle.x, 1e-6);
    EXPECT_NEAR(PolyBox(other).top, otherBefore.top, 1e-6);
    EXPECT_NEAR(PolyBox(turned).left, handle.x, 1e-6);
    EXPECT_NEAR(PolyBox(turned).top, turnedBefore.top, 1e-6);
    EXPECT_NEAR(PolyBox(locked).left, lockedBefore.left, 1e-6);
    EXPECT_NEAR(PolyBox(ref).left, 0, 1e-6);
}

TEST_F(ArrangeView, GroupAndUngroupKeepStackingOrderAndGeometry)
{
    // Again p[0] is the front part and p[4] the backmost. The parts overlap, and p[3] is turned,
    // so both order and turned geometry are put to the test.
    std::vector<CTxParts*> p(5);
    for (int i = 4; i >= 0; --i)
        p[i] = Rect({-300.0 + 50 * i, -100.0 + 20 * i, -200.0 + 50 * i, 0.0 + 20 * i});
    p[3]->SetAngle(45);
    // The boxes are taken before grouping and compared after ungrouping, so a shift made by either
    // step shows up.
    std::vector<DRect> boxes;
    for (CTxParts* part : p)
        boxes.push_back(PolyBox(part));
    SelectOnly({p[1], p[3]});
    ASSERT_TRUE(Enabled(ID_ARRANGE_GROUP));
    view->OnCommand(ID_ARRANGE_GROUP);
    // Two of five parts are replaced by one group, which leaves four. The group takes the place of
    // p[1], its front-most member, so p[2] is now behind it.
    ASSERT_EQ(page->GetPartsCount(), 4);
    auto* group = dynamic_cast<CTxGroupParts*>(Order()[1]);
    ASSERT_NE(group, nullptr); // right behind the part in front of the front-most member
    EXPECT_EQ(Order()[0], p[0]);
    EXPECT_EQ(Order()[2], p[2]);
    EXPECT_EQ(Order()[3], p[4]);
    EXPECT_TRUE(page->IsSelected(group));
    EXPECT_EQ(page->GetSelectedCount(), 1);
    // The front-most selected part being the page's front: the group goes to the front.
    ASSERT_TRUE(Enabled(ID_ARRANGE_UNGROUP));
    view->OnCommand(ID_ARRANGE_UNGROUP);
    // The members come back at the group's place in their old relative order. The earlier stacking
    // isn't restored: p[3] lay behind p[2] and is now in front of it.
    EXPECT_EQ(Order(), (std::vector<CTxParts*>{p[0], p[1], p[3], p[2], p[4]}));
    EXPECT_TRUE(page->IsSelected(p[1]) && page->IsSelected(p[3]));
    for (int i = 0; i < 5; ++i) {
        const DRect r = PolyBox(p[i]);
        EXPECT_NEAR(r.left, boxes[i].left, 1e-6) << i;
        EXPECT_NEAR(r.bottom, boxes[i].bottom, 1e-6) << i;
    }
    SelectOnly({p[0], p[2]});
    view->OnCommand(ID_ARRANGE_GROUP);
    EXPECT_NE(dynamic_cast<CTxGroupParts*>(Order()[0]), nullptr);
    // A locked group is not dissolved, and the lock turns the command off.
    Order()[0]->SetLock(1);
    // The lock was set on the part directly, so no command has run since; Enabled asks the view
    // each time and sees it at once.
    SelectOnly({Order()[0]});
    EXPECT_FALSE(Enabled(ID_ARRANGE_UNGROUP));
    EXPECT_TRUE(Enabled(ID_ARRANGE_UNLOCK));
    EXPECT_FALSE(Enabled(ID_ARRANGE_LOCK));
}

TEST_F(ArrangeView, PositionPageShowsAndAppliesMillimetresAndAngles)
{
    CTxParts* fig = Rect({0, 0, 200, 100});
    fig->SetAngle(30);
    SelectOnly({fig});
    const DRect label = Label();
    // Filled inside the script and checked after it. If the dialog never opened, the empty string
    // and the false would fail the checks.
    QString angleShown;
    bool sizeShownAsText = false;
    {
        DialogScript script([&](QDialog& dlg) {
            auto& sheet = dynamic_cast<CPositionSheet&>(dlg);
            EXPECT_EQ(sheet.windowTitle(), QStringLiteral("図形"));
            CPositionPage* pg = sheet.GetPage();
            angleShown = pg->GetEdit(4)->text();
            // A turned part can't be resized here: the width's edit and spin are hidden and a
            // plain text stands in their place.
            sizeShownAsText = pg->GetEdit(2)->isHidden() && !pg->GetSizeText(0)->isHidden() &&
                pg->GetSpin(2)->isHidden();
            pg->GetEdit(4)->setText(QStringLiteral("90.0"));
            pg->GetEdit(0)->setText(QStringLiteral("10.5"));
            return PressOk(dlg);
        });
        view->OnCommand(ID_PROPERTIES);
    }
    EXPECT_EQ(angleShown, QStringLiteral("330.0"));
    EXPECT_TRUE(sizeShownAsText);
    // The dialog counts angles the other way round from the part: 30 is shown as 330.0, and a
    // typed 90.0 is stored as 360 - 90 = 270.
    EXPECT_NEAR(fig->GetAngle(), 270, 1e-9);
    // Positions count from the label's left edge, cut to whole units, so 10.5 mm is 105 units from
    // there. The box meant is that of the turned figure, not of the unturned rectangle.
    EXPECT_NEAR(CQuorvi3View::TurnedBox(fig, 1).left, std::trunc(label.left) + 105, 0.5);

    // Cancel, and OK with nothing changed, take no undo snapshot.
    const int undo = site->GetUndoCount();
    {
        DialogScript script([](QDialog&) { return IDCANCEL; });
        view->OnCommand(ID_PROPERTIES);
    }
    {
        DialogScript script(PressOk);
        view->OnCommand(ID_PROPERTIES);
    }
    EXPECT_EQ(site->GetUndoCount(), undo);

    // A line shows angle 0.0, disabled; widening it by 10 mm moves its lower end away from the
    // other end.
    page->RemoveAll();
    CTxParts* line = Line(page, {0, 0}, {100, 50}, 1, kBlack);
    SelectOnly({line});
    {
        DialogScript script([](QDialog& dlg) {
            CPositionPage* pg = dynamic_cast<CPositionSheet&>(dlg).GetPage();
            EXPECT_EQ(pg->GetEdit(4)->text(), QStringLiteral("0.0"));
            EXPECT_FALSE(pg->GetEdit(4)->isEnabled());
            pg->GetEdit(2)->setText(QStringLiteral("20.0"));
            return PressOk(dlg);
        });
        view->OnCommand(ID_PROPERTIES);
    }
    EXPECT_NEAR(line->GetPoints()[0].x, 0, 1e-6);
    // The line was 100 units or 10.0 mm wide; typing 20.0 moves the second point from x = 100 to
    // 200 while its y and the first point stay.
    EXPECT_NEAR(line->GetPoints()[1].x, 200, 1e-6);
    EXPECT_NEAR(line->GetPoints()[1].y, 50, 1e-6);
}

TEST(PositionPage, SpinsStepByATenthAndTheAngleIsCheckedOnLeaving)
{
    // The sheet is used without a view. The strings are set before the sheet is built, and the
    // edits then show them.
    CPositionPage* page = new CPositionPage;
    page->m_strX = QStringLiteral("12.3");
    page->m_strAngle = QStringLiteral("0.0");
    CPositionSheet sheet(QStringLiteral("イメージ"), page);
    for (int i = 0; i < 3; ++i)
        page->GetSpin(0)->stepUp();
    // Three steps of 0.1 from 12.3 give exactly 12.6 as text, with no rounding remains. The step
    // down below shows that positions may become negative.
    EXPECT_EQ(page->GetEdit(0)->text(), QStringLiteral("12.6"));
    page->GetSpin(1)->stepDown();
    EXPECT_EQ(page->GetEdit(1)->text(), QStringLiteral("-0.1"));

    // The message history is shared, so it is emptied first; the count of two below then stands
    // for one message per refused angle.
    CMessageBoxScript::Clear();
    for (const char* bad : {"361", "-1"}) {
        page->GetEdit(4)->setText(QString::fromLatin1(bad));
        // Reset before each try, so that a result still 0 after accept() proves the refusal.
        sheet.setResult(0);
        sheet.accept();
        EXPECT_EQ(sheet.result(), 0) << bad << ": the sheet stays open";
        EXPECT_EQ(page->m_strAngle, QStringLiteral("0.0")) << bad << ": old value kept";
    }
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("角度は 0～360°の範囲で指定してください。"));
    // Both ends of the range are valid. The accepted text is kept as typed, so it is "360" and not
    // "360.0".
    page->GetEdit(4)->setText(QStringLiteral("360"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), int(QDialog::Accepted));
    EXPECT_EQ(page->m_strAngle, QStringLiteral("360"));
    EXPECT_EQ(page->m_strX, QStringLiteral("12.6"));
}

TEST_F(ArrangeView, GridPitchOutsideOneToHundredIsRefused)
{
    CMessageBoxScript::Clear();
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"0", false}, {"101", false}, {"abc", false}, {"100", true}};
    for (const Case& k : cases) {
        bool accepted = false;
        {
            DialogScript script([&](QDialog& dlg) {
                auto& grid = static_cast<CGridDialog&>(dlg);
                // The dialog shows millimetres while the view keeps tenths: a pitch of 100 units
                // reads "10", and the accepted "100" becomes 1000.
                EXPECT_EQ(grid.GetPitchEdit()->text(), QStringLiteral("10")); // 100 units
                grid.GetPitchEdit()->setText(QString::fromLatin1(k.text));
                const int answer = PressOk(dlg);
                accepted = answer == IDOK;
                return answer;
            });
            // Puts the pitch back to 100 before each case, so the text first shown and the value
            // kept after a refusal are known.
            view->SetGrid(view->GetGridUse(), view->GetGridFit(), 100);
            view->OnCommand(ID_GRID_SETTINGS);
        }
        EXPECT_EQ(accepted, k.accepted) << k.text;
        EXPECT_EQ(view->GetGridPitch(), k.accepted ? 1000 : 100) << k.text;
    }
    // One message for each of the three refused texts and none for the accepted one. Text that
    // isn't a number gets the same refusal as one out of range.
    ASSERT_EQ(CMessageBoxScript::History().size(), 3u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42085u);
    EXPECT_EQ(CProfile::GetProfileInt(QStringLiteral("Config"), "GridPitch", 0), 1000);

    // Show and snap toggle with their check marks and settings.
    bool on = false, checked = false;
    // Read before the command, since the starting state isn't fixed here; the checks only ask that
    // it has been reversed.
    const int shown = view->GetGridUse();
    view->OnCommand(ID_GRID_SHOW);
    view->UpdateCommand(ID_GRID_SHOW, &on, &checked);
    EXPECT_EQ(checked, !shown);
    // The default of -1 matches neither 0 nor 1, so a setting that was never written fails in both
    // directions.
    EXPECT_EQ(CProfile::GetProfileInt(QStringLiteral("Config"), "GridUse", -1), !shown ? 1 : 0);
}

TEST_F(ArrangeView, GuidesAreAddedThroughTheLabelCentreAndCleared)
{
    // Existing guides are removed first, so the two counted below come from the two commands
    // alone.
    view->GetHorzGuides().clear();
    view->GetVertGuides().clear();
    EXPECT_FALSE(Enabled(ID_GUIDE_REMOVE_ALL));
    view->OnCommand(ID_GUIDE_ADD);
    view->OnCommand(ID_GUIDE_ADD);
    const DRect label = Label();
    // The second command adds another pair at the same place; equal guides aren't merged.
    ASSERT_EQ(view->GetHorzGuides().size(), 2u);
    EXPECT_DOUBLE_EQ(view->GetHorzGuides()[0], (label.top + label.bottom) / 2);
    EXPECT_DOUBLE_EQ(view->GetVertGuides()[1], (label.left + label.right) / 2);
    view->OnCommand(ID_GUIDE_REMOVE_ALL);
    EXPECT_TRUE(view->GetHorzGuides().empty() && view->GetVertGuides().empty());
}

// ---- Through the main frame -------------------------------------------------------------------

namespace {

class ArrangeFrame : public FrameFixture {
protected:
    // Enabled items of the context menu, by command.
    std::map<UINT, bool> MenuState(std::vector<UINT>* order = nullptr)
    {
        // The caller owns the menu it gets, so the smart pointer frees it once its items have been
        // read.
        std::unique_ptr<QMenu> menu(View().CreateContextMenu(nullptr));
        std::map<UINT, bool> state;
        for (QAction* a : menu->actions()) {
            // Separators go into the order as 0 but stay out of the map. Reading the map with []
            // gives false for an absent command as well as for a disabled one, so absence is
            // checked with count().
            const UINT id = a->isSeparator() ? 0 : a->data().toUInt();
            if (order)
                order->push_back(id);
            if (id)
                state[id] = a->isEnabled();
        }
        return state;
    }
};

} // namespace

TEST_F(ArrangeFrame, ContextMenuItemsFollowTheSelection)
{
    Frame();
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    auto* p1 = new CTxFigParts;
    p1->SetRect({0, 0, 100, 100});
    auto* p2 = new CTxFigParts;
    p2->SetRect({200, 0, 300, 100});
    page->AddParts(p1);
    page->AddParts(p2);

    std::vector<UINT> order;
    auto none = MenuState(&order);
    EXPECT_EQ(order, (std::vector<UINT>{ID_EDIT_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}));
    EXPECT_FALSE(none[ID_EDIT_DELETE]);

    page->Select(p1, 0);
    order.clear();
    auto one = MenuState(&order);
    EXPECT_EQ(order.back(), ID_PROPERTIES);
    // Counts separators too, since they are in the order as 0.
    EXPECT_EQ(order.size(), 13u);
    for (UINT id : {ID_EDIT_DELETE, ID_ARRANGE_TO_FRONT, ID_ARRANGE_FORWARD, ID_ARRANGE_BACKWARD,
                    ID_ARRANGE_TO_BACK, ID_ARRANGE_ALIGN, ID_PROPERTIES})
        EXPECT_TRUE(one[id]) << id;

    page->Select(p2, 0);
    order.clear();
    auto several = MenuState(&order);
    EXPECT_EQ(order.back(), ID_ARRANGE_GROUP);
    EXPECT_EQ(order[order.size() - 3], ID_ARRANGE_BLOCK_ALIGN);
    // The position dialog handles one part at a time, so with two selected its item is left out
    // and not merely disabled.
    EXPECT_EQ(several.count(ID_PROPERTIES), 0u);
    EXPECT_TRUE(several[ID_ARRANGE_GROUP]);
    EXPECT_TRUE(several[ID_ARRANGE_BLOCK_ALIGN]);
    EXPECT_FALSE(several[ID_ARRANGE_TO_FRONT]); // every part selected

    // The lock through the menu bar's action; a locked part turns the editing items off.
    page->Deselect(p2);
    // The actions hold the state of their last update, and a disabled action ignores trigger(), so
    // they are refreshed after the selection was changed directly on the page.
    Frame().UpdateCommandUI();
    QAction* lock = Frame().FindAction(ID_ARRANGE_LOCK);
    ASSERT_TRUE(lock->isEnabled());
    lock->trigger();
    EXPECT_TRUE(p1->IsLocked());
    EXPECT_TRUE(Doc().IsModified());
    auto locked = MenuState();
    for (UINT id : {ID_EDIT_DELETE, ID_ARRANGE_TO_FRONT, ID_ARRANGE_ALIGN, ID_PROPERTIES})
        EXPECT_FALSE(locked[id]) << id;

    // A right click that cancelled a drag shows no menu; the next one does.
    int shown = 0;
    // Counts the menus instead of running them, as a menu that is really run would wait for the
    // user and block the test.
    CQuorvi3View::SetContextMenuRunner([&](QMenu&, const QPoint&) { ++shown; });
    Frame().show();
    Frame().activateWindow();
    View().setFocus();
    ProcessEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // With the flag at 0 the first event is swallowed and sets the flag back to 1, so the second
    // event, which is the same, opens the menu.
    View().GetViewSite()->SetContextMenuFlag(0);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QCoreApplication::sendEvent(View().viewport(), &e);
    EXPECT_EQ(shown, 0);
    QCoreApplication::sendEvent(View().viewport(), &e);
    EXPECT_EQ(View().GetViewSite()->GetContextMenuFlag(), 1);
    // The runner refers to a local counter and outlives this test, so it is removed before the
    // test ends.
    CQuorvi3View::SetContextMenuRunner({});
    EXPECT_EQ(shown, 1);
}

TEST_F(ArrangeFrame, SelectAllAndDeleteFromTheMenuBar)
{
    Frame();
    CTxPage* page = View().GetCurrentPage();
    AddPartToCurrentPage();
    AddPartToCurrentPage();
    Frame().UpdateCommandUI();
    QAction* all = Frame().FindAction(ID_EDIT_SELECTALL);
    ASSERT_TRUE(all->isEnabled());
    all->trigger();
    EXPECT_EQ(page->GetSelectedCount(), 2);
    EXPECT_FALSE(all->isEnabled());
    // One locked part out of the two selected is enough to turn delete off. The lock bypasses the
    // commands, so the actions have to be refreshed by hand before they are read.
    page->GetSelection().front()->SetLock(1);
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().FindAction(ID_EDIT_DELETE)->isEnabled());
    page->GetSelection().front()->SetLock(0);
    Frame().UpdateCommandUI();
    Frame().FindAction(ID_EDIT_DELETE)->trigger();
    EXPECT_EQ(page->GetPartsCount(), 0);
    EXPECT_TRUE(Frame().FindAction(ID_EDIT_UNDO)->isEnabled());
    Frame().FindAction(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(page->GetPartsCount(), 2);
}

TEST_F(ArrangeView, GroupPositionDialogMovesAndResizesTheGroup)
{
    // The two rectangles span 0 to 300 across and 0 to 200 down, so the group is 30.0 by 20.0 mm.
    CTxParts* p = Rect({0, 0, 100, 100});
    CTxParts* q = Rect({200, 100, 300, 200});
    SelectOnly({p, q});
    view->OnCommand(ID_ARRANGE_GROUP);
    CTxParts* group = Front();
    ASSERT_NE(dynamic_cast<CTxGroupParts*>(group), nullptr);
    // Taken after grouping, which is itself a step that can be undone, so only the dialogs below
    // are counted.
    const int undo = site->GetUndoCount();
    {
        DialogScript script([](QDialog& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("グループ"));
            return PressOk(dlg); // nothing typed
        });
        view->OnCommand(ID_PROPERTIES);
    }
    EXPECT_EQ(site->GetUndoCount(), undo);
    {
        DialogScript script([](QDialog& dlg) {
            CPositionPage* pg = dynamic_cast<CPositionSheet&>(dlg).GetPage();
            EXPECT_EQ(pg->GetEdit(2)->text(), QStringLiteral("30.0"));
            pg->GetEdit(0)->setText(QStringLiteral("2.0"));
            pg->GetEdit(2)->setText(QStringLiteral("60.0")); // twice as wide
            return PressOk(dlg);
        });
        view->OnCommand(ID_PROPERTIES);
    }
    const DRect label = Label();
    const DRect box = PolyBox(group);
    // The typed 2.0 mm places the group 20 units from the label's left edge, cut to whole units.
    EXPECT_NEAR(box.left, std::trunc(label.left) + 20, 1e-6);
    EXPECT_NEAR(box.right - box.left, 600, 1e-6);
    // Only the width was typed, so the height stays 200: the group isn't scaled in proportion.
    EXPECT_NEAR(box.bottom - box.top, 200, 1e-6);
    // Move and resize from one OK make a single undo step.
    EXPECT_EQ(site->GetUndoCount(), undo + 1);
}
