// Where the 65 on-screen keys lie, in twips of the window's client area, and which key a
// point belongs to under their stacking order (black over white, right-hand white on top).
#pragma once

#include <cstdint>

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

inline constexpr int kKeyCount = 65;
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

bool IsBlackKey(int keyIndex);
// 0..37 for a white key, counted from the left; -1 for a black key.
int WhiteOrdinal(int keyIndex);
TwipRect KeyRect(int keyIndex);
// The key that receives the pointer at (x, y) in twips, or -1 where no key lies.
int HitTestTwips(int x, int y);
// The same for a logical pixel of the client area: the pixel's centre decides.
int HitTestPixel(int px, int py);

int TwipsToPixels(int twips);

}  // namespace vornic::ui
