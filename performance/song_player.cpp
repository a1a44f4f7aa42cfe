#include "performance/song_player.h"

#include <string>
#include <utility>

#include "performance/data_file.h"

#include "performance/song_line.h"

namespace vornic::performance {
namespace {

constexpr int kSongDeviceEntry = 0;
constexpr int kSongInstrumentEntry = 9;
constexpr int kSongTransposition = 32;
constexpr std::int16_t kHoldFrom = 100;
// A note step strikes key v + 7 and then key v + 31; both must be keys of the keyboard.
constexpr std::int16_t kLowestNote = -7;
constexpr std::int16_t kHighestNote = 33;

}  // namespace

SongPlayer::SongPlayer(PlayingState& state, PointerPlayer& pointer, SongControls controls,
                       const toolkit::ProgramDirectory& programDirectory,
                       toolkit::MessageBox& messageBox, const toolkit::MonotonicClock& clock)
    : state_(state),
      pointer_(pointer),
      controls_(controls),
      programDirectory_(programDirectory),
      messageBox_(messageBox),
      clock_(clock) {}

void SongPlayer::StartSong() {
    if (IsPlaying()) {
        return;
    }
    const auto file = programDirectory_.Path() / kSongFileName;
    // Read whole at the start: each step then only takes its line from memory, and a file
    // that never ends (a FIFO, a device) cannot hold up a step, or Power after it.
    DataFileRead read = ReadDataFile(file, kMostSongBytes);
    // Nothing has been touched yet: the device, instrument and button stay as they are.
    if (!read.error.empty()) {
        messageBox_.Show("The song file " + file.string() + " could not be opened: " + read.error +
                         ".");
        return;
    }
    if (read.cut) {
        // Lines after the end mark are never played: a long file is refused only when its
        // end mark does not come within the bound. Cut there, the song could end inside a
        // number and play a wrong note.
        const auto length = SongLengthToEnd(read.bytes);
        if (!length) {
            messageBox_.Show("The song file " + file.string() + " is larger than " +
                             std::to_string(kMostSongBytes) +
                             " bytes, and no line \"End\" comes within them; the song does not "
                             "start.");
            return;
        }
        read.bytes.resize(*length);
    }
    song_ = std::istringstream(std::move(read.bytes));
    playing_ = true;
    if (controls_.devices.ListCount() > kSongDeviceEntry) {
        controls_.devices.Select(kSongDeviceEntry);
    }
    if (controls_.instruments.ListCount() > kSongInstrumentEntry) {
        controls_.instruments.Select(kSongInstrumentEntry);
    }
    controls_.transposition.SetValue(kSongTransposition);
    scheduleStart_ = clock_.Now();
    stepsTaken_ = 0;
    controls_.stepTimer.StartOnce(kSongStepInterval);
    controls_.songButton.SetEnabled(false);
}

void SongPlayer::OnStepTimer() {
    SongStep();
    if (!IsPlaying()) {
        return;
    }
    ++stepsTaken_;
    // Step k falls due at start + k x 150 ms, so a late tick shortens the wait for the next
    // one instead of pushing the rest of the song back.
    const auto now = clock_.Now();
    auto due = scheduleStart_ + (stepsTaken_ + 1) * kSongStepInterval;
    if (now - due > kSongStepInterval) {
        // More than a whole step behind (the window was held up): rushing through the missed
        // steps would garble the tune, so the tempo resumes from this step instead.
        scheduleStart_ = now + kSongStepInterval - (stepsTaken_ + 1) * kSongStepInterval;
        due = now + kSongStepInterval;
    }
    controls_.stepTimer.StartOnce(std::max(due - now, toolkit::Clock::duration::zero()));
}

void SongPlayer::SongStep() {
    if (!IsPlaying()) {
        return;
    }
    std::string line;
    bool tailBlank = true;
    // A file that ends without its end mark ends the song there, as the mark would.
    if (!ReadSongLine(song_, line, tailBlank) || (tailBlank && IsEndLine(line))) {
        EndSong();
        return;
    }
    const std::optional<std::int16_t> value = SongLineValue(line);
    // Values that name no key, or do not fit 16 bits, play nothing; the song goes on.
    if (value && *value < kHoldFrom && *value >= kLowestNote && *value <= kHighestNote) {
        pointer_.PlayPointerKey(static_cast<std::int16_t>(*value + 7));
        pointer_.PlayPointerKey(static_cast<std::int16_t>(*value + 31));
    }
    state_.retrigger = true;
}

void SongPlayer::EndSong() {
    playing_ = false;
    song_ = std::istringstream();
    controls_.stepTimer.Stop();
    controls_.songButton.SetEnabled(true);
    pointer_.MuteAll();
}

}  // namespace vornic::performance
