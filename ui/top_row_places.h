// The 17 places of the top row as physical keys. A key is known by its X11 key code (the
// Linux input code plus 8), which the window system reports the same on every layout, so a
// French or German keyboard plays the row where a US one does.
#pragma once

#include <cstdint>
#include <optional>

namespace vornic::ui {

// The character a US keyboard types at the place of keyCode when it is one of the 17 (Esc,
// backquote, 1 to 0, minus, equals, backslash, Backspace, Enter); none for any other key,
// and none while a modifier is held, where the character typed decides as it always has.
std::optional<std::int16_t> TopRowCharacterAt(std::uint32_t keyCode, bool modifierHeld);

}  // namespace vornic::ui
