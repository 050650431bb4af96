// Shared part records and attribute transfer helpers.
#include "PartsTestUtil.h"

#include "model/FigureShape.h"
#include "model/PartAttributes.h"

#include <gtest/gtest.h>

using namespace partstest;

namespace {

// A part reporting faces as a frame does: id 1 its face, id 7 its second face.
class FaceParts : public CTxRectParts {
public:
    FaceParts(std::string face, std::string second) : m_face(std::move(face)), m_second(second) { }
    int GetAttribute(int id, void* out, std::intptr_t) override
    {
        // The cast comes ahead of the id test but is harmless for other ids: the list is
        // dereferenced only for the two face ids, and any other id returns 0 with out untouched.
        auto* list = static_cast<FaceNameList*>(out);
        if (id == kAttrFaces)
            list->push_back(m_face);
        else if (id == kAttrSecondFace)
            list->push_back(m_second);
        else
            return 0;
        return 1;
    }

private:
    std::string m_face, m_second;
};

} // namespace

TEST(PartAttributes, FacesAreCollectedOnce)
{
    FaceParts a("IPAMincho", "IPAGothic");
    FaceParts b("IPAGothic", "IPAMincho");
    FaceNameList faces;
    // Part b reports the same two names in swapped order. Its call still returns 1, while the list
    // neither grows nor changes its first-seen order.
    EXPECT_EQ(CollectPartFaces(a, faces, 0), 1);
    EXPECT_EQ(CollectPartFaces(b, faces, 0), 1);
    EXPECT_EQ(faces, (FaceNameList{"IPAMincho", "IPAGothic"}));

    CTxRectParts plain; // knows no attribute
    EXPECT_EQ(CollectPartFaces(plain, faces, 0), 0);
    EXPECT_EQ(faces.size(), 2u);
    BlockEffectStyle effect;
    EXPECT_EQ(plain.GetAttribute(kAttrBlockEffect, &effect, 0), 0);
    EXPECT_EQ(plain.SetAttribute(kAttrBlockEffect, &effect, 0), 0);

    // Both entries name face "A" and differ in the number beside it. The lookup by name alone
    // gives the earlier entry, so "B" and not "C".
    const FaceReplacementList replace = {{"A", 0, "B", 3}, {"A", 1, "C", 4}};
    ASSERT_NE(FindFaceReplacement(replace, "A"), nullptr);
    EXPECT_EQ(*FindFaceReplacement(replace, "A"), "B");
    EXPECT_EQ(FindFaceReplacement(replace, "a"), nullptr); // exact match only
}

TEST(PartAttributes, RemapTakesTheFirstMatchingPair)
{
    // Both pairs start from red; taking the later one would give 7. A colour without a pair, or an
    // empty list, returns the input unchanged.
    const ColorRemapList list = {{RGB(255, 0, 0), RGB(0, 0, 255)}, {RGB(255, 0, 0), 7}};
    EXPECT_EQ(RemapColor(list, RGB(255, 0, 0)), RGB(0, 0, 255));
    EXPECT_EQ(RemapColor(list, RGB(0, 255, 0)), RGB(0, 255, 0));
    EXPECT_EQ(RemapColor({}, 5u), 5u);
}

TEST(PartAttributes, FigureShapeStoresItsSixtyFourBytes)
{
    FigureShape s;
    s.cornerX = 12.5;
    s.cornerY = 25;
    s.fan1 = {-1000, 500};
    s.fan2 = {1000, -250.5};
    s.vertexCount = 5;
    s.star = 1;
    s.innerRadius = 38.0;

    QByteArray bytes;
    {
        // The storing archive is closed and destroyed in its own scope before the size and
        // contents of bytes are examined.
        CArchive ar(&bytes, CArchive::store);
        WriteFigureShape(ar, s);
        ar.Close();
    }
    ASSERT_EQ(bytes.size(), 64);
    // The stored form is the record's memory image.
    EXPECT_EQ(std::memcmp(bytes.constData(), &s, 64), 0);
    FigureShape back;
    CArchive in(&bytes, CArchive::load);
    ReadFigureShape(in, back);
    EXPECT_EQ(back, s);
}
