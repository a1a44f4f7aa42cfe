#include "midiout/error_codes.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vornic::midiout {

std::string_view ErrorCodeText(ErrorCode code) {
    switch (code) {
        case ErrorCode::kNone:
            return "No error.";
        case ErrorCode::kBadDeviceId:
            return "There is no MIDI output device with this number.";
        case ErrorCode::kInvalidHandle:
            return "No MIDI output device is open: choose a device in the device list.";
        case ErrorCode::kNoSoundfont:
            return "The built-in synthesizer found no General MIDI soundfont "
                   "(install fluid-soundfont-gm)";
        case ErrorCode::kNoAudioOutput:
            return "The built-in synthesizer found no audio output";
        case ErrorCode::kSynthFailed:
            return "The built-in synthesizer could not start";
        case ErrorCode::kDeviceGone:
            return "The MIDI port is no longer there";
        case ErrorCode::kPortOpenFailed:
            return "The MIDI port could not be opened";
        case ErrorCode::kSendFailed:
            return "The MIDI message could not be sent";
        case ErrorCode::kNoDeviceModule:
            return "The program's sound module could not be loaded";
    }
    return {};
}

void WriteErrorText(ErrorCode code, std::string_view detail, std::span<char> buffer) {
    const std::string_view fixed = ToResult(code) > 0 ? ErrorCodeText(code) : std::string_view();
    if (fixed.empty() || buffer.empty()) {
        return;
    }
    std::string text(fixed);
    if (!detail.empty()) {
        text += ": ";
        text += detail;
    }
    if (text.back() != '.') {
        text += '.';
    }
    std::size_t length = std::min(text.size(), buffer.size() - 1);
    while (length < text.size() && length > 0 && (text[length] & 0xC0) == 0x80) {
        --length;  // never cut a UTF-8 character in two
    }
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
}

}  // namespace vornic::midiout
