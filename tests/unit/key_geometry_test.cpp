// The keys' places and the hit-test under their stacking order, in twips and in pixels.
#include "ui/key_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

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
        for (int octave = 1; 12 * octave + key < performance::kKeyCount; ++octave) {
            EXPECT_EQ(KeyRect(12 * octave + key).left, kLefts[key] + 1680 * octave);
        }
    }
}

TEST(KeyGeometry, ThirtyEightWhiteAndTwentySevenBlackKeysCoverTheBounds) {
    int white = 0;
    for (int key = 0; key < performance::kKeyCount; ++key) {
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
    for (int key = 0; key < performance::kKeyCount; ++key) {
        if (IsBlackKey(key) && KeyRect(key).Contains(x, y)) {
            return key;
        }
    }
    for (int key = performance::kKeyCount - 1; key >= 0; --key) {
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

struct SegmentCase {
    TwipPoint from;
    TwipPoint to;
    std::vector<int> keys;
    const char* why;
};

class Segment : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(Segment, ReportsEachKeyEnteredThenTheEnd) {
    EXPECT_EQ(KeysAlongSegment(GetParam().from, GetParam().to), GetParam().keys) << GetParam().why;
}

// White keys: C 120-375, D 360-615, E 600-855, F 840-1095, G 1080-1335, A 1320-1575.
// Black keys, down to 1995: C# 300-435, D# 540-675, F# 1020-1155, G# 1260-1395.
INSTANTIATE_TEST_SUITE_P(
    Crossings, Segment,
    ::testing::Values(
        SegmentCase{{700, 2300}, {1190, 2300}, {5, 7}, "low across the white keys: E over F to G"},
        SegmentCase{{200, 1500}, {1200, 1500}, {1, 2, 3, 4, 5, 6, 7}, "high, left to right"},
        SegmentCase{{1200, 1500}, {200, 1500}, {6, 5, 4, 3, 2, 1, 0}, "high, right to left"},
        SegmentCase{{200, 1995}, {700, 1995}, {2, 4}, "along the black keys' bottom edge"},
        SegmentCase{{700, 2300}, {1300, 1400}, {5, 6, 7, 8}, "diagonal up: F, F#, G's top, G#"},
        SegmentCase{{400, 1500}, {400, 2300}, {2}, "from C# straight down into D"},
        SegmentCase{{310, 1500}, {250, 2300}, {0}, "from C# down-left into C"},
        SegmentCase{{250, 1945}, {350, 2045}, {0}, "through C#'s corner: C# is never entered"},
        SegmentCase{{350, 2300}, {380, 2300}, {2}, "into the column C and D share: D"},
        SegmentCase{{100, 1300}, {1000, 2500}, {0, 1, 2, 3, 4, 5}, "in from above, out below"},
        SegmentCase{{1000, 2500}, {700, 2300}, {5, 4}, "back in from below: F again, then E"},
        SegmentCase{{1000, 2300}, {1000, 1300}, {}, "from F out over the top: nothing"},
        SegmentCase{{5000, 1300}, {9400, 1300}, {}, "above the keys all the way"},
        SegmentCase{{700, 2300}, {700, 2300}, {4}, "zero length on E"},
        SegmentCase{{60, 1500}, {60, 1500}, {}, "zero length off the keys"},
        SegmentCase{{700, 2300}, {800, 2000}, {4}, "within E: only the end"},
        SegmentCase{{700, 2300}, {1000, 2300}, {5}, "to the next key: that key once"}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) {
        return "case" + std::to_string(info.index);
    });

TEST(KeyGeometry, SegmentAcrossTheWholeKeyboardReportsEveryWhiteKey) {
    std::vector<int> whites;
    for (int key = 0; key < performance::kKeyCount; ++key) {
        if (!IsBlackKey(key)) {
            whites.push_back(key);
        }
    }
    EXPECT_EQ(KeysAlongSegment({200, 2300}, {9200, 2300}),
              std::vector<int>(whites.begin() + 1, whites.end()));
    // Ends far beyond any screen are clamped, and the arithmetic does not overflow.
    EXPECT_EQ(KeysAlongSegment({-2000000000, 2300}, {2000000000, 2300}), whites);
}

// Positions delivered one pixel at a time must report what a hit-test of each position
// reports: the segment between neighbouring pixel centres adds no key.
TEST(KeyGeometry, NeighbouringPixelsAddNoKey) {
    for (int py = 88; py <= 164; ++py) {
        for (int px = 4; px <= 620; ++px) {
            for (int ny = -1; ny <= 1; ++ny) {
                for (int nx = -1; nx <= 1; ++nx) {
                    const int key = HitTestPixel(px + nx, py + ny);
                    const std::vector<int> expected =
                        key >= 0 ? std::vector<int>{key} : std::vector<int>{};
                    ASSERT_EQ(KeysAlongSegment(PixelCentre(px, py), PixelCentre(px + nx, py + ny)),
                              expected)
                        << px << "," << py << " -> " << px + nx << "," << py + ny;
                }
            }
        }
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
