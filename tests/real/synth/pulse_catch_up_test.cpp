// How the synthesizer's PulseAudio stream is written by the clock after an uncork, step by
// step: nothing while the sink plays what the uncork wrote, then a lead ahead of it, until the
// server's requests are its own again.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "midiout/backends/pulse_catch_up.h"

namespace vornic::midiout {
namespace {

constexpr std::size_t kLead = 256;
constexpr std::size_t kUncorkWrote = 960;
constexpr std::size_t kUntil = 2000;

struct Step {
    enum class Kind { kClock, kRequest, kStop } kind;
    std::size_t elapsed;   // frames since the uncork
    std::size_t expected;  // kClock: frames due; kRequest: 1 when answered in full, 0 when not
};

struct CatchUpCase {
    const char* name;
    std::vector<Step> steps;
    friend void PrintTo(const CatchUpCase& c, std::ostream* os) { *os << c.name; }
};

class PulseCatchUpTest : public ::testing::TestWithParam<CatchUpCase> {};

TEST_P(PulseCatchUpTest, AnswersEachStep) {
    PulseCatchUp catchUp(kLead);
    catchUp.Begin(kUncorkWrote, kUntil);
    const auto& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        switch (step.kind) {
            case Step::Kind::kClock:
                EXPECT_EQ(catchUp.Step(step.elapsed), step.expected) << "step " << i;
                break;
            case Step::Kind::kRequest:
                EXPECT_EQ(catchUp.Answers(step.elapsed) ? 1u : 0u, step.expected) << "step " << i;
                break;
            case Step::Kind::kStop:
                catchUp.Stop();
                break;
        }
    }
}

constexpr auto kClock = Step::Kind::kClock;
constexpr auto kRequest = Step::Kind::kRequest;
constexpr auto kStop = Step::Kind::kStop;

INSTANTIATE_TEST_SUITE_P(
    Steps, PulseCatchUpTest,
    ::testing::Values(
        // The sink may have taken all 960 frames at once: nothing is due until the clock comes
        // within the lead of their end.
        CatchUpCase{"NothingWhileTheUncorkedAudioLasts",
                    {{kClock, 0, 0}, {kClock, 704, 0}, {kClock, 705, 1}}},
        CatchUpCase{"KeepsTheLeadAheadOfTheClock",
                    {{kClock, 800, 96}, {kClock, 900, 100}, {kClock, 900, 0}, {kClock, 1000, 100}}},
        // The server asks for the corked buffer as soon as the sink has taken the uncork's
        // audio, and again as the sink plays on: the clock answers until the end.
        CatchUpCase{
            "RequestsWhileCatchingUpAreLeftToTheClock",
            {{kRequest, 28, 0}, {kClock, 800, 96}, {kRequest, 1999, 0}, {kClock, 900, 100}}},
        CatchUpCase{
            "EndsAtItsTime",
            {{kClock, 1999, 1295}, {kClock, 2000, 0}, {kRequest, 2000, 1}, {kClock, 2100, 0}}},
        CatchUpCase{"RequestAtItsEndIsAnswered", {{kRequest, 2000, 1}, {kClock, 2001, 0}}},
        CatchUpCase{"StopEndsIt", {{kStop, 0, 0}, {kClock, 900, 0}, {kRequest, 28, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornic::midiout
