#include "ui/key_geometry.h"

#include <algorithm>
#include <array>

namespace vornic::ui {
namespace {

// For each pitch class: its white ordinal within the octave, or -1 for a black key.
constexpr std::array<int, 12> kWhiteInOctave = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
constexpr std::array<int, 7> kWhitePitchClasses = {0, 2, 4, 5, 7, 9, 11};
constexpr int kOctaveTwips = 7 * kWhitePitch;

bool IsKeyIndex(int keyIndex) {
    return keyIndex >= 0 && keyIndex < kKeyCount;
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

int HitTestPixel(int px, int py) {
    return HitTestTwips(px * kTwipsPerPixel + kTwipsPerPixel / 2,
                        py * kTwipsPerPixel + kTwipsPerPixel / 2);
}

int TwipsToPixels(int twips) {
    // Round half away from zero; every place of the layout is a whole number of pixels.
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

}  // namespace vornic::ui
