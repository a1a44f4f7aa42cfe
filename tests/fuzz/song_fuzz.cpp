// Any bytes as haap.txt, played to the end through the real song player over a recording
// device, stepped by a fake clock. While a song plays nothing may raise a box, so every line,
// whatever it holds, must come out as well-formed note messages on keys of the keyboard or
// as nothing; the song must end at its first end mark or at the end of the file, muting
// every key on the way out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "midiout/short_message.h"
#include "performance/song_line.h"
#include "performance/song_player.h"
#include "support/song_rig.h"
#include "support/temp_dir.h"

namespace {

using vornic::fuzzing::Require;
using namespace vornic::performance;
using namespace vornic::testing;

constexpr std::int16_t kSongTransposition = 32;  // what StartSong sets
constexpr std::int16_t kVelocity = 63;
constexpr std::uint32_t kNoteOff = 0x80;
constexpr std::uint32_t kNoteOn = 0x90;

// The song's lines as the file format defines them, counted without the player's reader:
// the number of steps the song takes before it ends.
std::size_t StepsUntilTheEnd(std::string_view song) {
    std::size_t steps = 1;  // the step that finds the end mark or the end of the file
    std::size_t start = 0;
    while (start < song.size()) {
        const std::size_t end = std::min(song.find('\n', start), song.size());
        const std::string_view raw = song.substr(start, end - start);
        std::string_view kept = raw.substr(0, kLongestSongLine);
        // Only what is cut off a long line may hide an end mark's trailing text.
        const std::string_view cut = raw.substr(kept.size());
        const bool cutIsBlank = cut.find_first_not_of(" \r") == std::string_view::npos;
        if (kept.ends_with('\r')) {
            kept.remove_suffix(1);
        }
        while (kept.starts_with(' ')) {
            kept.remove_prefix(1);
        }
        while (kept.ends_with(' ')) {
            kept.remove_suffix(1);
        }
        if (cutIsBlank && kept == "End") {
            return steps;
        }
        ++steps;
        start = end + 1;
    }
    return steps;
}

// The reader gives every line once, without its line end, cut to its bound.
void CheckLineReader(std::string_view song) {
    std::istringstream in{std::string(song)};
    std::string line;
    bool tailBlank = true;
    std::size_t linesRead = 0;
    while (ReadSongLine(in, line, tailBlank)) {
        ++linesRead;
        Require(line.size() <= kLongestSongLine, "a song line is cut to its bound");
        Require(line.find('\n') == std::string::npos, "a song line holds no line end");
        SongLineValue(line);  // any line has a value or none, without undefined behaviour
    }
    const std::size_t lines = static_cast<std::size_t>(std::count(song.begin(), song.end(), '\n')) +
                              (song.empty() || song.back() == '\n' ? 0 : 1);
    Require(linesRead == lines, "the reader gives each line of the file once");
}

// One process writes every input as the song into its own directory, in memory where
// there is a tmpfs (scripts/fuzz.sh points TMPDIR there).
const TempDir& SongDirectory() {
    static const TempDir directory;
    return directory;
}

void CheckMessages(const std::vector<std::uint32_t>& sent) {
    for (const std::uint32_t message : sent) {
        const auto unpacked = vornic::midiout::UnpackShortMessage(message);
        const std::uint32_t status = unpacked.bytes[0];
        const std::uint32_t note = unpacked.bytes[1];
        const std::uint32_t value = unpacked.bytes[2];
        Require(message >> 24 == 0, "a short message has three bytes");
        Require(status >= 0x80 && status <= 0xEF, "a channel message's status byte");
        Require(note <= 127 && value <= 127, "data bytes are 0..127");
        Require(status == kNoteOn || status == kNoteOff, "a song sends only notes on channel 1");
        Require(note >= kSongTransposition && note < kSongTransposition + kKeyCount,
                "a song's note is a key of the keyboard at the song's transposition");
        Require(value == (status == kNoteOn ? kVelocity : 0),
                "note-ons at the chosen velocity, note-offs at 0");
    }
}

void CheckPlay(std::string_view song) {
    SongRig rig(SongDirectory().Path(), 10, kVelocity);
    SongDirectory().Write(kSongFileName, song);
    rig.song.StartSong();
    Require(rig.box.shown.empty(), "starting a readable song shows no box");
    Require(rig.song.IsPlaying(), "a readable song starts");
    rig.ClearSent();

    const std::size_t expectedSteps = StepsUntilTheEnd(song);
    std::size_t steps = 0;
    while (rig.song.IsPlaying() && steps < expectedSteps) {
        Require(rig.timer.IsRunning(), "the step timer runs while the song plays");
        rig.clock.now = rig.timer.dueAt;
        rig.song.OnStepTimer();
        ++steps;
    }
    Require(!rig.song.IsPlaying(), "the song has ended by its end mark or the file's end");
    Require(steps == expectedSteps, "the song ends at its first end mark or the file's end");
    Require(rig.box.shown.empty(), "a playing song shows no box");
    Require(!rig.timer.IsRunning() && rig.button.IsEnabled(),
            "the end stops the timer and gives the button back");

    const auto& sent = rig.platform.shortMessages;
    CheckMessages(sent);
    Require(sent.size() >= static_cast<std::size_t>(kKeyCount), "the end mutes every key");
    for (std::size_t key = 0; key < static_cast<std::size_t>(kKeyCount); ++key) {
        Require(sent[sent.size() - kKeyCount + key] == ((kSongTransposition + key) << 8 | kNoteOff),
                "the song's last messages are a note-off for every key, lowest first");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view song(reinterpret_cast<const char*>(data), size);
    CheckLineReader(song);
    CheckPlay(song);
    return 0;
}
