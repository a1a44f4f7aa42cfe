// Tells whether a recording of the built-in synthesizer holds one note at the expected pitch:
// from the first sound, past the attack, the fundamental found by autocorrelation must lie
// within 1% of the expected frequency (a semitone is 6%). Prints what it heard, then
// "note-pitch: PASS" or FAIL; exits 0 only on a pass.
// Usage: note_pitch <raw s16 stereo file> <rate> <expected Hz>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "raw_audio.h"
#include "real/synth/audio_analysis.h"

namespace {

constexpr double kSoundLevel = 0.003;  // silence is 0 here, or a bit of dither
constexpr double kSkipAttackMs = 300;  // a bowed string takes its time to settle
constexpr double kAnalysisMs = 250;
constexpr double kTolerance = 0.01;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <raw file> <rate> <expected Hz>\n", argv[0]);
        return 2;
    }
    const int rate = std::stoi(argv[2]);
    const double expected = std::stod(argv[3]);
    const std::vector<float> audio = vornic::testing::ReadMono(argv[1]);

    std::size_t onset = 0;
    while (onset < audio.size() && std::fabs(audio[onset]) < kSoundLevel) {
        ++onset;
    }
    const auto skip = static_cast<std::size_t>(rate * kSkipAttackMs / 1000);
    const auto length = static_cast<std::size_t>(rate * kAnalysisMs / 1000);
    if (onset + skip + length > audio.size()) {
        std::printf("note-pitch: %s in %.0f ms of recording\nnote-pitch: FAIL\n",
                    onset == audio.size() ? "no sound" : "too little of the note",
                    1000.0 * static_cast<double>(audio.size()) / rate);
        return 1;
    }
    const auto held = std::span(audio).subspan(onset + skip, length);
    const double pitch = vornic::testing::PitchByAutocorrelation(held, rate, 50, 2000);
    const bool pass = std::fabs(pitch - expected) <= kTolerance * expected;
    std::printf(
        "note-pitch: sound from %.0f ms, level %.4f; %.2f Hz heard, %.2f Hz expected\n"
        "note-pitch: %s\n",
        1000.0 * static_cast<double>(onset) / rate, vornic::testing::Rms(held), pitch, expected,
        pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
