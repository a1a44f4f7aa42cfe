// Which pointer moves count over the mute strip (240..9135 x 1020..1335 twips): those that
// end on it, and those that pass over it from outside, however far they jump.
#include "ui/strip_crossing.h"

#include <gtest/gtest.h>

namespace vornic::ui {
namespace {

constexpr TwipRect kStrip{240, 1020, 8895, 315};

struct CrossingCase {
    const char* name;
    TwipPoint from;
    TwipPoint to;
    bool counts;
};

void PrintTo(const CrossingCase& c, std::ostream* os) {
    *os << c.name;
}

class StripCrossing : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(StripCrossing, CountsTheMovesOverTheStrip) {
    const CrossingCase& c = GetParam();
    EXPECT_EQ(MoveCountsOverStrip(c.from, c.to, kStrip), c.counts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StripCrossing,
    ::testing::Values(
        // From a key (1380 and below) or the lists (420..975) onto the strip, and within it.
        CrossingCase{"FromAKeyOntoTheStrip", {1000, 2000}, {1000, 1100}, true},
        CrossingCase{"WithinTheStrip", {1000, 1100}, {5000, 1300}, true},
        CrossingCase{"StillOnTheStrip", {1000, 1100}, {1000, 1100}, true},
        CrossingCase{"OffTheStripToTheKeys", {1000, 1100}, {1000, 2000}, false},
        CrossingCase{"StillOnAKey", {1000, 2000}, {1000, 2000}, false},
        CrossingCase{"AcrossFromTheKeysToTheLists", {1000, 2000}, {1000, 600}, true},
        CrossingCase{"AcrossFromTheListsToTheKeys", {8000, 500}, {300, 2400}, true},
        CrossingCase{"AcrossInTheLongestJump", {0, 3000}, {9400, 0}, true},
        CrossingCase{"BesideTheLeftEnd", {239, 2000}, {239, 500}, false},
        CrossingCase{"OnTheLeftmostColumn", {240, 2000}, {240, 500}, true},
        CrossingCase{"BesideTheRightEnd", {9135, 2000}, {9135, 500}, false},
        CrossingCase{"OnTheRightmostColumn", {9134, 2000}, {9134, 500}, true},
        CrossingCase{"AlongTheTopEdgeAboveIt", {0, 1019}, {9400, 1019}, false},
        CrossingCase{"AlongTheTopRow", {0, 1020}, {9400, 1020}, true},
        CrossingCase{"AlongTheBottomEdgeBelowIt", {9400, 1335}, {0, 1335}, false},
        CrossingCase{"AlongTheBottomRow", {9400, 1334}, {0, 1334}, true},
        CrossingCase{"BetweenTheStripAndTheKeys", {100, 1350}, {9200, 1370}, false},
        // Diagonals by the top left corner (240, 1020): the centres' sums x + y + 1 are
        // 1261, 1260 (through the corner point, which is the strip's) and 1259.
        CrossingCase{"OverTheTopLeftCorner", {230, 1030}, {250, 1010}, true},
        CrossingCase{"ThroughTheTopLeftCornerPoint", {229, 1030}, {249, 1010}, true},
        CrossingCase{"ByTheTopLeftCorner", {228, 1030}, {248, 1010}, false},
        // And by the bottom right corner (9135, 1335), which is not the strip's.
        CrossingCase{"OverTheBottomRightCorner", {9124, 1344}, {9144, 1324}, true},
        CrossingCase{"ThroughTheBottomRightCornerPoint", {9125, 1344}, {9145, 1324}, false},
        // Far outside the window: clamped, still exact.
        CrossingCase{"FromFarBelowToFarAbove", {4000, 3000000}, {4000, -3000000}, true},
        CrossingCase{"FarAwayBesideIt", {-3000000, 0}, {-3000000, 3000000}, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vornic::ui
