#include "ui/key_geometry.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vornic::ui {
namespace {

// For each pitch class: its white ordinal within the octave, or -1 for a black key.
constexpr std::array<int, 12> kWhiteInOctave = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
constexpr std::array<int, 7> kWhitePitchClasses = {0, 2, 4, 5, 7, 9, 11};
constexpr int kOctaveTwips = 7 * kWhitePitch;

bool IsKeyIndex(int keyIndex) {
    return keyIndex >= 0 && keyIndex < performance::kKeyCount;
}

int WhiteLeft(int ordinal) {
    return kKeysLeft + kWhitePitch * ordinal;
}

}  // namespace

bool IsBlackKey(int keyIndex) {
    return IsKeyIndex(keyIndex) && kWhiteInOctave[keyIndex % 12] < 0;
}

int WhiteOrdinal(int keyIndex) {
    if (!IsKeyIndex(keyIndex) || IsBlackKey(keyIndex)) {
        return -1;
    }
    return (keyIndex / 12) * 7 + kWhiteInOctave[keyIndex % 12];
}

TwipRect KeyRect(int keyIndex) {
    if (!IsKeyIndex(keyIndex)) {
        return {};
    }
    if (IsBlackKey(keyIndex)) {
        // A black key never starts an octave, so the key below it is always white.
        return {WhiteLeft(WhiteOrdinal(keyIndex - 1)) + kBlackOffset, kKeysTop, kBlackWidth,
                kBlackHeight};
    }
    return {WhiteLeft(WhiteOrdinal(keyIndex)), kKeysTop, kWhiteWidth, kWhiteHeight};
}

int HitTestTwips(int x, int y) {
    if (!kKeyboardBounds.Contains(x, y)) {
        return -1;
    }
    // Black keys lie on top; each lies wholly within its own octave's span.
    const int octave = (x - kKeysLeft) / kOctaveTwips;
    for (int key = octave * 12; key < (octave + 1) * 12; ++key) {
        if (IsBlackKey(key) && KeyRect(key).Contains(x, y)) {
            return key;
        }
    }
    // Then the white keys, right-hand first, so their shared column goes to the higher index.
    const int rightHand = std::min((x - kKeysLeft) / kWhitePitch, kWhiteKeyCount - 1);
    for (int ordinal = rightHand; ordinal >= 0 && ordinal >= rightHand - 1; --ordinal) {
        const int key = (ordinal / 7) * 12 + kWhitePitchClasses[ordinal % 7];
        if (KeyRect(key).Contains(x, y)) {
            return key;
        }
    }
    return -1;
}

namespace {

constexpr int kCoordinateLimit = 1 << 20;

int Clamped(int v) {
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// floor(numerator / denominator) for a positive denominator.
std::int64_t FloorDiv(__int128 numerator, __int128 denominator) {
    __int128 q = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) {
        --q;
    }
    return static_cast<std::int64_t>(q);
}

// The vertical lines where the key under a point can change: every key's left and right edge.
const std::array<int, 2 * performance::kKeyCount>& KeyEdgeColumns() {
    static const std::array<int, 2 * performance::kKeyCount> columns = [] {
        std::array<int, 2 * performance::kKeyCount> xs{};
        for (int key = 0; key < performance::kKeyCount; ++key) {
            xs[2 * key] = KeyRect(key).left;
            xs[2 * key + 1] = KeyRect(key).Right();
        }
        return xs;
    }();
    return columns;
}
// And the horizontal ones: the keys' top, the black keys' bottom, the white keys' bottom.
constexpr std::array<int, 3> kKeyEdgeRows = {kKeysTop, kKeysTop + kBlackHeight,
                                             kKeysTop + kWhiteHeight};

}  // namespace

std::vector<int> KeysAlongSegment(TwipPoint from, TwipPoint to) {
    // A whole twip x stands for the twip [x, x + 1), and the segment runs between the
    // centres of its two twips. So all lengths are counted in half twips here: a pixel's
    // centre then lies exactly midway between its edges, and a move to a diagonal
    // neighbour passes exactly through their shared corner.
    const std::int64_t x0 = 2 * std::int64_t{Clamped(from.x)} + 1;
    const std::int64_t y0 = 2 * std::int64_t{Clamped(from.y)} + 1;
    const std::int64_t dx = 2 * (std::int64_t{Clamped(to.x)} - Clamped(from.x));
    const std::int64_t dy = 2 * (std::int64_t{Clamped(to.y)} - Clamped(from.y));
    // The segment is from + (to - from) * s / span, s in 0..span. With this span every edge
    // crossing falls on a whole s, so crossings that coincide (a corner) stay one point and
    // no sliver of a third key appears between them.
    const std::int64_t spanX = std::max<std::int64_t>(std::llabs(dx), 1);
    const std::int64_t spanY = std::max<std::int64_t>(std::llabs(dy), 1);
    const std::int64_t span = spanX * spanY;

    std::vector<std::int64_t> breaks;
    breaks.reserve(2 * performance::kKeyCount + kKeyEdgeRows.size() + 2);
    breaks.push_back(0);
    breaks.push_back(span);
    if (dx != 0) {
        for (const int x : KeyEdgeColumns()) {
            const std::int64_t s = (2 * std::int64_t{x} - x0) * (dx > 0 ? spanY : -spanY);
            if (s > 0 && s < span) {
                breaks.push_back(s);
            }
        }
    }
    if (dy != 0) {
        for (const int y : kKeyEdgeRows) {
            const std::int64_t s = (2 * std::int64_t{y} - y0) * (dy > 0 ? spanX : -spanX);
            if (s > 0 && s < span) {
                breaks.push_back(s);
            }
        }
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

    std::vector<int> keys;
    const int fromKey = HitTestTwips(Clamped(from.x), Clamped(from.y));
    bool left = false;  // the segment has left the key under `from`
    auto reach = [&](int key) {
        left = left || key != fromKey;
        if (left && key >= 0 && (keys.empty() || keys.back() != key)) {
            keys.push_back(key);
        }
    };
    // Between two neighbouring breaks one key (or none) lies under the whole piece: its
    // midpoint decides. Keys are half-open, so the twip holding the midpoint is the floor of
    // its coordinate: half twips x2 / (2 span) for the midpoint, one more halving to twips.
    const __int128 twice = 2 * static_cast<__int128>(span);
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        const __int128 s2 = static_cast<__int128>(breaks[i]) + breaks[i + 1];
        const std::int64_t x = FloorDiv(x0 * twice + dx * s2, 2 * twice);
        const std::int64_t y = FloorDiv(y0 * twice + dy * s2, 2 * twice);
        reach(HitTestTwips(static_cast<int>(x), static_cast<int>(y)));
    }
    const int toKey = HitTestTwips(Clamped(to.x), Clamped(to.y));
    if (toKey >= 0 && (keys.empty() || keys.back() != toKey)) {
        keys.push_back(toKey);
    }
    return keys;
}

TwipPoint PixelCentre(int px, int py) {
    constexpr int kPixelLimit = kCoordinateLimit / kTwipsPerPixel;
    return {std::clamp(px, -kPixelLimit, kPixelLimit) * kTwipsPerPixel + kTwipsPerPixel / 2,
            std::clamp(py, -kPixelLimit, kPixelLimit) * kTwipsPerPixel + kTwipsPerPixel / 2};
}

int HitTestPixel(int px, int py) {
    return HitTestTwips(PixelCentre(px, py));
}

int TwipsToPixels(int twips) {
    // Round half away from zero; every place of the layout is a whole number of pixels.
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

}  // namespace vornic::ui
