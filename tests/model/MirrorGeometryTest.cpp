// Geometry of mirrored and turned parts: the angle the content shows at, the bounding polygon,
// rotation, flipping and the mapping of a dragged handle.
#include "model/MirrorGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(MirrorGeometry, CorrectedAngleAndBoundingPolygon)
{
    // Bit 1 shows 180 minus the angle, bit 2 shows 360 minus it and both bits add 180: 30 becomes
    // 150, 330 and 210.
    const struct {
        double angle;
        int flags;
        double shown;
    } cases[] = {{30, 0, 30}, {30, 1, 150}, {30, 2, 330}, {30, 3, 210}, {0, 1, 180}, {0, 3, 180}};
    const DRect box{0, 0, 200, 100};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.flags);
        EXPECT_NEAR(mirror::MirrorCorrectedAngle(c.angle, c.flags), c.shown, 1e-9);
        DPoint got[4], expected[4];
        mirror::BoundingPolygon(box, c.angle, c.flags, 5.0, got);
        // The expected polygon is built separately: the box grown by the margin of 5 on each side,
        // then turned by the shown angle in radians about the box centre (100, 50).
        RectToPolygon(-5, -5, 205, 105, expected);
        RotatePoints(c.shown * M_PI / 180.0, 100, 50, expected, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-9);
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-9);
        }
    }
    // Unturned, no margin: the corners of the box as they are.
    DPoint corners[4];
    mirror::BoundingPolygon(box, 0, 0, 0, corners);
    EXPECT_EQ(corners[0].x, 0.0);
    EXPECT_EQ(corners[1].x, 200.0);
    EXPECT_EQ(corners[2].y, 100.0);
    EXPECT_EQ(corners[3].x, 0.0);
}

TEST(MirrorGeometry, RotationAndFlipping)
{
    // A single mirror bit reverses the direction of turning, two cancel out. With bit 1, 30 turned
    // by -40 gives 70. Results wrap into one full turn: 350 + 20 gives 10 and 0 - 90 gives 270.
    const struct {
        double angle;
        int flags;
        double degrees, after;
    } turns[] = {{0, 0, 90, 90},   {0, 1, 90, 270},  {0, 2, 90, 270},
                 {10, 3, 90, 100}, {350, 0, 20, 10}, {30, 1, -40, 70}};
    for (const auto& t : turns)
        EXPECT_NEAR(mirror::RotatedAngle(t.angle, t.flags, t.degrees), t.after, 1e-9)
            << t.angle << " " << t.flags << " " << t.degrees;

    int flags = 1;
    double angle = 180.0;
    mirror::ToggleMirror(flags, angle, 2); // both bits at 180: a half turn, nothing mirrored
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(angle, 0.0);
    // Only at 180 degrees do both bits fold into nothing. At 90 they are kept and the angle stays.
    flags = 1;
    angle = 90.0;
    mirror::ToggleMirror(flags, angle, 2);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(angle, 90.0);
}

TEST(MirrorGeometry, HandleMapping)
{
    // With one bit set, the rows fit 6 minus the handle, modulo 8: 0 goes to 6, 2 to 4, 6 to 0,
    // and 7 to -1, which is 7 again.
    const struct {
        int handle, flags, mapped;
    } handles[] = {{0, 1, 6}, {7, 1, 7}, {2, 2, 4}, {6, 2, 0}, {3, 0, 3}, {3, 3, 3}};
    for (const auto& h : handles) {
        double dx = 0, dy = 0;
        EXPECT_EQ(mirror::MapHandleForMirror(h.handle, dx, dy, 0.0, h.flags), h.mapped)
            << h.handle << " " << h.flags;
    }
    // The delta in the box's own frame.
    const struct {
        double angle;
        int flags;
        double dx, dy, ex, ey;
    } deltas[] = {
        {0, 0, 3, 4, 3, 4},  {90, 0, 3, 4, -4, 3}, {0, 1, 3, 4, -3, 4},
        {0, 2, 3, 4, 3, -4}, {0, 3, 3, 4, -3, -4}, {90, 1, 3, 4, -4, -3},
    };
    for (const auto& d : deltas) {
        SCOPED_TRACE(testing::Message() << d.angle << " " << d.flags);
        // The mapping changes dx and dy in place, so each row works on copies.
        double dx = d.dx, dy = d.dy;
        mirror::MapHandleForMirror(0, dx, dy, d.angle, d.flags);
        EXPECT_NEAR(dx, d.ex, 1e-9);
        EXPECT_NEAR(dy, d.ey, 1e-9);
    }
}

TEST(MirrorGeometry, ContentTransformMirrorsAboutTheCentre)
{
    const DRect box{0, 0, 200, 100};
    const mirror::ContentTransform plain = mirror::MakeContentTransform(box, 0, 0);
    EXPECT_EQ(plain.Map(10, 20).x, 10.0);
    // Bit 1 mirrors x within the width, 200 - 10 = 190, and leaves y alone. Bit 2 mirrors y within
    // the height, 100 - 20 = 80.
    const mirror::ContentTransform left = mirror::MakeContentTransform(box, 0, 1);
    EXPECT_EQ(left.Map(10, 20).x, 190.0);
    EXPECT_EQ(left.Map(10, 20).y, 20.0);
    const mirror::ContentTransform down = mirror::MakeContentTransform(box, 0, 2);
    EXPECT_EQ(down.Map(10, 20).y, 80.0);
}
