#include "midiout/error_codes.h"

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
    }
    return {};
}

}  // namespace vornic::midiout
