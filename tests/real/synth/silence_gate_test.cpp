// When the synthesizer's PulseAudio stream corks: the gate's rules step by step, then fed with
// what FluidSynth really renders after a note is let go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "midiout/backends/fluid_soundfont.h"
#include "midiout/backends/fluid_synth_backend.h"
#include "midiout/backends/silence_gate.h"

namespace vornic::midiout {
namespace {

constexpr std::size_t kBlock = 128;
constexpr std::size_t kQuiet = 4 * kBlock;

enum class Step {
    kSilentBlock,  // zeros, no voice
    kFloorBlock,   // FluidSynth's reverb floor (~1e-8), no voice
    kFaintBlock,   // one sample just above the gate's threshold, no voice
    kVoiceBlock,   // zeros while a voice plays (one that has not begun to sound)
    kMessage,
};

struct GateCase {
    const char* name;
    std::vector<Step> steps;
    // Per step: for a block whether the gate corks, for a message whether it must uncork.
    std::vector<bool> expected;
    friend void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
};

class SilenceGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(SilenceGateTest, AnswersEachStep) {
    const GateCase& c = GetParam();
    ASSERT_EQ(c.steps.size(), c.expected.size());
    SilenceGate gate(kQuiet);
    std::vector<float> block(2 * kBlock);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        std::fill(block.begin(), block.end(), 0.0f);
        bool answer = false;
        switch (c.steps[i]) {
            case Step::kMessage:
                answer = gate.OnMessage();
                break;
            case Step::kFloorBlock:
                std::fill(block.begin(), block.end(), 1.05e-8f);
                answer = gate.OnBlock(block, kBlock, 0);
                break;
            case Step::kFaintBlock:
                block[kBlock + 3] = -1.2f * SilenceGate::kInaudible;
                answer = gate.OnBlock(block, kBlock, 0);
                break;
            case Step::kVoiceBlock:
                answer = gate.OnBlock(block, kBlock, 1);
                break;
            case Step::kSilentBlock:
                answer = gate.OnBlock(block, kBlock, 0);
                break;
        }
        EXPECT_EQ(answer, c.expected[i]) << "step " << i;
    }
}

using enum Step;
INSTANTIATE_TEST_SUITE_P(
    Steps, SilenceGateTest,
    ::testing::Values(
        // Four silent blocks make the quiet span; the fourth corks.
        GateCase{"CorksAfterTheQuietSpan",
                 {kSilentBlock, kSilentBlock, kSilentBlock, kSilentBlock, kMessage, kMessage},
                 {false, false, false, true, true, false}},
        GateCase{"ReverbFloorCountsAsSilence",
                 {kFloorBlock, kFloorBlock, kFloorBlock, kFloorBlock},
                 {false, false, false, true}},
        GateCase{"FaintSampleStartsTheCountAgain",
                 {kSilentBlock, kSilentBlock, kSilentBlock, kFaintBlock, kSilentBlock, kSilentBlock,
                  kSilentBlock, kSilentBlock},
                 {false, false, false, false, false, false, false, true}},
        GateCase{"PlayingVoiceKeepsItOpen",
                 {kVoiceBlock, kVoiceBlock, kVoiceBlock, kVoiceBlock, kVoiceBlock, kSilentBlock},
                 {false, false, false, false, false, false}},
        // The block after a message may have been rendered before the synthesizer took it.
        GateCase{"MessageStartsTheCountAgain",
                 {kSilentBlock, kSilentBlock, kSilentBlock, kMessage, kSilentBlock, kSilentBlock,
                  kSilentBlock, kSilentBlock, kSilentBlock},
                 {false, false, false, false, false, false, false, false, true}},
        // Once uncorked, the stream corks again only after a whole quiet span.
        GateCase{"CorksAgainAfterAnotherQuietSpan",
                 {kSilentBlock, kSilentBlock, kSilentBlock, kSilentBlock, kMessage, kSilentBlock,
                  kSilentBlock, kSilentBlock, kSilentBlock, kSilentBlock, kMessage},
                 {false, false, false, true, true, false, false, false, false, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the synthesizer renders after a key is let go, block by block, as the stream would
// carry it, until the gate corks.
struct Fade {
    std::size_t voicesGone = 0;   // first block rendered with no voice left
    std::size_t lastAudible = 0;  // last block with a sample at or above the threshold
    std::size_t corked = 0;       // the block at which the gate corked; 0: never
    std::size_t quietBlocks = 0;  // the gate's quiet span
};

Fade FadeOfReleasedNote(int program) {
    FluidSynthBackend backend(kSystemSoundfontDir, SynthAudio::kNone);
    auto opened = backend.Open(kBuiltinSynthName);
    EXPECT_EQ(opened.code, ErrorCode::kNone) << opened.detail;
    if (!opened.device) {
        return {};
    }
    FluidEngine& engine = *backend.Engine();
    const auto rate = static_cast<std::size_t>(engine.SampleRate());
    Fade fade;
    fade.quietBlocks = rate / 5 / kBlock;
    SilenceGate gate(fade.quietBlocks * kBlock);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    std::vector<float> both(2 * kBlock);
    const auto renderBlock = [&] {
        engine.Render(left, right);
        std::copy(left.begin(), left.end(), both.begin());
        std::copy(right.begin(), right.end(), both.begin() + kBlock);
        return gate.OnBlock(both, kBlock, engine.ActiveVoices());
    };

    opened.device->Send(std::vector<std::uint8_t>{0xC0, static_cast<std::uint8_t>(program)});
    opened.device->Send(std::vector<std::uint8_t>{0x90, 69, 110});
    gate.OnMessage();
    for (std::size_t i = 0; i < rate / 2 / kBlock; ++i) {
        EXPECT_FALSE(renderBlock()) << "corked while the key was held";
    }
    opened.device->Send(std::vector<std::uint8_t>{0x80, 69, 0});
    gate.OnMessage();
    for (std::size_t block = 1; block < 20 * rate / kBlock && fade.corked == 0; ++block) {
        if (renderBlock()) {
            fade.corked = block;
        }
        if (fade.voicesGone == 0 && engine.ActiveVoices() == 0) {
            fade.voicesGone = block;
        }
        const bool audible = std::any_of(both.begin(), both.end(), [](float sample) {
            return std::fabs(sample) >= SilenceGate::kInaudible;
        });
        if (audible) {
            fade.lastAudible = block;
        }
    }
    return fade;
}

class SilenceGateFadeTest : public ::testing::TestWithParam<int> {};

// The stream corks only after the release and the reverb have fallen below what a 24-bit
// sample shows and stayed there for the quiet span; the reverb rings on after the last voice
// has ended, so the voice count alone would cut the tail.
TEST_P(SilenceGateFadeTest, CorksOnlyOnceTheTailHasDiedAway) {
    const Fade fade = FadeOfReleasedNote(GetParam());
    ASSERT_NE(fade.corked, 0u) << "never corked";
    ASSERT_NE(fade.voicesGone, 0u);
    EXPECT_GT(fade.lastAudible, fade.voicesGone) << "nothing rang on after the voices ended";
    EXPECT_EQ(fade.corked, fade.lastAudible + fade.quietBlocks);
}

INSTANTIATE_TEST_SUITE_P(Programs, SilenceGateFadeTest,
                         ::testing::Values(0, 19, 73),  // piano, organ, flute
                         [](const auto& info) { return "Program" + std::to_string(info.param); });

}  // namespace
}  // namespace vornic::midiout
