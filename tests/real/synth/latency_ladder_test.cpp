// How an audio output's buffer follows what the machine holds: up a step at each underrun that
// counts, down a step after a long calm, and back to a step that ran dry only after longer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "midiout/backends/latency_ladder.h"
#include "midiout/backends/latency_reports.h"

namespace vornic::midiout {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Time = LatencyLadder::Time;

constexpr std::size_t kSmallest = 128;
constexpr std::size_t kLargest = 1000;  // not a step: the top is 512
constexpr Time kCalm = seconds(60);
constexpr Time kSettle = milliseconds(100);

struct Event {
    enum class Kind { kUnderrun, kTick } kind;
    Time at;
    std::size_t expectedFrames;  // the buffer after the event
};

Event Underrun(Time at, std::size_t frames) {
    return {Event::Kind::kUnderrun, at, frames};
}
Event Tick(Time at, std::size_t frames) {
    return {Event::Kind::kTick, at, frames};
}

struct LadderCase {
    const char* name;
    std::vector<Event> events;
    friend void PrintTo(const LadderCase& c, std::ostream* os) { *os << c.name; }
};

class LatencyLadderTest : public ::testing::TestWithParam<LadderCase> {};

TEST_P(LatencyLadderTest, FollowsEachEvent) {
    LatencyLadder ladder(kSmallest, kLargest, kCalm, kSettle, Time{0});
    EXPECT_EQ(ladder.Frames(), kSmallest);
    std::size_t frames = kSmallest;
    for (std::size_t i = 0; i < GetParam().events.size(); ++i) {
        const Event& event = GetParam().events[i];
        const auto change = event.kind == Event::Kind::kUnderrun ? ladder.OnUnderrun(event.at)
                                                                 : ladder.OnTick(event.at);
        EXPECT_EQ(ladder.Frames(), event.expectedFrames) << "after event " << i;
        // A change is reported exactly when the buffer changed, from what it was.
        EXPECT_EQ(change.has_value(), event.expectedFrames != frames) << "after event " << i;
        if (change) {
            EXPECT_EQ(change->frames, event.expectedFrames);
            EXPECT_EQ(change->fromFrames, frames);
            EXPECT_EQ(change->reason, event.kind == Event::Kind::kUnderrun
                                          ? LatencyLadder::Reason::kUnderrun
                                          : LatencyLadder::Reason::kCalm);
        }
        frames = ladder.Frames();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LatencyLadderTest,
    ::testing::Values(
        LadderCase{"NoUnderrunKeepsTheSmallest", {Tick(seconds(1), 128), Tick(seconds(600), 128)}},
        LadderCase{"FirstUnderrunCountsAtOnce", {Underrun(milliseconds(1), 256)}},
        LadderCase{
            "EachCountingUnderrunDoublesUpToTheLargestStep",
            {Underrun(seconds(1), 256), Underrun(seconds(2), 512), Underrun(seconds(3), 512)}},
        // The stall that made the change still runs: the larger buffer is not full yet.
        LadderCase{"UnderrunsWhileSettlingDoNotCount",
                   {Underrun(seconds(1), 256), Underrun(seconds(1) + milliseconds(99), 256),
                    Underrun(seconds(1) + milliseconds(100), 512)}},
        LadderCase{"ALongCalmTakesItDownAStep",
                   {Underrun(seconds(1), 256), Underrun(seconds(2), 512), Tick(seconds(61), 512),
                    Tick(seconds(62), 256), Tick(seconds(121), 256), Tick(seconds(122), 128),
                    Tick(seconds(1000), 128)}},
        // The calm counts from the last underrun, also from one at the top or while settling
        // that changed nothing.
        LadderCase{"AnUnderrunStartsTheCalmAgain",
                   {Underrun(seconds(1), 256), Underrun(seconds(30), 512),
                    Underrun(seconds(50), 512), Tick(seconds(89), 512), Tick(seconds(110), 256)}},
        // Down to 128 after a calm, dry again: the next try at 128 waits twice as long, and
        // after another failure four times as long; 256, never failed below, waits the base.
        LadderCase{"AStepThatRanDryAgainIsRetriedAfterTwiceTheCalm",
                   {Underrun(seconds(0), 256), Tick(seconds(60), 128), Underrun(seconds(70), 256),
                    Tick(seconds(189), 256), Tick(seconds(190), 128), Underrun(seconds(200), 256),
                    Tick(seconds(439), 256), Tick(seconds(440), 128)}},
        // Growing from a step reached by going down does not count against the step above.
        LadderCase{"OnlyTheStepTriedDownIsMarked",
                   {Underrun(seconds(0), 256), Underrun(seconds(1), 512), Tick(seconds(61), 256),
                    Underrun(seconds(65), 512), Tick(seconds(184), 512), Tick(seconds(185), 256),
                    Tick(seconds(244), 256), Tick(seconds(245), 128)}}));

// A server that rounds the stream up (PipeWire's quantum) sets the first step; the top stays.
TEST(LatencyLadder, StartsAtTheFloorTheServerHolds) {
    LatencyLadder ladder(kSmallest, 4096, kCalm, kSettle, Time{0});
    ladder.RaiseFloor(100);  // below the first step: nothing changes
    EXPECT_EQ(ladder.Frames(), kSmallest);
    ladder.RaiseFloor(768);
    EXPECT_EQ(ladder.Frames(), 768u);
    std::vector<std::size_t> steps{ladder.Frames()};
    for (Time at = seconds(1); !ladder.AtTop(); at += seconds(1)) {
        ASSERT_TRUE(ladder.OnUnderrun(at));
        steps.push_back(ladder.Frames());
    }
    EXPECT_EQ(steps, (std::vector<std::size_t>{768, 1536, 3072}));
    // Above the top: the one step there is.
    ladder.RaiseFloor(8192);
    EXPECT_EQ(ladder.Frames(), 8192u);
    EXPECT_TRUE(ladder.AtTop());
}

TEST(LatencyChangeReport, SaysTheNewBufferAndWhy) {
    EXPECT_EQ(DescribeLatencyChange({256, 128, LatencyLadder::Reason::kUnderrun, Time{0}}, 48000),
              "the synthesizer's buffer is now 256 frames (5.3 ms), up from 128: the sound "
              "server found it empty");
    EXPECT_EQ(
        DescribeLatencyChange(
            {1024, 2048, LatencyLadder::Reason::kCalm, seconds(300) + milliseconds(400)}, 44100),
        "the synthesizer's buffer is now 1024 frames (23.2 ms), down from 2048: it did not "
        "run empty in 300 s of playing");
}

}  // namespace
}  // namespace vornic::midiout
