#include "ui/top_row_places.h"

#include <array>
#include <utility>

namespace vornic::ui {
namespace {

constexpr std::uint32_t kFirstDigitCode = 10;  // the key of 1; 2 .. 9 and 0 follow it

constexpr std::array<std::pair<std::uint32_t, std::int16_t>, 7> kOtherPlaces = {{
    {9, 27},     // Esc
    {49, '`'},   // left of 1
    {20, '-'},   // right of 0
    {21, '='},   // left of Backspace
    {22, 8},     // Backspace
    {36, 13},    // Enter (the main one; the keypad's counts by its character)
    {51, '\\'},  // above Enter, or left of it on a keyboard with a tall Enter
}};

}  // namespace

std::optional<std::int16_t> TopRowCharacterAt(std::uint32_t keyCode, bool modifierHeld) {
    if (modifierHeld) {
        return std::nullopt;
    }
    if (keyCode >= kFirstDigitCode && keyCode < kFirstDigitCode + 10) {
        const auto digit = static_cast<std::int16_t>((keyCode - kFirstDigitCode + 1) % 10);
        return static_cast<std::int16_t>('0' + digit);
    }
    for (const auto& [code, character] : kOtherPlaces) {
        if (code == keyCode) {
            return character;
        }
    }
    return std::nullopt;
}

}  // namespace vornic::ui
