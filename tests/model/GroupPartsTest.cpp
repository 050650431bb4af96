// Group parts: grouping and ungrouping with the stacking order, moving as a unit, locks, copies
// and the stored record.
#include "ListedGroup.h"
#include "ShapeTestUtil.h"

#include "graphics/CMaskDib.h"
#include "model/CTxFigParts.h"
#include "model/CTxGroupParts.h"
#include "model/CTxPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace shapetest;

namespace {

// A rectangle part that records the argument of its clones.
class CloneSpy : public CTxRectParts {
public:
    // The log is borrowed, so it has to outlive this part and the clones made from it.
    explicit CloneSpy(const DRect& r, std::vector<int>* log) : CTxRectParts(r), m_log(log) { }
    CTxParts* Clone(int arg) override
    {
        m_log->push_back(arg);
        // The copy constructor carries m_log along, so a clone reports its own later clones to the
        // same log.
        return new CloneSpy(*this);
    }

private:
    std::vector<int>* m_log;
};

// A page with four parts that do not overlap: part i covers x from 10 * i to 10 * i + 8, so part 2
// spans 20 to 28. The index grows towards the back.
struct PageOfFour {
    CTxPage page;
    CTxParts* parts[4]; // front-most first
    PageOfFour()
    {
        // AddParts puts a part in front of those already there, so the loop adds part 3 first and
        // part 0 last.
        for (int i = 3; i >= 0; --i) {
            parts[i] = new CTxRectParts(DRect{10.0 * i, 0, 10.0 * i + 8, 8});
            page.AddParts(parts[i]);
        }
    }
    // Returns a copy of the list, so an order taken before an operation can still be compared
    // after it.
    std::vector<CTxParts*> Order() const
    {
        return {page.GetPartsList().begin(), page.GetPartsList().end()};
    }
};

// The parts below a read part as text: "r" for a part, "(...)" for a group and its members.
// Checks on the way that each part is met once and that every member links to its group.
std::string Tree(CTxParts* part, std::set<CTxParts*>& seen)
{
    // The set takes a pointer once. Returning here also ends the walk when groups contain each
    // other, which would otherwise recurse without end.
    if (!seen.insert(part).second) {
        ADD_FAILURE() << "a part is owned twice";
        return "!";
    }
    auto* group = dynamic_cast<CTxGroupParts*>(part);
    if (!group)
        return "r";
    std::string out = "(";
    for (CTxParts* member : group->GetMembers()) {
        // These checks do not stop the walk, so the caller still gets the full text to compare
        // when a link is wrong.
        EXPECT_EQ(member->GetParentGroup(), group);
        EXPECT_EQ(member->GetPage(), group->GetPage());
        out += Tree(member, seen);
    }
    return out + ")";
}

// Starts with an empty set, which suits a single root. To find a part shared between several
// roots, pass one set to the other overload for all of them.
std::string Tree(CTxParts* part)
{
    std::set<CTxParts*> seen;
    return Tree(part, seen);
}

// Writes the object; with page set, as the part list of a page without background.
QByteArray Stored(const std::vector<const CTxParts*>& list, bool page)
{
    // Without page, the first entry alone is written, so the list must not be empty.
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    if (page) {
        ar.WriteObjectList(list);
        // These four bytes end the record; the cut test of the page relies on their size.
        ar << DWORD(0);
    } else {
        ar.WriteObject(list.front());
    }
    // Closed before out is returned, so that the returned array holds everything that was written.
    ar.Close();
    return out;
}

} // namespace

TEST(GroupParts, GroupingAndUngroupingKeepTheStackingOrder)
{
    PageOfFour f;
    const std::vector<CTxParts*> before = f.Order();
    f.page.Select(f.parts[2], 0);
    f.page.Select(f.parts[3], 0);
    auto* group = new CTxGroupParts;
    // GroupSelection takes the selected parts off the page and answers the part that was directly
    // in front of them. It does not put the group on the page; that is left to the caller.
    CTxParts* inFront = group->GroupSelection(&f.page);
    EXPECT_EQ(inFront, f.parts[1]);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    // Members run from back to front, the reverse of the page list: part 3 comes before part 2.
    EXPECT_EQ(group->GetMembers().front(), f.parts[3]); // back-most at the head
    EXPECT_EQ(f.parts[2]->GetParentGroup(), group);
    EXPECT_EQ(f.page.GetPartsCount(), 2);
    EXPECT_EQ(f.page.GetSelectedCount(), 0);
    // The union of part 2 (x 20 to 28) and part 3 (x 30 to 38).
    EXPECT_EQ(group->GetPointsBox(), (DRect{20, 0, 38, 8}));

    // The view puts the group directly behind the part in front.
    auto& list = f.page.GetPartsList();
    // The page list runs front to back and insert places before its iterator, so std::next is
    // needed to land behind inFront.
    list.insert(std::next(std::find(list.begin(), list.end(), inFront)), group);
    // Inserting straight into the list bypasses AddParts, so the page link has to be set by hand.
    group->SetPage(&f.page);

    // Ungrouping puts the members back where the group stood and selects them, with the group link
    // cleared and the page link kept.
    group->Ungroup(&f.page);
    EXPECT_EQ(f.Order(), before);
    EXPECT_EQ(f.page.GetSelectedCount(), 2);
    EXPECT_TRUE(f.page.IsSelected(f.parts[2]));
    EXPECT_EQ(f.parts[2]->GetParentGroup(), nullptr);
    EXPECT_EQ(f.parts[2]->GetPage(), &f.page);
}

TEST(GroupParts, FrontMostGroupAnswersNullAndUngroupsAtTheFront)
{
    PageOfFour f;
    f.page.Select(f.parts[0], 0);
    f.page.Select(f.parts[1], 0);
    auto* group = new CTxGroupParts;
    // Part 0 is selected and nothing lies in front of it, so there is no neighbour to answer. The
    // caller then adds the group at the front.
    EXPECT_EQ(group->GroupSelection(&f.page), nullptr);
    f.page.AddParts(group);
    group->Ungroup(&f.page);
    const std::vector<CTxParts*> want = {f.parts[0], f.parts[1], f.parts[2], f.parts[3]};
    EXPECT_EQ(f.Order(), want);

    // A group not on the page is left alone.
    CTxGroupParts stray;
    // The stray group has a member but was not added to the page, so Ungroup has no place to put
    // the member and must leave it in the group.
    stray.AddMember(new CTxRectParts(DRect{0, 0, 1, 1}));
    stray.Ungroup(&f.page);
    EXPECT_EQ(stray.GetMembers().size(), 1u);
}

TEST(GroupParts, MovesAsAUnitUnlessLocked)
{
    CTxGroupParts group;
    group.AddMember(new CTxRectParts(DRect{0, 0, 10, 10}));
    group.AddMember(new CTxRectParts(DRect{20, 20, 40, 30}));
    group.UpdateDisplayPoints();
    group.Offset(5, 5);
    EXPECT_EQ(group.GetPointsBox(), (DRect{5, 5, 45, 35}));
    // The box is 40 x 30 before the drag, so (40, 30) gives a factor of 2 on both axes about the
    // fixed corner (5, 5). The second member starts at 25 after the offset: 5 + (25 - 5) * 2 = 45.
    group.DragHandle(nullptr, 4, 40, 30); // bottom-right corner doubles the group
    EXPECT_EQ(group.GetPointsBox(), (DRect{5, 5, 85, 65}));
    EXPECT_EQ(static_cast<CTxRectParts*>(group.GetMembers().back())->GetRect(),
              (DRect{45, 45, 85, 65}));

    // From here on moving, scaling, dragging and turning must all leave the box alone. The lock
    // belongs to the group and is not passed to its members, as the last check shows.
    group.SetLock(1);
    const DRect kept = group.GetPointsBox();
    group.Offset(10, 10);
    group.Scale(nullptr, 2, 2, 0, 0);
    group.DragHandle(nullptr, 4, 10, 10);
    group.Rotate(90, nullptr);
    EXPECT_EQ(group.GetPointsBox(), kept);
    EXPECT_EQ(group.GetMembers().front()->IsLocked(), 0);
}

TEST(GroupParts, RotatedMemberGivesBoxHandlesAndNoFlip)
{
    CTxGroupParts group;
    auto* turned = new CTxRectParts(DRect{0, 0, 10, 10});
    // One turned member is enough to make the group count as rotated; the group's own angle is not
    // set here.
    turned->SetAngle(30);
    group.AddMember(turned);
    group.AddMember(new CTxFigParts);
    group.UpdateDisplayPoints();
    ModeSite boxes(nullptr, 0);
    EXPECT_EQ(group.GetHandleCount(&boxes), 4);
    EXPECT_EQ(group.IsRotated(), 1);
    EXPECT_EQ(group.CanFlip(), 0);
    EXPECT_EQ(group.CanRestoreAspectRatio(), 0);
}

TEST(GroupParts, CopyClonesEveryMemberWithTheArgument)
{
    // Declared before the group and the copy, so it is destroyed after the parts that point to it.
    std::vector<int> log;
    CTxGroupParts group;
    group.AddMember(new CloneSpy(DRect{0, 0, 5, 5}, &log));
    group.AddMember(new CloneSpy(DRect{5, 5, 9, 9}, &log));
    group.UpdateDisplayPoints();
    std::unique_ptr<CTxParts> copy(group.Clone(1));
    // One entry for each member, each with the argument given to the group's Clone.
    EXPECT_EQ(log, (std::vector<int>{1, 1}));
    auto* g = dynamic_cast<CTxGroupParts*>(copy.get());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetMembers().size(), 2u);
    EXPECT_NE(g->GetMembers().front(), group.GetMembers().front());
    EXPECT_EQ(g->GetMembers().front()->GetParentGroup(), g);
    // The copy has its box without a call to UpdateDisplayPoints on it.
    EXPECT_EQ(g->GetPointsBox(), (DRect{0, 0, 9, 9}));
}

TEST(GroupParts, RoundTripRecomputesTheBoxAndLinksMembers)
{
    // Reading creates objects by their stored class, so the classes must be registered before the
    // round trip.
    RegisterModelClasses();
    CTxGroupParts group;
    auto* fig = new CTxFigParts;
    fig->SetRect(DRect{10, 10, 30, 20});
    group.AddMember(fig);
    auto* inner = new CTxGroupParts;
    inner->AddMember(new CTxRectParts(DRect{-5, 0, 5, 40}));
    // The inner box is brought up to date before the outer group computes its own from it.
    inner->UpdateDisplayPoints();
    group.AddMember(inner);
    group.SetLock(1);
    BlockEffectStyle effect;
    effect.transparency = 20;
    group.SetBlockEffect(effect);
    group.UpdateDisplayPoints();

    auto read = RoundTrip<CTxGroupParts>(partstest::StoreObject(&group));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetMembers().size(), 2u);
    EXPECT_NE(dynamic_cast<CTxFigParts*>(read->GetMembers().front()), nullptr);
    EXPECT_EQ(read->GetMembers().back()->GetParentGroup(), read.get());
    EXPECT_EQ(read->IsLocked(), 1);
    // The union of the figure (10, 10, 30, 20) and the inner group (-5, 0, 5, 40), with no
    // UpdateDisplayPoints call here on the group that was read.
    EXPECT_EQ(read->GetPointsBox(), (DRect{-5, 0, 30, 40}));
    EXPECT_EQ(read->GetBlockEffect().transparency, 0); // not stored for groups
}

TEST(GroupParts, MembersDrawFromBackToFront)
{
    CTxGroupParts group;
    for (COLORREF colour : {kRed, kBlue}) {
        auto* fig = new CTxFigParts;
        fig->SetKind(CTxFigParts::kRect);
        fig->SetRect(colour == kRed ? DRect{5, 5, 40, 40} : DRect{20, 20, 55, 55});
        PaintStyle paint = Solid(colour);
        fig->SetAttribute(kAttrPaintStyle, &paint, 0);
        group.AddMember(fig);
    }
    group.UpdateDisplayPoints();
    const QImage image = Render(group, 60, 60);
    // Red covers 5 to 40 and blue 20 to 55 on both axes: (10, 10) lies in red alone, while (30,
    // 30) lies in both and shows which was drawn last.
    EXPECT_EQ(At(image, 10, 10), kRed);
    EXPECT_EQ(At(image, 30, 30), kBlue); // the tail member lies in front
}

TEST(GroupParts, FlushingThePageEmptiesTheCachesOfNestedMembers)
{
    CTxPage page;
    auto* inner = new CTxGroupParts;
    auto* deep = new CTxRectParts(DRect{0, 0, 4, 4});
    inner->AddMember(deep);
    auto* outer = new CTxGroupParts;
    auto* member = new CTxRectParts(DRect{5, 5, 9, 9});
    outer->AddMember(member);
    outer->AddMember(inner);
    page.AddParts(outer);
    // The inner group gets no rendering of its own, so the flush has to go down through a group
    // whose own cache is empty to reach deep.
    for (CTxParts* p : std::vector<CTxParts*>{outer, member, deep})
        p->GetRenderCache().SetRendering(std::make_unique<CMaskDib>());

    page.FlushCaches();
    EXPECT_TRUE(outer->GetRenderCache().IsEmpty());
    EXPECT_TRUE(member->GetRenderCache().IsEmpty());
    EXPECT_TRUE(deep->GetRenderCache().IsEmpty());
}

TEST(GroupParts, DamagedMemberListsReadAsATree)
{
    RegisterModelClasses();
    // These parts live on the stack and are listed in several groups at once, so the entries
    // merely point at them.
    CTxRectParts x(DRect{0, 0, 4, 4}), y(DRect{5, 5, 9, 9}), w(DRect{1, 1, 2, 2});
    ListedGroup a, b, c;
    // Run before each case, since a case fills just the groups it needs and old entries of b or c
    // would otherwise be written too.
    const auto reset = [&] {
        for (ListedGroup* g : {&a, &b, &c})
            g->entries.clear();
    };
    struct Case {
        const char* what;
        std::function<void()> build; // fills the entries; a is the group written
        std::string tree;            // what reading a gives
    };
    // The rule behind the expected trees: a part stays with the first group that reads it, and
    // later references to it are dropped.
    const std::vector<Case> cases = {
        {"a member listed twice",
         [&] {
             a.entries = {&x, &y, &x};
         },
         "(rr)"},
        {"the group as its own member",
         [&] {
             // The group is already being read when its own entry comes up, so that entry is
             // dropped and x remains.
             a.entries = {&x, &a};
         },
         "(r)"},
        {"a member refers back to its group",
         [&] {
             a.entries = {&b, &y};
             b.entries = {&x, &a};
         },
         "((r)r)"},
        {"a cycle two levels deep, the middle group twice",
         [&] {
             // While the entries of c are read, a, b and c are all still open, so w is the one
             // entry left.
             a.entries = {&b};
             b.entries = {&c};
             c.entries = {&a, &b, &c, &w};
         },
         "(((r)))"},
        {"a member of one group listed in the next",
         [&] {
             // The part x is read under b first, so c keeps w alone.
             a.entries = {&b, &c};
             b.entries = {&x};
             c.entries = {&x, &w};
         },
         "((r)(r))"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        k.build();
        const QByteArray bytes = Stored({&a}, false);
        auto read = RoundTrip<CTxGroupParts>(bytes);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Tree(read.get()), k.tree);
        // The group read as the root must not gain a parent, even where a member listed it.
        EXPECT_EQ(read->GetParentGroup(), nullptr);
        // Cut anywhere: an error, and nothing freed twice or left looping.
        for (int cut = 0; cut < int(bytes.size()); ++cut)
            EXPECT_THROW(RoundTrip<CTxGroupParts>(bytes.left(cut)), CException) << cut;
    }
}

TEST(GroupParts, PageReadKeepsEachPartWithItsFirstOwner)
{
    RegisterModelClasses();
    CTxRectParts x(DRect{0, 0, 4, 4}), w(DRect{1, 1, 2, 2});
    ListedGroup g, h;
    struct Case {
        const char* what;
        std::vector<const CTxParts*> list;
        std::vector<const CTxParts*> gEntries, hEntries;
        std::string trees; // the page's parts, front-most first
    };
    // The page list counts as an owner as well, and its order decides. With x before g, the page
    // keeps x and g is left with w; with g first, x stays in g and the page entry is dropped.
    const std::vector<Case> cases = {
        {"a group member listed on the page", {&g, &x}, {&x, &w}, {}, "(rr)"},
        {"a part of the page listed in a group", {&x, &g}, {&x, &w}, {}, "r(r)"},
        {"a group listed in another group", {&g, &h}, {&w}, {&g, &x}, "(r)(r)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both groups are set in each case, so nothing is left over from the one before.
        g.entries = k.gEntries;
        h.entries = k.hEntries;
        const QByteArray bytes = Stored(k.list, true);
        CTxPage page;
        {
            // The archive takes a pointer to an array it may change, so it gets a copy and the
            // original stays for the cuts below.
            QByteArray copy = bytes;
            CArchive ar(&copy, CArchive::load);
            page.Serialize(ar);
        }
        // One set for all parts of the page, so that a part owned by two of its groups is noticed.
        std::set<CTxParts*> seen;
        std::string trees;
        for (CTxParts* part : page.GetPartsList()) {
            EXPECT_EQ(part->GetPage(), &page);
            trees += Tree(part, seen);
        }
        EXPECT_EQ(trees, k.trees);

        for (int cut = 0; cut < int(bytes.size()); ++cut) {
            CTxPage cutPage;
            QByteArray copy = bytes.left(cut);
            CArchive ar(&copy, CArchive::load);
            EXPECT_THROW(cutPage.Serialize(ar), CException) << cut;
            // The last four bytes are the DWORD written after the list. In a record of 100 bytes,
            // cuts up to 95 damage the list, while from 96 on the list is whole and the count is
            // not checked.
            if (cut < int(bytes.size()) - 4) { // an error in the part list keeps none of them
                EXPECT_EQ(cutPage.GetPartsCount(), 0) << cut;
            }
        }
    }
}
