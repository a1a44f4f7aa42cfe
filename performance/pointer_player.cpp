#include "performance/pointer_player.h"

#include "performance/note_name.h"

namespace vornic::performance {

PointerPlayer::PointerPlayer(PlayingState& state, midiout::MidiOut& midiOut,
                             const toolkit::LeftButton& leftButton, toolkit::Caption& noteNameLabel)
    : state_(state), midiOut_(midiOut), leftButton_(leftButton), noteNameLabel_(noteNameLabel) {}

void PointerPlayer::PlayPointerKey(std::int16_t key) {
    if (key == LastPointerKey_ && !state_.Retrigger) {
        return;  // still the key just struck: moving within it or leaving it sounds nothing
    }
    // The previous key is stopped under the transposition in force now, even when that
    // names a different note from the one it started.
    midiOut_.NoteOff(kChannel, static_cast<std::int16_t>(LastPointerKey_ + state_.Transposition));
    midiOut_.NoteOn(kChannel, static_cast<std::int16_t>(key + state_.Transposition),
                    state_.Velocity);
    LastPointerKey_ = key;
    state_.Retrigger = false;
}

void PointerPlayer::MuteAll() {
    for (std::int16_t key = 0; key < kKeyCount; ++key) {
        midiOut_.NoteOff(kChannel, static_cast<std::int16_t>(key + state_.Transposition));
    }
}

void PointerPlayer::PollLeftButton() {
    state_.Retrigger = !leftButton_.IsDown();
}

void PointerPlayer::SetTransposition(std::int16_t value) {
    state_.Transposition = value;
    noteNameLabel_.SetCaption(NoteName(static_cast<std::int16_t>(state_.Transposition % 12)));
}

void PointerPlayer::SetVelocity(std::int16_t value) {
    state_.Velocity = value;
}

}  // namespace vornic::performance
