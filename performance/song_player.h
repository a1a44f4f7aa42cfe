// Auto-play: the song button plays haap.txt, one line every 150 ms on an absolute schedule,
// through the pointer path, with its own device, instrument and transposition settings.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>

#include "performance/playing_state.h"
#include "performance/pointer_player.h"
#include "toolkit/enabled_switch.h"
#include "toolkit/message_box.h"
#include "toolkit/pick_list.h"
#include "toolkit/program_directory.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/timer.h"

namespace vornic::performance {

inline constexpr const char* kSongFileName = "haap.txt";
inline constexpr std::chrono::milliseconds kSongStepInterval{150};
// Over a week of steps; the bound only keeps a wrong file from being read whole.
inline constexpr std::size_t kMostSongBytes = 16 * 1024 * 1024;

// The controls that starting and ending a song touch.
struct SongControls {
    toolkit::PickList& devices;      // entry 0 is selected at song start
    toolkit::PickList& instruments;  // entry 9 is selected at song start
    toolkit::ScrollBar& transposition;
    toolkit::Timer& stepTimer;           // runs exactly while a song plays
    toolkit::EnabledSwitch& songButton;  // enabled exactly while no song plays
};

class SongPlayer {
  public:
    SongPlayer(PlayingState& state, PointerPlayer& pointer, SongControls controls,
               const toolkit::ProgramDirectory& programDirectory, toolkit::MessageBox& messageBox,
               const toolkit::MonotonicClock& clock);
    SongPlayer(const SongPlayer&) = delete;
    SongPlayer& operator=(const SongPlayer&) = delete;

    // The song button's click.
    void StartSong();
    // The step timer's tick: plays the next line and arms the timer for the step after.
    void OnStepTimer();
    // Plays one line of the song, or ends the song at "End".
    void SongStep();

    bool IsPlaying() const { return playing_; }

  private:
    void EndSong();

    PlayingState& state_;
    PointerPlayer& pointer_;
    SongControls controls_;
    const toolkit::ProgramDirectory& programDirectory_;
    toolkit::MessageBox& messageBox_;
    const toolkit::MonotonicClock& clock_;
    std::istringstream song_;
    bool playing_ = false;
    toolkit::Clock::time_point scheduleStart_{};
    std::int64_t stepsTaken_ = 0;
};

}  // namespace vornic::performance
