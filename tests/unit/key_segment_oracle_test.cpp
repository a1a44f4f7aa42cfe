// KeysAlongSegment against a plain oracle: walk the segment across every line of the grid
// of half twips, in both directions, look up the key midway between each two lines the
// segment crosses, and list the changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ui/key_geometry.h"

namespace vornic::ui {
namespace {

// floor(a / b) for b > 0.
std::int64_t FloorDiv(__int128 a, __int128 b) {
    return static_cast<std::int64_t>(a / b - (a % b != 0 && a < 0 ? 1 : 0));
}

// The segment runs between the centres of its two twips. In half twips a twip x covers
// [2x, 2x + 2) and its centre is 2x + 1, so a key's edge is a line of the half-twip grid,
// and between two grid lines that the segment crosses one twip lies under all of it. The
// point at parameter u (0..span) is start + change x u / span: the segment crosses a line
// across x at every whole multiple of spanY, a line across y at every multiple of spanX.
std::vector<int> OracleKeys(TwipPoint from, TwipPoint to) {
    const std::int64_t x0 = 2 * std::int64_t{from.x} + 1;
    const std::int64_t y0 = 2 * std::int64_t{from.y} + 1;
    const std::int64_t dx = 2 * (std::int64_t{to.x} - from.x);
    const std::int64_t dy = 2 * (std::int64_t{to.y} - from.y);
    const std::int64_t spanX = std::max<std::int64_t>(std::llabs(dx), 1);
    const std::int64_t spanY = std::max<std::int64_t>(std::llabs(dy), 1);
    const std::int64_t span = spanX * spanY;
    const std::int64_t stepX = dx != 0 ? spanY : span;  // no line across x is crossed
    const std::int64_t stepY = dy != 0 ? spanX : span;

    const int fromKey = HitTestTwips(from);
    std::vector<int> keys;
    bool left = false;
    std::int64_t previous = 0;
    std::int64_t nextX = stepX;
    std::int64_t nextY = stepY;
    while (previous < span) {
        const std::int64_t next = std::min(nextX, nextY);
        // The midpoint of previous and next, in half twips (times 2 span), then in twips.
        const __int128 sum = static_cast<__int128>(previous) + next;
        const auto x = static_cast<int>(FloorDiv(x0 * 2 * static_cast<__int128>(span) + dx * sum,
                                                 4 * static_cast<__int128>(span)));
        const auto y = static_cast<int>(FloorDiv(y0 * 2 * static_cast<__int128>(span) + dy * sum,
                                                 4 * static_cast<__int128>(span)));
        const int key = HitTestTwips(x, y);
        left = left || key != fromKey;
        if (left && key >= 0 && (keys.empty() || keys.back() != key)) {
            keys.push_back(key);
        }
        previous = next;
        nextX += nextX == next ? stepX : 0;
        nextY += nextY == next ? stepY : 0;
    }
    const int toKey = HitTestTwips(to);
    if (toKey >= 0 && (keys.empty() || keys.back() != toKey)) {
        keys.push_back(toKey);
    }
    return keys;
}

std::string Describe(TwipPoint from, TwipPoint to) {
    std::ostringstream text;
    text << "segment (" << from.x << "," << from.y << ") to (" << to.x << "," << to.y << ")";
    return text.str();
}

// Counts the segments whose keys differ, reporting the first few.
struct Mismatches {
    int count = 0;
    void Check(TwipPoint from, TwipPoint to) {
        const std::vector<int> expected = OracleKeys(from, to);
        const std::vector<int> actual = KeysAlongSegment(from, to);
        if (actual != expected && ++count <= 5) {
            ADD_FAILURE() << Describe(from, to) << ": oracle " << ::testing::PrintToString(expected)
                          << ", KeysAlongSegment " << ::testing::PrintToString(actual);
        }
    }
};

TEST(KeySegmentOracle, AgreesOnSeededRandomSegments) {
    // Around and over the keyboard (120..9255 x 1380..2415), some short, some long.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> x(0, 9400);
    std::uniform_int_distribution<int> y(1200, 2600);
    std::uniform_int_distribution<int> reach(-600, 600);
    Mismatches mismatches;
    for (int i = 0; i < 6000; ++i) {
        const TwipPoint from{x(random), y(random)};
        const TwipPoint to = i % 3 == 0 ? TwipPoint{x(random), y(random)}
                                        : TwipPoint{from.x + reach(random), from.y + reach(random)};
        mismatches.Check(from, to);
    }
    EXPECT_EQ(mismatches.count, 0);
}

TEST(KeySegmentOracle, AgreesBetweenEveryPairOfPixelCentres) {
    // 300 pixels (20 x 15) around the lower right corner of the black key 3 (D#) over the
    // white key 4 (E), and the column that E shares with key 5 (F): every pair of centres.
    std::vector<TwipPoint> centres;
    for (int px = 40; px < 60; ++px) {
        for (int py = 127; py < 142; ++py) {
            centres.push_back(PixelCentre(px, py));
        }
    }
    Mismatches mismatches;
    for (const TwipPoint from : centres) {
        for (const TwipPoint to : centres) {
            mismatches.Check(from, to);
        }
    }
    EXPECT_EQ(mismatches.count, 0);
}

}  // namespace
}  // namespace vornic::ui
