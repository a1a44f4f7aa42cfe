// The playing logic wired to a recording device, with the device already open and the
// start-up record cleared, so a test sees only the messages its own steps cause.
#pragma once

#include "midiout/midi_out.h"
#include "midiout/recording_platform.h"
#include "performance/playing_state.h"
#include "performance/pointer_player.h"
#include "support/fake_toolkit.h"

namespace vornic::testing {

struct PerformanceRig {
    midiout::RecordingPlatform platform;
    RecordingMessageBox box;
    midiout::MidiOut midiOut{platform, box};
    performance::PlayingState state;
    FakeLeftButton leftButton;
    FakeCaption noteName;
    performance::PointerPlayer pointer{state, midiOut, leftButton, noteName};

    explicit PerformanceRig(std::int16_t transposition = 36, std::int16_t velocity = 63) {
        midiOut.OpenDevice(-1);
        pointer.SetTransposition(transposition);
        pointer.SetVelocity(velocity);
        platform.ClearRecord();
    }

    std::vector<std::string> Sent() const { return platform.Messages(); }
    void ClearSent() { platform.ClearRecord(); }
};

}  // namespace vornic::testing
