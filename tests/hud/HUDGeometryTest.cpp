// Positions, sizes and rectangles: containment with both edges included,
// the overlap test, and the arithmetic.
#include "HUDGeometry.h"

#include <gtest/gtest.h>

#include "HudTestBed.h"

namespace {

// The far edges belong to the rectangle: {10, 20, 100, 50} reaches x = 10 + 100 = 110 and y = 20 +
// 50 = 70, so 110 is inside and 111 is not. An empty rectangle still contains its own corner. Both
// overloads must give the same answer for each case.
TEST(HUDGeometry, PointContainment)
{
    struct Case {
        HUD_RECT rect;
        int32_t x, y;
        bool inside;
    };
    // In the last case 2147483600 + 100 does not fit an int32_t, yet x = 2147483647 must count as
    // inside, so the far edge cannot be formed by a plain 32-bit sum.
    const Case cases[] = {
        {{10, 20, 100, 50}, 110, 70, true},   {{10, 20, 100, 50}, 10, 20, true},
        {{10, 20, 100, 50}, 111, 70, false},  {{10, 20, 100, 50}, 10, 19, false},
        {{5, 5, 0, 0}, 5, 5, true},           {{5, 5, 0, 0}, 6, 5, false},
        {{5, 5, 0, 0}, 5, 4, false},          {{2147483600, 0, 100, 1}, 2147483647, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(c.rect.Contains(HUD_POSITION(c.x, c.y)), c.inside);
    }
}

// Contains on a rectangle answers whether the two touch, not whether one encloses the other: {-5,
// -5, 30, 30} is larger than a and still gives true. A negative width is added as it stands, so 15
// - 6 = 9 touches the edge at 10 while 15 - 3 = 12 does not.
TEST(HUDGeometry, Overlap)
{
    struct Case {
        HUD_RECT a, b;
        bool overlap;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 10, 5, 5}, true},  // a shared corner
        {{0, 0, 10, 10}, {11, 0, 5, 5}, false},
        {{0, 0, 10, 10}, {15, 0, -6, 5}, true},  // reaches back to 9
        {{0, 0, 10, 10}, {15, 0, -3, 5}, false}, // reaches back to 12
        {{0, 0, 10, 10}, {-5, -5, 30, 30}, true},
        {{0, 0, 10, 10}, {2, 11, 3, 3}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Contains(c.b), c.overlap) << c.b.x << "," << c.b.y << "," << c.b.width << "," << c.b.height;
}

TEST(HUDGeometry, Arithmetic)
{
    HUD_POSITION a(3, 4), b(10, 20);
    EXPECT_TRUE(PosEqual(PosAdd(a, b), HUD_POSITION(13, 24)));
    // The expected -7, -16 also shows that PosAdd left a at (3, 4); only the Assign forms change
    // their first argument.
    EXPECT_TRUE(PosEqual(PosSub(a, b), HUD_POSITION(-7, -16)));
    PosAddAssign(a, b);
    EXPECT_TRUE(PosEqual(a, HUD_POSITION(13, 24)));
    PosSubAssign(a, HUD_POSITION(3, 4));
    EXPECT_TRUE(PosNotEqual(a, HUD_POSITION(10, 21)));
    HUD_RECT rect(1, 2, 30, 40);
    // Moving a rectangle shifts its corner and leaves the size at 30 by 40.
    PosAddAssign(rect, HUD_POSITION(5, 5));
    EXPECT_TRUE(RectEqual(rect, HUD_RECT(HUD_POSITION(6, 7), HUD_SIZE(30, 40))));
    PosSubAssign(rect, HUD_POSITION(6, 7));
    EXPECT_TRUE(PosEqual(rect.GetPos(), HUD_POSITION()));
    EXPECT_FALSE(RectEqual(rect, HUD_RECT(0, 0, 30, 41)));

    HUD_SIZE s(5, 6);
    EXPECT_TRUE(SizeEqual(SizeAdd(s, HUD_SIZE(1, 1)), HUD_SIZE(6, 7)));
    EXPECT_TRUE(SizeEqual(SizeSub(s, HUD_SIZE(6, 1)), HUD_SIZE(-1, 5)));
    SizeAddAssign(s, HUD_SIZE(1, 2));
    SizeSubAssign(s, HUD_SIZE(0, 1));
    EXPECT_TRUE(SizeEqual(s, HUD_SIZE(6, 7)));
    EXPECT_TRUE(SizeNotEqual(s, HUD_SIZE(7, 6)));

    HUD_RECT init;
    init.Init(HUD_POSITION(1, 2), HUD_SIZE(3, 4));
    EXPECT_TRUE(RectEqual(init, HUD_RECT(1, 2, 3, 4)));

    CHudTestBed bed;
    EXPECT_TRUE(SizeEqual(ScaleRectSize(HUD_RECT(-9, -9, 0, 25)), HUD_SIZE(0, 25)));
    // The width -3 becomes -2 while 2 stays 2, which is what adding a half and cutting toward zero
    // gives.
    EXPECT_TRUE(SizeEqual(ScaleRectSize(HUD_RECT(0, 0, -3, 2)), HUD_SIZE(-2, 2)));
}

} // namespace
