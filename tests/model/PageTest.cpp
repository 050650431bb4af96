// The page of a card face: parts list, selection, hit tests and the stored form per version.
#include "PartsTestUtil.h"

#include "model/CTxEditSite.h"
#include "model/CTxPage.h"
#include "model/CTxPageDocument.h"
#include "model/ModelClasses.h"

#include "graphics/CRuntimeClass.h"

#include <gtest/gtest.h>

using namespace partstest;

namespace {

using TestDocument = TestDocumentT<CTxPageDocument>;

// A part that can say it is empty (empty parts are dropped when a page is read).
class CEmptyTestParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CEmptyTestParts)
public:
    // Makes the part empty whatever its box, so that a test can write one and see it dropped on
    // reading.
    int IsEmpty() override { return 1; }
};
QUORVI_IMPLEMENT_SERIAL(CEmptyTestParts, CTxRectParts, CTxParts::kSchema)

// A background stand-in: the rectangle record, and the schema its reading saw.
class CTestBackGround : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTestBackGround)
public:
    UINT seenSchema = 0;
    void Serialize(CArchive& ar) override
    {
        // The base class reads the record first. The schema is then noted on loading alone, so 0
        // means that this object was never read.
        CTxRectParts::Serialize(ar);
        if (ar.IsLoading())
            seenSchema = ar.GetObjectSchema();
    }
};
QUORVI_IMPLEMENT_SERIAL(CTestBackGround, CTxRectParts, CTxParts::kSchema)

class Page : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterModelClasses();
        // A part in the list is written with its class name and has to be found by it. The
        // background record carries no name, so the page is told its class separately.
        CRuntimeClass::Register(RUNTIME_CLASS(CEmptyTestParts));
        CTxPage::SetBackgroundClass(RUNTIME_CLASS(CTestBackGround));
    }
    // The setting is static and would otherwise last into the tests that follow.
    void TearDown() override { CTxPage::SetBackgroundClass(nullptr); }

    static CTxRectParts* Box(double l, double t, double r, double b)
    {
        // The caller owns the new part until a page takes it.
        return new CTxRectParts(DRect{l, t, r, b});
    }

    QByteArray Store(CTxPage& page)
    {
        QByteArray out;
        CArchive ar(&out, CArchive::store);
        page.Serialize(ar);
        // The buffer is complete once the archive is closed, so this comes before the return.
        ar.Close();
        return out;
    }
    void Load(CTxPage& page, const QByteArray& bytes, CArchiveDocument* document)
    {
        // The archive wants a buffer it may change, while callers compare their bytes afterwards.
        QByteArray copy = bytes;
        CArchive ar(&copy, CArchive::load);
        // The page takes its document, and with it the version that selects the background schema,
        // from the archive. It has to be set before reading.
        ar.m_pDocument = document;
        page.Serialize(ar);
        // The caller must append this mark. Reading one field too few or too many would shift it.
        DWORD sentinel = 0;
        ar >> sentinel;
        EXPECT_EQ(sentinel, 0xA5A55A5Au); // the page consumed exactly its bytes
    }
};

} // namespace

TEST_F(Page, AddAndRemoveKeepOneEntryWithThePageLink)
{
    CTxPage page;
    CTxRectParts* a = Box(0, 0, 10, 10);
    CTxRectParts* b = Box(0, 0, 10, 10);
    EXPECT_EQ(page.AddParts(a), 1);
    EXPECT_EQ(page.AddParts(b), 1);
    // A part already on the page is refused, as is null, and the count stays at two.
    EXPECT_EQ(page.AddParts(a), 0);
    EXPECT_EQ(page.AddParts(nullptr), 0);
    ASSERT_EQ(page.GetPartsCount(), 2);
    EXPECT_EQ(page.GetPartsList().front(), b); // the newest is in front
    EXPECT_EQ(a->GetPage(), &page);

    page.Select(a, 0);
    // Zero takes the part off without deleting it, and removal also drops it from the selection.
    // The second call finds nothing to remove, so the part is still there for the test to delete.
    EXPECT_EQ(page.RemoveParts(a, 0), 1);
    EXPECT_EQ(page.IsSelected(a), 0);
    EXPECT_EQ(page.RemoveParts(a, 1), 0);
    delete a;
    EXPECT_EQ(page.RemoveAll(), 1);
    EXPECT_EQ(page.RemoveAll(), 0);
    // A background alone is enough for RemoveAll to report that it removed something.
    page.SetBackGround(new CTestBackGround);
    EXPECT_EQ(page.HasBackGround(), 1);
    EXPECT_EQ(page.RemoveAll(), 1);
    EXPECT_EQ(page.HasBackGround(), 0);
}

TEST_F(Page, SelectionRules)
{
    CTxPage page;
    CTxRectParts* a = Box(0, 0, 10, 10);
    CTxRectParts* b = Box(20, 0, 30, 10);
    page.AddParts(a);
    page.AddParts(b);
    EXPECT_EQ(page.Select(a, 0), 1);
    EXPECT_EQ(page.Select(a, 0), 0); // already selected, no toggle
    EXPECT_EQ(page.Select(b, 0), 1);
    EXPECT_EQ(page.GetSelection().front(), b); // most recent at the head
    EXPECT_EQ(page.Select(a, 1), 1);           // toggled off
    EXPECT_EQ(page.IsSelected(a), 0);

    DRect bounds;
    page.Select(a, 0);
    // Both parts are selected again, so the bounds are the union of 0 to 10 and 20 to 30.
    page.GetSelectionBounds(bounds);
    EXPECT_EQ(bounds, (DRect{0, 0, 30, 10}));

    EXPECT_EQ(page.Deselect(a), 1);
    EXPECT_EQ(page.Deselect(a), 0);
    // Null stands for the whole selection. The other part is still selected, so the first call has
    // work to do and the second has none.
    EXPECT_EQ(page.Deselect(nullptr), 1);
    EXPECT_EQ(page.Deselect(nullptr), 0);
    page.GetSelectionBounds(bounds);
    EXPECT_EQ(bounds, DRect{});
}

TEST_F(Page, MarqueeReturnsEveryPartWhoseSelectionMayChange)
{
    CTxPage page;
    CTxRectParts* a = Box(0, 0, 10, 10);
    CTxRectParts* b = Box(20, 0, 30, 10);
    CTxRectParts* c = Box(100, 100, 110, 110);
    page.AddParts(a);
    page.AddParts(b);
    page.AddParts(c);
    // Selected beforehand and far outside the marquee, so the part must lose its selection and
    // still be reported as changed.
    page.Select(c, 0);

    const std::vector<CTxParts*> changed = page.SelectInRect(DRect{-5, -5, 40, 20}, 0, nullptr);
    EXPECT_EQ(changed, (std::vector<CTxParts*>{c, b, a})); // old selection, then front to back
    EXPECT_EQ(page.GetSelectedCount(), 2);
    EXPECT_TRUE(page.IsSelected(a) && page.IsSelected(b) && !page.IsSelected(c));

    // Contained: only parts wholly inside.
    page.SelectInRect(DRect{-5, -5, 25, 20}, 1, nullptr);
    // The marquee now ends at 25, which cuts through the part from 20 to 30, and the earlier
    // selection is replaced rather than extended.
    EXPECT_EQ(page.GetSelection(), (std::list<CTxParts*>{a}));
}

TEST_F(Page, HitTestsTakeTheFrontShownPart)
{
    TestDocument doc;
    CTxPage page(&doc);
    CTxEditSite site;
    CTxRectParts* back = Box(0, 0, 50, 50);
    CTxRectParts* front = Box(25, 25, 75, 75);
    page.AddParts(back);
    page.AddParts(front);
    // The point lies in both boxes, so the order of the list decides.
    EXPECT_EQ(page.HitTest(30, 30, &site), front);
    EXPECT_EQ(page.HitTest(10, 10, &site), back);
    EXPECT_EQ(page.HitTest(200, 200, &site), nullptr);

    // A hidden part lets the click through to what lies behind it, and where nothing does, as at
    // 70, 70, the test finds nothing.
    doc.hidden = {front};
    EXPECT_EQ(page.HitTest(30, 30, &site), back);
    EXPECT_EQ(page.HitTest(70, 70, &site), nullptr);
    // The marquee covers both boxes, but with a site given the hidden part is passed over.
    EXPECT_EQ(page.SelectInRect(DRect{0, 0, 100, 100}, 0, &site).size(), 1u);

    doc.hidden.clear();
    page.Select(back, 0);
    int handle = -1;
    // The point is the lower right corner of the selected part, handle 4, though the unselected
    // part in front covers it too.
    EXPECT_EQ(page.HitTestSelectedHandle(50, 50, handle, &site), back); // front is not selected
    EXPECT_EQ(handle, 4);
    // A corner of the front part, but just the middle of the selected one, where it has no handle.
    // A null site is accepted.
    EXPECT_EQ(page.HitTestSelectedHandle(25, 25, handle, nullptr), nullptr);
}

TEST_F(Page, BackgroundRecordFollowsTheDocumentVersion)
{
    const struct {
        int version;
        UINT schema; // 0: no background record
    } cases[] = {{0x300, 0},  {0x400, CArchive::kNoSchema},
                 {0x500, 2},  {0x1000, 3},
                 {0x1FFF, 3}, {0x2000, 4},
                 {0x3000, 5}, {0x4000, 5}}; // 0x400: newest form
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version);
        EXPECT_EQ(CTxPage::BackgroundSchemaForVersion(c.version), c.schema);

        Bytes b;
        b.Word(0); // no parts
        // The record is built by hand to match the schema: the flag, two corner points, then the
        // optional fields. Schema 3, for instance, has the mark but no block effect, so the mark
        // reads 3 and the blur stays 0.
        if (c.schema != 0) {
            b.Dword(1);
            b.Dword(2).Point(-455, -275).Point(455, 275).Int(0);
            if (c.schema >= 2)
                b.Int(3); // screen-only mark
            // The second number is the blur that is checked below.
            if (c.schema >= 4)
                b.Int(20).Int(4);
            if (c.schema >= 5)
                b.Word(1);
            b.Double(90.0).Word(0);
        }
        // Follows the fields directly, so reading with the wrong schema would miss it even where
        // the checked values happened to agree.
        b.Dword(0xA5A55A5Au);

        TestDocument doc;
        doc.version = c.version;
        CTxPage page;
        Load(page, b.Data(), &doc);
        EXPECT_EQ(page.GetDocument(), &doc);
        if (c.schema == 0) {
            EXPECT_EQ(page.GetBackGround(), nullptr);
            // Below 0x400 the stream holds no background flag at all, so there is nothing further
            // to compare.
            continue;
        }
        auto* bg = DynamicDowncast<CTestBackGround>(page.GetBackGround());
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->seenSchema, c.schema);
        EXPECT_EQ(bg->GetRect(), (DRect{-455, -275, 455, 275}));
        EXPECT_EQ(bg->GetScreenOnlyMark(), c.schema >= 2 ? 3 : 0);
        EXPECT_EQ(bg->GetBlockEffect().blur, c.schema >= 4 ? 4 : 0);
        EXPECT_EQ(bg->GetAngle(), 90.0);
    }
}

TEST_F(Page, RoundTripsByteForByte)
{
    CTxPage page;
    auto* a = Box(0, 0, 100, 50);
    a->SetAngle(12.5);
    auto* b = Box(-10, -20, 30, 40);
    // The effect and the angle sit on different parts, so that a reversed order would show after
    // loading.
    b->SetBlockEffect(BlockEffectStyle{30, 8, 15});
    page.AddParts(a);
    page.AddParts(b);
    auto* bg = new CTestBackGround;
    bg->SetRect(DRect{-455, -275, 455, 275});
    page.SetBackGround(bg);

    QByteArray bytes = Store(page);
    CTxPage back;
    Load(back, bytes + Bytes().Dword(0xA5A55A5Au).Data(), nullptr);
    ASSERT_EQ(back.GetPartsCount(), 2);
    EXPECT_EQ(back.GetPartsList().front()->GetBlockEffect().blur, 8); // front stays in front
    EXPECT_EQ(back.GetPartsList().back()->GetAngle(), 12.5);
    EXPECT_EQ(back.GetPartsList().front()->GetPage(), &back);
    ASSERT_NE(back.GetBackGround(), nullptr);
    // Storing the loaded page again catches any field that was read but not kept, beyond the few
    // checked above.
    EXPECT_EQ(Store(back), bytes);

    CTxPage bare;
    // An empty page is a count of zero and a zero for the missing background.
    EXPECT_EQ(Store(bare), Bytes().Word(0).Dword(0).Data());
}

TEST_F(Page, ReadingDropsEmptyNullAndRepeatedParts)
{
    CTxRectParts kept(DRect{0, 0, 10, 10});
    CEmptyTestParts empty;
    QByteArray list;
    {
        CArchive ar(&list, CArchive::store);
        // Must equal the number of WriteObject calls that follow, or the reader would take the
        // next fields for parts.
        ar.WriteCount(5);
        ar.WriteObject(&kept);
        ar.WriteObject(nullptr);
        ar.WriteObject(&empty);
        ar.WriteObject(&kept); // a back reference: the same part again
        ar.WriteObject(&empty);
        // No background, then the mark that Load expects.
        ar << DWORD(0) << DWORD(0xA5A55A5Au);
        ar.Close();
    }
    CTxPage page;
    Load(page, list, nullptr);
    // One of five entries is left: the null, the two empty ones and the repeat of the first are
    // dropped, which also keeps a part from being listed twice.
    ASSERT_EQ(page.GetPartsCount(), 1);
    EXPECT_EQ(page.GetPartsList().front()->GetPointsBox(), (DRect{0, 0, 10, 10}));
}

TEST_F(Page, UnknownBackgroundClassIsAnArchiveError)
{
    // A class that is no kind of part, so the page cannot make a background from it. TearDown
    // resets the setting.
    CTxPage::SetBackgroundClass(RUNTIME_CLASS(CObject));
    CTxPage page;
    const QByteArray bytes = Bytes().Word(0).Dword(1).Data();
    QByteArray copy = bytes;
    CArchive ar(&copy, CArchive::load);
    EXPECT_THROW(page.Serialize(ar), CArchiveException);
    // The failed read must not leave a half-made background behind.
    EXPECT_EQ(page.GetBackGround(), nullptr);
}
