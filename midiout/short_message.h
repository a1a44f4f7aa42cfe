// Packing of one MIDI channel message into the 32-bit short-message form, and back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornic::midiout {

inline constexpr bool IsStatusByte(int value) {
    return value >= 0x80 && value <= 0xFF;
}
inline constexpr bool IsDataByte(int value) {
    return value >= 0 && value <= 0x7F;
}

// Only valid bytes may be packed: callers check with IsStatusByte / IsDataByte first.
inline constexpr std::uint32_t PackShortMessage(std::uint8_t status, std::uint8_t data1,
                                                std::uint8_t data2) {
    return static_cast<std::uint32_t>(data2) << 16 | static_cast<std::uint32_t>(data1) << 8 |
           status;
}

// The bytes a message with this status takes, the status included: program change (0xC0)
// and channel pressure (0xD0) carry one data byte, every other message is given two.
inline constexpr std::size_t ShortMessageLength(std::uint8_t status) {
    const int kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
}

struct UnpackedMessage {
    std::array<std::uint8_t, 3> bytes;
    std::size_t length;  // ShortMessageLength of the status
};

inline constexpr UnpackedMessage UnpackShortMessage(std::uint32_t message) {
    const auto status = static_cast<std::uint8_t>(message & 0xFF);
    return {{status, static_cast<std::uint8_t>(message >> 8 & 0xFF),
             static_cast<std::uint8_t>(message >> 16 & 0xFF)},
            ShortMessageLength(status)};
}

}  // namespace vornic::midiout
