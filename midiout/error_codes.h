// The failure codes of the system platform, each with a text of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "midiout/platform.h"

namespace vornic::midiout {

enum class ErrorCode : MidiResult {
    kNone = 0,
    kBadDeviceId = 1,
    kInvalidHandle = 2,
    kNoSoundfont = 3,
    kNoAudioOutput = 4,
    kSynthFailed = 5,
    kDeviceGone = 6,
    kPortOpenFailed = 7,
    kSendFailed = 8,
    kNoDeviceModule = 9,
};

constexpr MidiResult ToResult(ErrorCode code) {
    return static_cast<MidiResult>(code);
}

// The fixed text of a code; empty for a number that is not one of ours.
std::string_view ErrorCodeText(ErrorCode code);

// Writes a code's fixed text, with ": detail" when detail is not empty and a closing full
// stop, into buffer, NUL-terminated and cut to fit without splitting a UTF-8 character;
// writes nothing for a code that is not one of ours.
void WriteErrorText(ErrorCode code, std::string_view detail, std::span<char> buffer);

}  // namespace vornic::midiout
