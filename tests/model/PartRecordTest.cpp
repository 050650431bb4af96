// Stored record of parts in every schema, copies and clones.
#include "PartsTestUtil.h"

#include "model/CTxPage.h"
#include "model/ModelClasses.h"

#include "graphics/CRuntimeClass.h"

#include <gtest/gtest.h>
#include <limits>

using namespace partstest;

namespace {

// A rectangle part that reads the schema again after its bases, as every derived part does.
class CSchemaProbeParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CSchemaProbeParts)
public:
    UINT seenSchema = 0;
    void Serialize(CArchive& ar) override
    {
        CTxRectParts::Serialize(ar);
        if (ar.IsLoading())
            seenSchema = ar.GetObjectSchema();
    }
};
QUORVI_IMPLEMENT_SERIAL(CSchemaProbeParts, CTxRectParts, CTxParts::kSchema)

class PartRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterModelClasses();
        CRuntimeClass::Register(RUNTIME_CLASS(CSchemaProbeParts));
    }
};

constexpr DWORD kSentinel = 0xA5A55A5Au;

struct SchemaCase {
    WORD schema;
    bool screenMark;
    int fileFields; // 0: none, 2: transparency and blur, 3: with option bits
    int blur;
    WORD storedOptions;
    BlockEffectStyle expected;
};

} // namespace

TEST_F(PartRecord, ReadsEverySchema)
{
    const SchemaCase cases[] = {
        {1, false, 0, 0, 0, {0, 0, 0}}, {2, true, 0, 0, 0, {0, 0, 0}},
        {3, true, 0, 0, 0, {0, 0, 0}},  {4, true, 2, 3, 0, {40, 3, 15}},
        {4, true, 2, 0, 0, {40, 0, 0}}, {5, true, 3, 8, 5, {40, 8, 5}},
    };
    for (const SchemaCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "schema " << c.schema << " blur " << c.blur);
        Bytes b;
        b.NewObject("CSchemaProbeParts", c.schema).Dword(2).Point(1, 2).Point(30, 40).Int(1);
        if (c.screenMark)
            b.Int(7);
        if (c.fileFields >= 2)
            b.Int(40).Int(c.blur);
        if (c.fileFields == 3)
            b.Word(c.storedOptions);
        b.Double(30.0).Word(2).Dword(kSentinel);

        QByteArray data = b.Data();
        CArchive ar(&data, CArchive::load);
        std::unique_ptr<CObject> obj(ar.ReadObject());
        DWORD sentinel = 0;
        ar >> sentinel;
        EXPECT_EQ(sentinel, kSentinel); // every byte of the record consumed, none more

        auto* p = DynamicDowncast<CSchemaProbeParts>(obj.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->seenSchema, c.schema); // the base put the schema back
        ASSERT_EQ(p->GetPointCount(), 2);
        EXPECT_EQ(p->GetPoints()[1], (DPoint{30, 40}));
        EXPECT_EQ(p->IsLocked(), 1);
        EXPECT_EQ(p->GetScreenOnlyMark(), c.screenMark ? 7 : 0);
        EXPECT_EQ(p->GetBlockEffect(), c.expected);
        EXPECT_EQ(p->GetAngle(), 30.0);
        EXPECT_EQ(p->GetFlags(), 2);
    }
}

TEST_F(PartRecord, WritesTheNewestFormAndRoundTripsByteForByte)
{
    CTxRectParts part(DRect{-10.5, 20.25, 300, 400});
    part.SetAngle(33.5);
    part.Flip(nullptr, 1);
    part.SetLock(1);
    part.SetScreenOnlyMark(9);
    part.SetBlockEffect(BlockEffectStyle{25, 12, 15});

    const QByteArray first = StoreObject(&part);
    // Class record (2 + 2 + 2 + 12), base record 22 + 16 x 2, angle 8, flags 2.
    EXPECT_EQ(first.size(), 18 + 54 + 10);
    std::unique_ptr<CObject> back = LoadObject(first);
    auto* read = DynamicDowncast<CTxRectParts>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetBlockEffect(), (BlockEffectStyle{25, 12, 15}));
    EXPECT_EQ(read->GetScreenOnlyMark(), 9);
    EXPECT_EQ(StoreObject(read), first);
}

TEST_F(PartRecord, PartWithoutPointsReadsBackWithoutArray)
{
    CTxParts part;
    const QByteArray bytes = StoreObject(&part);
    EXPECT_EQ(bytes.size(), 2 + 2 + 2 + 8 + 22);
    std::unique_ptr<CObject> back = LoadObject(bytes);
    auto* read = DynamicDowncast<CTxParts>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPointCount(), 0);
    EXPECT_EQ(read->GetPoints(), nullptr);
}

TEST_F(PartRecord, AngleIsNotNormalisedOnRead)
{
    Bytes b;
    b.NewObject("CTxRectParts", 5).Dword(2).Point(0, 0).Point(100, 50).Int(0).Int(0);
    b.Int(0).Int(0).Word(0).Double(450.0).Word(0);
    std::unique_ptr<CObject> obj = LoadObject(b.Data());
    auto* p = DynamicDowncast<CTxRectParts>(obj.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAngle(), 450.0);

    CTxRectParts at90(DRect{0, 0, 100, 50});
    at90.SetAngle(90);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(p->GetDisplayPoints()[i].x, at90.GetDisplayPoints()[i].x, 1e-9);
        EXPECT_NEAR(p->GetDisplayPoints()[i].y, at90.GetDisplayPoints()[i].y, 1e-9);
    }
}

TEST_F(PartRecord, DamagedRecordsEndInArchiveErrors)
{
    // A point count far beyond the data, and a record cut inside the block effect.
    Bytes huge;
    huge.NewObject("CTxParts", 5).Dword(0xFFFFFFFFu).Point(1, 1);
    EXPECT_THROW(LoadObject(huge.Data()), CArchiveException);

    CTxParts part;
    part.AddPoint(1, 2);
    QByteArray cut = StoreObject(&part);
    cut.chop(3);
    EXPECT_THROW(LoadObject(cut), CArchiveException);
}

TEST_F(PartRecord, CopiesLeaveTheGroupAndKeepThePage)
{
    CTxPage page;
    CTxRectParts group;
    CTxRectParts member(DRect{0, 0, 10, 10});
    member.SetParentGroup(&group);
    member.SetPage(&page);
    member.SetAngle(15);
    member.GetRenderCache().AddKey(std::make_unique<CTxCacheKey>());

    std::unique_ptr<CTxParts> copy(member.Clone(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(CTxRectParts));
    EXPECT_EQ(copy->GetParentGroup(), nullptr);
    EXPECT_EQ(copy->GetPage(), &page);
    EXPECT_TRUE(copy->GetRenderCache().IsEmpty());
    EXPECT_EQ(copy->GetAngle(), 15.0);
    EXPECT_EQ(copy->GetDisplayPoints()[0], member.GetDisplayPoints()[0]);

    // A member's page is its outermost group's.
    CTxRectParts outer;
    outer.SetPage(&page);
    group.SetParentGroup(&outer);
    member.SetPage(nullptr);
    EXPECT_EQ(member.GetOutermostGroup(), &outer);
    EXPECT_EQ(member.GetPage(), &page);
}

// A point or angle that no card has (one changed byte of a stored double) is a damaged record:
// everything the part draws and prints is computed from them.
TEST_F(PartRecord, NumbersBeyondAnyCardAreDamage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, angle;
        bool loads;
    };
    const Case cases[] = {
        {100, 0, true},
        {-1e6, 30, true},
        {1e300, 0, false},
        {-3e9, 0, false},
        {nan, 0, false},
        {100, nan, false},
        {100, std::numeric_limits<double>::infinity(), false},
        {100, -1e6, true},
        {100, -7.1e194, false}, // an angle no turn makes, converted to int when drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Bytes b;
        b.NewObject("CTxRectParts", 5).Dword(2).Point(0, 0).Point(c.x, 50).Int(0).Int(0);
        b.Int(0).Int(0).Word(0).Double(c.angle).Word(0);
        if (c.loads)
            EXPECT_NO_THROW(LoadObject(b.Data()));
        else
            EXPECT_THROW(LoadObject(b.Data()), CArchiveException);
    }
}
