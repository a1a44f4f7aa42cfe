// The failure codes of the system platform, each with a text of its own.
#pragma once

#include <cstdint>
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
};

constexpr MidiResult ToResult(ErrorCode code) {
    return static_cast<MidiResult>(code);
}

// The fixed text of a code; empty for a number that is not one of ours.
std::string_view ErrorCodeText(ErrorCode code);

}  // namespace vornic::midiout
