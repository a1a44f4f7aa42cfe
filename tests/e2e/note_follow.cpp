// Tells which song notes were played in a recording of the built-in synthesizer. A song step
// strikes a key and at once the key two octaves above it, and on a glockenspiel the first
// rings on through its note-off; its partials are not harmonic either, so no pitch detector
// names the notes reliably. Instead each attack heard is compared with the same instrument
// rendered offline playing the same step for every candidate note, by the shape of its
// spectrum on a semitone grid. Prints the notes heard (the upper, sounding note of each
// step), then "note-follow: PASS" when they begin with the expected notes, else FAIL.
// A note struck twice in a row is counted once on both sides: on a loaded machine the audio
// server may drop or stretch a few milliseconds, which can split or merge attacks of one
// pitch, but never changes the order of the pitches.
// Usage: note_follow <raw s16 stereo file> <rate> <soundfont> <program> <expected note>...
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "raw_audio.h"
#include "real/synth/audio_analysis.h"

namespace {

constexpr int kLowestCandidate = 56;  // song notes run from 56 to 96
constexpr int kHighestCandidate = 100;
constexpr double kAnalysisMs = 120;  // from just after the attack
constexpr double kSkipAttackMs = 15;
constexpr double kHopMs = 10;
constexpr double kOnsetRise = 1.8;    // a level this many times the one before is a new note
constexpr double kQuietest = 0.0015;  // quieter windows start no note

using Fingerprint = std::vector<double>;

// The level at every semitone from MIDI 36 to 127, compressed, as a unit vector.
Fingerprint SpectrumShape(std::span<const float> part, int rate) {
    Fingerprint shape;
    for (int note = 36; note <= 127; ++note) {
        const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        if (hz >= rate / 2.0) {
            break;
        }
        shape.push_back(std::sqrt(vornic::testing::MagnitudeAt(part, rate, hz)));
    }
    double norm = 0;
    for (double v : shape) {
        norm += v * v;
    }
    norm = std::sqrt(norm);
    for (double& v : shape) {
        v = norm > 0 ? v / norm : 0;
    }
    return shape;
}

double Similarity(const Fingerprint& a, const Fingerprint& b) {
    double dot = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        dot += a[i] * b[i];
    }
    return dot;
}

struct Synth {
    std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings{
        new_fluid_settings(), delete_fluid_settings};
    std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth{nullptr,
                                                                        delete_fluid_synth};
};

std::vector<Fingerprint> RenderReferences(const char* soundfont, int program, int rate) {
    Synth s;
    fluid_settings_setnum(s.settings.get(), "synth.sample-rate", rate);
    s.synth.reset(new_fluid_synth(s.settings.get()));
    if (!s.synth || fluid_synth_sfload(s.synth.get(), soundfont, 1) == FLUID_FAILED) {
        std::fprintf(stderr, "note-follow: cannot load %s\n", soundfont);
        std::exit(2);
    }
    fluid_synth_program_change(s.synth.get(), 0, program);
    const auto skip = static_cast<std::size_t>(rate * kSkipAttackMs / 1000);
    const auto length = static_cast<std::size_t>(rate * kAnalysisMs / 1000);
    std::vector<Fingerprint> references;
    for (int note = kLowestCandidate; note <= kHighestCandidate; ++note) {
        std::vector<float> left(skip + length), right(skip + length);
        // What a song step sends: the lower key struck and stopped, then the upper one.
        fluid_synth_noteon(s.synth.get(), 0, note - 24, 63);
        fluid_synth_noteoff(s.synth.get(), 0, note - 24);
        fluid_synth_noteon(s.synth.get(), 0, note, 63);
        fluid_synth_write_float(s.synth.get(), static_cast<int>(left.size()), left.data(), 0, 1,
                                right.data(), 0, 1);
        fluid_synth_all_sounds_off(s.synth.get(), 0);
        std::vector<float> silence(rate);  // let the reverb die away
        fluid_synth_write_float(s.synth.get(), rate, silence.data(), 0, 1, silence.data(), 0, 1);
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] += right[i];
        }
        references.push_back(SpectrumShape(std::span(left).subspan(skip, length), rate));
    }
    return references;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s <raw file> <rate> <soundfont> <program> <note>...\n",
                     argv[0]);
        return 2;
    }
    const int rate = std::stoi(argv[2]);
    const int program = std::stoi(argv[4]);
    std::vector<int> expected;
    for (int i = 5; i < argc; ++i) {
        const int note = std::stoi(argv[i]);
        if (expected.empty() || expected.back() != note) {
            expected.push_back(note);
        }
    }
    const std::vector<Fingerprint> references = RenderReferences(argv[3], program, rate);
    const std::vector<float> audio = vornic::testing::ReadMono(argv[1]);

    // Onsets: a window whose level jumps well above the one before.
    const auto hop = static_cast<std::size_t>(rate * kHopMs / 1000);
    const auto skip = static_cast<std::size_t>(rate * kSkipAttackMs / 1000);
    const auto length = static_cast<std::size_t>(rate * kAnalysisMs / 1000);
    std::vector<int> heard;
    double previous = 1;
    for (std::size_t at = 0; at + hop <= audio.size(); at += hop) {
        const double level = vornic::testing::Rms(std::span(audio).subspan(at, hop));
        const bool onset = level >= kQuietest && level > kOnsetRise * previous;
        previous = level;
        if (!onset || at + skip + length > audio.size()) {
            continue;
        }
        const Fingerprint shape = SpectrumShape(std::span(audio).subspan(at + skip, length), rate);
        int best = -1;
        double bestSimilarity = 0;
        for (std::size_t i = 0; i < references.size(); ++i) {
            const double similarity = Similarity(shape, references[i]);
            if (similarity > bestSimilarity) {
                bestSimilarity = similarity;
                best = kLowestCandidate + static_cast<int>(i);
            }
        }
        std::printf("note-follow: onset at %.0f ms: note %d (similarity %.3f)\n",
                    1000.0 * static_cast<double>(at) / rate, best, bestSimilarity);
        if (heard.empty() || heard.back() != best) {
            heard.push_back(best);
        }
        at += length;  // one note per attack
        previous = 1;
    }
    std::string heardText, expectedText;
    for (int n : heard) {
        heardText += std::to_string(n) + " ";
    }
    for (int n : expected) {
        expectedText += std::to_string(n) + " ";
    }
    const bool pass = heard.size() >= expected.size() &&
                      std::equal(expected.begin(), expected.end(), heard.begin());
    std::printf("note-follow: heard %s\nnote-follow: expected %s\nnote-follow: %s\n",
                heardText.c_str(), expectedText.c_str(), pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
