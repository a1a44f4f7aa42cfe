#include "performance/pointer_player.h"

#include "performance/note_name.h"

namespace vornic::performance {

PointerPlayer::PointerPlayer(PlayingState& state, midiout::MidiOut& midiOut,
                             const toolkit::LeftButton& leftButton, toolkit::Caption& noteNameLabel)
    : state_(state), midiOut_(midiOut), leftButton_(leftButton), noteNameLabel_(noteNameLabel) {}

void PointerPlayer::PlayPointerKey(std::int16_t key) {
    if (key == lastPointerKey_ && !state_.retrigger) {
        return;  // still the key just struck: moving within it or leaving it sounds nothing
    }
    // The note-off names the note the previous strike sent: had the transposition moved
    // since, the previous key under the new one would name a note that is not sounding and
    // leave the one that is sounding for ever. Before any strike it is key 0's note now.
    midiOut_.NoteOff(kChannel, lastPointerNote_.value_or(state_.transposition));
    const auto note = static_cast<std::int16_t>(key + state_.transposition);
    midiOut_.NoteOn(kChannel, note, state_.velocity);
    lastPointerKey_ = key;
    lastPointerNote_ = note;
    state_.retrigger = false;
}

void PointerPlayer::MuteAll() {
    for (std::int16_t key = 0; key < kKeyCount; ++key) {
        midiOut_.NoteOff(kChannel, static_cast<std::int16_t>(key + state_.transposition));
    }
}

void PointerPlayer::PollLeftButton() {
    state_.retrigger = !leftButton_.IsDown();
}

void PointerPlayer::SetTransposition(std::int16_t value) {
    state_.transposition = value;
    noteNameLabel_.SetCaption(NoteName(static_cast<std::int16_t>(state_.transposition % 12)));
}

void PointerPlayer::SetVelocity(std::int16_t value) {
    state_.velocity = value;
}

}  // namespace vornic::performance
