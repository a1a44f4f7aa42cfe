// The keys' places and the hit-test under their stacking order, in twips and in pixels.
#include "ui/key_geometry.h"

#include <gtest/gtest.h>

#include <array>

namespace vornic::ui {
namespace {

TEST(KeyGeometry, FirstOctaveLiesAtItsTwips) {
    constexpr std::array<int, 12> kLefts = {120,  300,  360,  540,  600,  840,
                                            1020, 1080, 1260, 1320, 1500, 1560};
    for (int key = 0; key < 12; ++key) {
        SCOPED_TRACE(key);
        const TwipRect r = KeyRect(key);
        EXPECT_EQ(r.left, kLefts[key]);
        EXPECT_EQ(r.top, 1380);
        EXPECT_EQ(r.width, IsBlackKey(key) ? 135 : 255);
        EXPECT_EQ(r.height, IsBlackKey(key) ? 615 : 1035);
        // Every further octave lies seven white keys (1680 twips) further right.
        for (int octave = 1; 12 * octave + key < kKeyCount; ++octave) {
            EXPECT_EQ(KeyRect(12 * octave + key).left, kLefts[key] + 1680 * octave);
        }
    }
}

TEST(KeyGeometry, ThirtyEightWhiteAndTwentySevenBlackKeysCoverTheBounds) {
    int white = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        if (!IsBlackKey(key)) {
            EXPECT_EQ(WhiteOrdinal(key), white) << key;
            ++white;
        }
    }
    EXPECT_EQ(white, 38);
    EXPECT_EQ(KeyRect(0).left, 120);
    EXPECT_EQ(KeyRect(64).Right(), 9255);
    EXPECT_EQ(KeyRect(64).Bottom(), 2415);
    EXPECT_EQ(KeyRect(63).Bottom(), 1995);
    EXPECT_FALSE(IsBlackKey(-1));
    EXPECT_FALSE(IsBlackKey(65));
    EXPECT_EQ(KeyRect(65).width, 0);
}

struct HitCase {
    int x;
    int y;
    int key;
    const char* why;
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, PointBelongsToTheTopmostKey) {
    EXPECT_EQ(HitTestTwips(GetParam().x, GetParam().y), GetParam().key) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, HitTest,
    ::testing::Values(HitCase{307, 1400, 1, "black C# over white C"},
                      HitCase{434, 1994, 1, "black key's last twip, over white D"},
                      HitCase{435, 1994, 2, "just right of the black key: white D"},
                      HitCase{434, 1995, 2, "below the black keys only white keys lie"},
                      HitCase{299, 1400, 0, "just left of C#: white C"},
                      HitCase{9000, 1500, 63, "D# of the top octave over its white neighbours"},
                      HitCase{365, 2000, 2, "C and D share a column: the right-hand key"},
                      HitCase{359, 2000, 0, "just left of the shared column"},
                      HitCase{374, 2000, 2, "last twip of the shared column"},
                      HitCase{845, 1400, 5, "E and F share a column with no black key over it"},
                      HitCase{9015, 2000, 64, "the top shared column goes to key 64"},
                      HitCase{119, 2000, -1, "left of 120"},
                      HitCase{120, 2000, 0, "the keyboard's first twip"},
                      HitCase{9254, 2000, 64, "the keyboard's last twip"},
                      HitCase{9255, 2000, -1, "right of 9255"}, HitCase{9300, 2000, -1, "on Line2"},
                      HitCase{60, 1500, -1, "on Line3"}, HitCase{5000, 1320, -1, "on Line1"},
                      HitCase{5000, 1335, -1, "between the strip and the keys"},
                      HitCase{5000, 1379, -1, "the twip above the keys"},
                      HitCase{5000, 1380, 35, "the keys' top edge (white B of octave 2)"},
                      HitCase{5000, 2414, 35, "the white keys' last row"},
                      HitCase{5000, 2415, -1, "below the white keys"},
                      HitCase{-15, -15, -1, "far outside"}));

// The same answers, found the slow way: the first key containing the point in stacking
// order from the top (black keys, then white keys from index 64 down).
int TopmostByStacking(int x, int y) {
    for (int key = 0; key < kKeyCount; ++key) {
        if (IsBlackKey(key) && KeyRect(key).Contains(x, y)) {
            return key;
        }
    }
    for (int key = kKeyCount - 1; key >= 0; --key) {
        if (!IsBlackKey(key) && KeyRect(key).Contains(x, y)) {
            return key;
        }
    }
    return -1;
}

TEST(KeyGeometry, EveryTwipAgreesWithTheStackingOrder) {
    for (const int y : {1379, 1380, 1700, 1994, 1995, 2414, 2415}) {
        for (int x = 0; x <= 9400; ++x) {
            ASSERT_EQ(HitTestTwips(x, y), TopmostByStacking(x, y)) << x << "," << y;
        }
    }
}

TEST(KeyGeometry, PixelsHitByTheirCentres) {
    struct Case {
        int px, py, key;
    };
    const Case cases[] = {
        {7, 140, -1},   {8, 140, 0},    {24, 140, 2},   {20, 100, 1},  {28, 100, 1},
        {29, 100, 2},   {616, 140, 64}, {617, 140, -1}, {300, 91, -1}, {300, 92, 30},
        {300, 160, 31}, {300, 161, -1}, {20, 132, 1},   {20, 133, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitTestPixel(c.px, c.py), c.key) << c.px << "," << c.py;
    }
}

TEST(KeyGeometry, TwipsToPixelsAtNinetySixDpi) {
    EXPECT_EQ(TwipsToPixels(9345), 623);
    EXPECT_EQ(TwipsToPixels(3420), 228);
    EXPECT_EQ(TwipsToPixels(255), 17);
    EXPECT_EQ(TwipsToPixels(135), 9);
    EXPECT_EQ(TwipsToPixels(7), 0);
    EXPECT_EQ(TwipsToPixels(8), 1);
    EXPECT_EQ(TwipsToPixels(-15), -1);
}

}  // namespace
}  // namespace vornic::ui
