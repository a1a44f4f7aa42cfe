// The pointer path: a monophonic strike per key reached while the left button is held,
// the mute strip, the left-button poll that allows re-striking, and the two bars' handlers.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "midiout/midi_out.h"
#include "performance/playing_state.h"
#include "toolkit/caption.h"
#include "toolkit/left_button.h"

namespace vornic::performance {

// How often the window asks PollLeftButton whether the button is up.
inline constexpr std::chrono::milliseconds kPollInterval{100};

class PointerPlayer {
  public:
    // noteNameLabel shows the name of the transposition's pitch class.
    PointerPlayer(PlayingState& state, midiout::MidiOut& midiOut,
                  const toolkit::LeftButton& leftButton, toolkit::Caption& noteNameLabel);
    PointerPlayer(const PointerPlayer&) = delete;
    PointerPlayer& operator=(const PointerPlayer&) = delete;

    // Stops the key struck last and sounds key (0..64), unless it is that same key and
    // re-striking is not allowed yet.
    void PlayPointerKey(std::int16_t key);
    // A note-off for every key under the current transposition, lowest first.
    void MuteAll();
    // Every kPollInterval: re-striking is allowed once the left button is up.
    void PollLeftButton();
    void SetTransposition(std::int16_t value);
    void SetVelocity(std::int16_t value);

    std::int16_t LastPointerKey() const { return lastPointerKey_; }

  private:
    PlayingState& state_;
    midiout::MidiOut& midiOut_;
    const toolkit::LeftButton& leftButton_;
    toolkit::Caption& noteNameLabel_;
    std::int16_t lastPointerKey_ = 0;
    // The note number the last strike sent (its key plus the transposition of that moment);
    // none before the first strike.
    std::optional<std::int16_t> lastPointerNote_;
};

}  // namespace vornic::performance
