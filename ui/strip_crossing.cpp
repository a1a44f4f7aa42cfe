#include "ui/strip_crossing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vornic::ui {
namespace {

constexpr int kCoordinateLimit = 1 << 20;

int Clamped(int v) {
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// One end of an interval of the segment's parameter u, which runs from 0 to span.
struct Bound {
    std::int64_t u = 0;
    bool closed = true;
};

// The parameters where one coordinate, start c0 and change dc (both in half twips), lies in
// [low, high) (half twips). The change is dc x u / span, and span / |dc| is `other`.
struct Interval {
    Bound low;
    Bound high;
    bool empty = false;
};

Interval OnAxis(std::int64_t c0, std::int64_t dc, std::int64_t low, std::int64_t high,
                std::int64_t other, std::int64_t span) {
    if (dc == 0) {
        return {{0, true}, {span, true}, !(c0 >= low && c0 < high)};
    }
    if (dc > 0) {
        // c0 + dc u / span >= low from (low - c0) other on; < high before (high - c0) other.
        return {{(low - c0) * other, true}, {(high - c0) * other, false}};
    }
    // Running backwards: < high after -(high - c0) other; >= low up to -(low - c0) other.
    return {{-(high - c0) * other, false}, {-(low - c0) * other, true}};
}

Bound Later(Bound a, Bound b) {
    if (a.u != b.u) {
        return a.u > b.u ? a : b;
    }
    return {a.u, a.closed && b.closed};
}

Bound Earlier(Bound a, Bound b) {
    if (a.u != b.u) {
        return a.u < b.u ? a : b;
    }
    return {a.u, a.closed && b.closed};
}

}  // namespace

bool MoveCountsOverStrip(TwipPoint from, TwipPoint to, const TwipRect& strip) {
    const int toX = Clamped(to.x);
    const int toY = Clamped(to.y);
    if (strip.Contains(toX, toY)) {
        return true;
    }
    const int fromX = Clamped(from.x);
    const int fromY = Clamped(from.y);
    if (strip.Contains(fromX, fromY)) {
        return false;
    }
    // As KeysAlongSegment counts: in half twips, so the ends are the twips' centres and the
    // strip's edges whole numbers; the parameter's span makes every edge fall on a whole u.
    const std::int64_t x0 = 2 * std::int64_t{fromX} + 1;
    const std::int64_t y0 = 2 * std::int64_t{fromY} + 1;
    const std::int64_t dx = 2 * (std::int64_t{toX} - fromX);
    const std::int64_t dy = 2 * (std::int64_t{toY} - fromY);
    const std::int64_t spanX = std::max<std::int64_t>(std::llabs(dx), 1);
    const std::int64_t spanY = std::max<std::int64_t>(std::llabs(dy), 1);
    const std::int64_t span = spanX * spanY;

    const Interval alongX =
        OnAxis(x0, dx, 2 * std::int64_t{strip.left}, 2 * std::int64_t{strip.Right()}, spanY, span);
    const Interval alongY =
        OnAxis(y0, dy, 2 * std::int64_t{strip.top}, 2 * std::int64_t{strip.Bottom()}, spanX, span);
    if (alongX.empty || alongY.empty) {
        return false;
    }
    const Bound low = Later(Later(alongX.low, alongY.low), Bound{0, true});
    const Bound high = Earlier(Earlier(alongX.high, alongY.high), Bound{span, true});
    return low.u < high.u || (low.u == high.u && low.closed && high.closed);
}

}  // namespace vornic::ui
