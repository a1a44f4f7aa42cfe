// The top row's 17 places by X11 key code: the character a US keyboard types there, only
// with no modifier held.
#include "ui/top_row_places.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "performance/keyboard_player.h"

namespace vornic::ui {
namespace {

// Key code (Linux input code + 8) and the character of its place.
constexpr std::pair<std::uint32_t, std::int16_t> kPlaces[] = {
    {9, 27},   {49, '`'}, {10, '1'},  {11, '2'}, {12, '3'}, {13, '4'},
    {14, '5'}, {15, '6'}, {16, '7'},  {17, '8'}, {18, '9'}, {19, '0'},
    {20, '-'}, {21, '='}, {51, '\\'}, {22, 8},   {36, 13},
};

TEST(TopRowPlaces, EachPlaceTypesItsUsCharacterInSlotOrder) {
    std::int16_t slot = 0;
    for (const auto& [code, character] : kPlaces) {
        SCOPED_TRACE(code);
        EXPECT_EQ(TopRowCharacterAt(code, false), std::optional<std::int16_t>(character));
        // The 17 places are the row's slots 0..16, in order.
        EXPECT_EQ(performance::KeySlot(character), slot++);
    }
}

TEST(TopRowPlaces, WithAModifierHeldNoKeyIsAPlace) {
    for (const auto& [code, character] : kPlaces) {
        EXPECT_EQ(TopRowCharacterAt(code, true), std::nullopt) << code;
    }
}

TEST(TopRowPlaces, OtherKeysAreNoPlace) {
    // No code from a synthesised event, Tab, q, the keypad's *, Enter and 1, the key between
    // left Shift and Z on a European keyboard, and the codes next to the row's ends.
    for (const std::uint32_t code : {0u, 8u, 23u, 24u, 63u, 104u, 87u, 94u, 50u, 52u, 35u, 37u}) {
        EXPECT_EQ(TopRowCharacterAt(code, false), std::nullopt) << code;
    }
}

}  // namespace
}  // namespace vornic::ui
