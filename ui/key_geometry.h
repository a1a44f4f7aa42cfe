// Where the 65 on-screen keys lie, in twips of the window's client area, and which key a
// point belongs to under their stacking order (black over white, right-hand white on top).
#pragma once

#include <cstdint>
#include <vector>

#include "performance/playing_state.h"

namespace vornic::ui {

inline constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch; Qt scales logical pixels

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }   // exclusive
    int Bottom() const { return top + height; }  // exclusive
    bool Contains(int x, int y) const {
        return x >= left && x < Right() && y >= top && y < Bottom();
    }
};

inline constexpr int kWhiteKeyCount = 38;
inline constexpr int kKeysLeft = 120;
inline constexpr int kKeysTop = 1380;
inline constexpr int kWhitePitch = 240;
inline constexpr int kWhiteWidth = 255;
inline constexpr int kWhiteHeight = 1035;
inline constexpr int kBlackOffset = 180;  // from the left of the white key below-left of it
inline constexpr int kBlackWidth = 135;
inline constexpr int kBlackHeight = 615;
// The box that holds every key: left 120 to 9255, top 1380 to 2415.
inline constexpr TwipRect kKeyboardBounds{
    kKeysLeft, kKeysTop, kWhitePitch*(kWhiteKeyCount - 1) + kWhiteWidth, kWhiteHeight};

struct TwipPoint {
    int x = 0;
    int y = 0;
};

bool IsBlackKey(int keyIndex);
// 0..37 for a white key, counted from the left; -1 for a black key.
int WhiteOrdinal(int keyIndex);
TwipRect KeyRect(int keyIndex);
// The key that receives the pointer at (x, y) in twips, or -1 where no key lies.
int HitTestTwips(int x, int y);
inline int HitTestTwips(TwipPoint p) {
    return HitTestTwips(p.x, p.y);
}
// The keys that the straight segment from `from` to `to` enters, in the order it enters
// them, then the key under `to`; -1 never appears. The key under `from` counts only once the
// segment has left it and comes back. A key is never listed twice in a row. Coordinates are
// clamped to +-2^20 twips (about 70,000 pixels), far beyond any screen.
std::vector<int> KeysAlongSegment(TwipPoint from, TwipPoint to);
// The same for a logical pixel of the client area: the pixel's centre decides.
int HitTestPixel(int px, int py);
// A logical pixel's centre in twips; this is the point HitTestPixel decides by.
TwipPoint PixelCentre(int px, int py);

int TwipsToPixels(int twips);

}  // namespace vornic::ui
