// The playing state that the pointer, the computer keyboard and the song share.
#pragma once

#include <cstdint>

namespace vornic::performance {

struct PlayingState {
    std::int16_t velocity = 0;       // 0..127
    std::int16_t transposition = 0;  // 0..63, added to every key index
    // True lets the key that a path struck last be struck again by that path.
    bool retrigger = false;
};

// Every note of the program goes out on this channel.
inline constexpr std::int16_t kChannel = 0;
inline constexpr std::int16_t kKeyCount = 65;

}  // namespace vornic::performance
