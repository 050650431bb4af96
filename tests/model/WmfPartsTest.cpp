// The metafile part: loading, playing a turned part upright into its shrunk box, turning about a
// given centre (as a group turns its members), sizing, copies and the stored form.

#include "PartsTestUtil.h"
#include "platform/MetafileBuilder.h"

#include "model/CTxGroupParts.h"
#include "model/CTxWmfParts.h"
#include "model/ModelClasses.h"
#include "model/PartAttributes.h"

#include "graphics/CWMF.h"
#include "platform/CDC.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace mftest;

namespace {

// A red rectangle over the whole window of a placeable metafile of the given box.
std::vector<BYTE> RedWmf(int right, int bottom, int unitsPerInch)
{
    Wmf w(1);
    w.Rec(0x020C, {1000, 1000})
        .Rec(0x02FC, {0, 0x00FF, 0x0000, 0})
        .Rec(0x012D, {0})
        .Rec(0x041B, {1000, 1000, 0, 0});
    // The drawing is the same for every caller. Only the box and the units per inch vary, so the
    // size tests depend on these alone.
    return Wmf::Placeable(w.Build(), 0, 0, right, bottom, unitsPerInch);
}

void ExpectNear(const DRect& got, const DRect& want)
{
    // Turned boxes come from sines and cosines, so exact equality would be too strict.
    EXPECT_NEAR(got.left, want.left, 1e-6);
    EXPECT_NEAR(got.top, want.top, 1e-6);
    EXPECT_NEAR(got.right, want.right, 1e-6);
    EXPECT_NEAR(got.bottom, want.bottom, 1e-6);
}

class WmfPartsTest : public ::testing::Test {
protected:
    // Loading a stored part needs the model classes registered, so this is done before each test.
    void SetUp() override { RegisterModelClasses(); }
    QString Write(const QString& name, const std::vector<BYTE>& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    // The box is set after loading, so the part ends with the box asked for whatever loading does
    // to it. The default picture is 2540 / 254 = 10 inches a side. Each call writes p.wmf anew.
    std::unique_ptr<CTxWmfParts> Part(const DRect& box, int right = 2540, int bottom = 2540,
                                      int upi = 254)
    {
        auto part = std::make_unique<CTxWmfParts>();
        // A check that goes on after failing is used because the fatal kind cannot stand in a
        // function that returns a value.
        EXPECT_EQ(part->LoadFile(Write(QStringLiteral("p.wmf"), RedWmf(right, bottom, upi))), 1);
        part->SetRect(box);
        return part;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(WmfPartsTest, LoadingAndWhatIsOffered)
{
    CTxWmfParts part;
    EXPECT_EQ(part.IsEmpty(), 1);
    EXPECT_EQ(part.LoadFile(Write(QStringLiteral("bad.wmf"), {1, 2, 3})), 0);
    EXPECT_EQ(part.LoadFile(m_dir.filePath(QStringLiteral("missing.wmf"))), 0);
    auto good = Part(DRect{0, 0, 100, 100});
    EXPECT_EQ(good->IsEmpty(), 0);
    EXPECT_EQ(good->CanFlip(), 0);
    EXPECT_EQ(good->CanRestoreAspectRatio(), 0);
    FaceNameList faces;
    EXPECT_EQ(good->GetAttribute(kAttrFaces, &faces, 0), 1);
    EXPECT_TRUE(faces.empty());
    // The attribute is refused, so the null target is not filled.
    EXPECT_EQ(good->GetAttribute(kAttrPaintStyle, nullptr, 0), 0);
}

TEST_F(WmfPartsTest, TurnedPartPlaysUprightIntoASmallerBox)
{
    auto part = Part(DRect{0, 0, 100, 100});
    part->SetAngle(45);
    const DRect r = part->GetPlayRect();
    EXPECT_NEAR(r.Width(), r.Height(), 1e-9);
    // A square of side s turned by 45 degrees is s * (cos 45 + sin 45) wide. Fitting that into 100
    // gives s = 70.7, a box from about 14.6 to 85.4 round the same centre.
    EXPECT_NEAR(r.Width(), 100 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(r.Center().x, 50, 1e-9);
    EXPECT_NEAR(r.Center().y, 50, 1e-9);

    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    part->Draw(&dc, nullptr);
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255)); // outside the shrunk box
    EXPECT_EQ(image.pixel(20, 50), qRgb(255, 0, 0));
}

TEST_F(WmfPartsTest, TurnsAboutTheCentreItIsGiven)
{
    // Alone: about its own centre, or about a point outside it.
    auto part = Part(DRect{0, 0, 100, 50});
    part->Rotate(30, nullptr);
    EXPECT_DOUBLE_EQ(part->GetAngle(), 30);
    // The rectangle describes the part before turning, so a turn about its own centre changes only
    // the angle.
    ExpectNear(part->GetRect(), DRect{0, 0, 100, 50});
    const DPoint pivot{250, 25};
    part->Rotate(180, &pivot);
    EXPECT_DOUBLE_EQ(part->GetAngle(), 210);
    // The centre (50, 25) lies 200 left of the pivot and goes to (450, 25), 200 to its right. The
    // size stays 100 x 50, and the angles add up to 210.
    ExpectNear(part->GetRect(), DRect{400, 0, 500, 50});

    // In a group, beside a plain rectangle: both go round the group's centre together.
    auto* wmf = Part(DRect{0, 0, 100, 100}).release();
    auto* rect = new CTxRectParts(DRect{300, 0, 400, 100});
    CTxGroupParts group;
    group.AddMember(wmf);
    group.AddMember(rect);
    group.Rotate(90, nullptr); // about (200, 50)
    EXPECT_DOUBLE_EQ(wmf->GetAngle(), 90);
    EXPECT_DOUBLE_EQ(rect->GetAngle(), 90);
    // The centre (50, 50) is 150 left of the group's centre and goes to (200, 200). The
    // rectangle's centre, 150 to the right, goes to (200, -100).
    ExpectNear(wmf->GetRect(), DRect{150, 150, 250, 250});
    ExpectNear(rect->GetRect(), DRect{150, -150, 250, -50});

    // A lock holds even when a centre is given.
    wmf->SetLock(1);
    wmf->Rotate(10, &pivot);
    EXPECT_DOUBLE_EQ(wmf->GetAngle(), 90);
}

TEST_F(WmfPartsTest, NaturalSizeAndAspect)
{
    // Natural size is counted at 254 units an inch: 1000 / 2540 inch gives 100 units and 500 gives
    // 50. The limit shrinks both sides alike, so 2540 x 2540 within 1000 x 500 becomes 500 x 500.
    // A side of 20 would give 2 and is raised to 10.
    const struct {
        int right, bottom, upi;
        bool limited;
        DRect want;
    } cases[] = {
        {2540, 2540, 254, true, {10, 10, 510, 510}}, // ten inches into at most 1000 x 500
        {2540, 2540, 254, false, {10, 10, 2550, 2550}},
        {1000, 500, 2540, false, {10, 10, 110, 60}}, // hundredths of a millimetre
        {20, 20, 2540, false, {10, 10, 20, 20}},     // at least 10 units a side
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << "x" << c.bottom << " at " << c.upi);
        auto part = Part(DRect{10, 10, 11, 11}, c.right, c.bottom, c.upi);
        const DPoint limit{1000, 500};
        // The top left corner stays at (10, 10), and the old size of 1 x 1 plays no part.
        part->SetNaturalSize(c.limited ? &limit : nullptr, nullptr);
        ExpectNear(part->GetRect(), c.want);
    }
    // Aspect 2:1 (width:height): a square box keeps its width.
    auto part = Part(DRect{0, 0, 100, 100}, 1000, 500, 1000);
    part->RestoreAspectRatio();
    ExpectNear(part->GetRect(), DRect{0, 0, 100, 50});
    part->SetRect(DRect{0, 0, 100, 20});
    part->RestoreAspectRatio();
    // A height of 20 allows a width of only 40, so here the width gives way. In both cases the new
    // box fits inside the old one.
    ExpectNear(part->GetRect(), DRect{0, 0, 40, 20});
}

TEST_F(WmfPartsTest, CopiesAndStoredForm)
{
    auto part = Part(DRect{5, 6, 105, 56}, 1000, 500, 1000);
    part->SetAngle(15);
    std::unique_ptr<CTxParts> copy(part->Clone(1));
    auto* c = static_cast<CTxWmfParts*>(copy.get());
    ASSERT_NE(c->GetMetafile(), nullptr);
    // The copy must have a metafile of its own, equal in size but not the same object.
    EXPECT_NE(c->GetMetafile(), part->GetMetafile());
    EXPECT_EQ(c->GetMetafile()->GetSize(), part->GetMetafile()->GetSize());
    EXPECT_DOUBLE_EQ(c->GetAngle(), 15);

    const QByteArray bytes = partstest::StoreObject(part.get());
    auto loaded = partstest::LoadObject(bytes);
    auto* back = dynamic_cast<CTxWmfParts*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRect(), part->GetRect());
    EXPECT_EQ(back->GetMetafile()->GetWidth(), 1000);
    // Storing the loaded part again must give the same bytes, which also covers stored values not
    // compared one by one, such as the angle.
    EXPECT_EQ(partstest::StoreObject(back), bytes);
}
