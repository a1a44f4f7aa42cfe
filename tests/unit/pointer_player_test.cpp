// The pointer path: which note-offs and note-ons each strike, poll and mute sends.
#include "performance/pointer_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "performance/note_name.h"
#include "support/performance_rig.h"

namespace vornic::performance {
namespace {

using ::testing::ElementsAreArray;
using vornic::testing::PerformanceRig;

struct StrikeCase {
    const char* name;
    std::function<void(PerformanceRig&)> steps;
    std::vector<std::string> sent;
    std::int16_t lastKey;
    bool retrigger;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StrikeCase& c, std::ostream* os) {
    *os << c.name;
}

class PointerStrikeTest : public ::testing::TestWithParam<StrikeCase> {};

// Transposition 36 (note 36 = 0x24), velocity 63 (0x3F), as after start-up.
TEST_P(PointerStrikeTest, SendsExactly) {
    PerformanceRig rig;
    GetParam().steps(rig);
    EXPECT_THAT(rig.Sent(), ElementsAreArray(GetParam().sent));
    EXPECT_EQ(rig.pointer.LastPointerKey(), GetParam().lastKey);
    EXPECT_EQ(rig.state.retrigger, GetParam().retrigger);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerStrikeTest,
    ::testing::Values(
        StrikeCase{"FirstStrikeStopsKeyZeroFirst",
                   [](PerformanceRig& r) { r.pointer.PlayPointerKey(5); },
                   {"80 24 00", "90 29 3F"},
                   5,
                   false},
        StrikeCase{"MovingWithinAndLeavingTheKeySendsNothingMore",
                   [](PerformanceRig& r) {
                       r.leftButton.down = true;
                       r.pointer.PlayPointerKey(5);
                       r.pointer.PollLeftButton();
                       r.pointer.PlayPointerKey(5);  // move within
                       r.pointer.PlayPointerKey(5);  // leave report
                   },
                   {"80 24 00", "90 29 3F"},
                   5,
                   false},
        StrikeCase{"ReachingAnotherKeyAndReturning",
                   [](PerformanceRig& r) {
                       r.leftButton.down = true;
                       r.pointer.PlayPointerKey(5);
                       r.pointer.PlayPointerKey(6);
                       r.pointer.PlayPointerKey(5);
                   },
                   {"80 24 00", "90 29 3F", "80 29 00", "90 2A 3F", "80 2A 00", "90 29 3F"},
                   5,
                   false},
        StrikeCase{"ReleasePollPressSameKeyStrikesAgain",
                   [](PerformanceRig& r) {
                       r.pointer.PlayPointerKey(5);
                       r.leftButton.down = false;
                       r.pointer.PollLeftButton();
                       r.pointer.PlayPointerKey(5);
                   },
                   {"80 24 00", "90 29 3F", "80 29 00", "90 29 3F"},
                   5,
                   false},
        StrikeCase{"ReleaseAndPressWithoutPollSendsNothing",
                   [](PerformanceRig& r) {
                       r.pointer.PlayPointerKey(5);
                       r.pointer.PlayPointerKey(5);
                   },
                   {"80 24 00", "90 29 3F"},
                   5,
                   false},
        StrikeCase{"PollWhileHeldKeepsRetriggerOff",
                   [](PerformanceRig& r) {
                       r.state.retrigger = true;
                       r.leftButton.down = true;
                       r.pointer.PollLeftButton();
                   },
                   {},
                   0,
                   false},
        StrikeCase{"VelocityZeroStillSendsANoteOn",
                   [](PerformanceRig& r) {
                       r.pointer.SetVelocity(0);
                       r.pointer.PlayPointerKey(1);
                   },
                   {"80 24 00", "90 25 00"},
                   1,
                   false},
        StrikeCase{"TranspositionChangedBetweenStrikesStopsTheSoundingNote",
                   [](PerformanceRig& r) {
                       r.pointer.PlayPointerKey(10);  // note 46 sounds
                       r.pointer.SetTransposition(40);
                       r.pointer.PlayPointerKey(12);  // stops 46, not 50
                   },
                   {"80 24 00", "90 2E 3F", "80 2E 00", "90 34 3F"},
                   12,
                   false},
        StrikeCase{"TranspositionChangedTwiceStopsTheNoteOfTheStrike",
                   [](PerformanceRig& r) {
                       r.pointer.SetTransposition(40);
                       r.pointer.PlayPointerKey(10);  // note 50 sounds
                       r.pointer.SetTransposition(20);
                       r.pointer.SetTransposition(63);
                       r.state.retrigger = true;
                       r.pointer.PlayPointerKey(10);  // the same key: stops 50, sounds 73
                   },
                   {"80 28 00", "90 32 3F", "80 32 00", "90 49 3F"},
                   10,
                   false},
        StrikeCase{"FirstStrikeAfterATranspositionChangeStopsKeyZeroUnderTheNewOne",
                   [](PerformanceRig& r) {
                       r.pointer.SetTransposition(40);
                       r.pointer.PlayPointerKey(5);
                   },
                   {"80 28 00", "90 2D 3F"},
                   5,
                   false},
        StrikeCase{"MuteAllBetweenDoesNotChangeTheNextNoteOff",
                   [](PerformanceRig& r) {
                       r.pointer.PlayPointerKey(10);  // note 46
                       r.pointer.SetTransposition(0);
                       r.pointer.MuteAll();
                       r.ClearSent();
                       r.pointer.PlayPointerKey(11);
                   },
                   {"80 2E 00", "90 0B 3F"},
                   11,
                   false},
        StrikeCase{"TwoCallsWithRetriggerTrue",
                   [](PerformanceRig& r) {
                       r.pointer.PlayPointerKey(3);
                       r.state.retrigger = true;
                       r.pointer.PlayPointerKey(7);
                       r.pointer.PlayPointerKey(31);
                   },
                   {"80 24 00", "90 27 3F", "80 27 00", "90 2B 3F", "80 2B 00", "90 43 3F"},
                   31,
                   false},
        StrikeCase{"MuteAllLeavesTheStateAlone",
                   [](PerformanceRig& r) {
                       r.pointer.PlayPointerKey(3);
                       r.state.retrigger = true;
                       r.ClearSent();
                       r.pointer.MuteAll();
                       r.ClearSent();
                   },
                   {},
                   3,
                   true}),
    [](const auto& info) { return info.param.name; });

TEST(PointerMute, SixtyFiveNoteOffsAscendingOnEveryMove) {
    PerformanceRig rig(10);
    rig.pointer.MuteAll();
    rig.pointer.MuteAll();
    const auto& sent = rig.platform.shortMessages;
    ASSERT_EQ(sent.size(), 130u);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const std::uint32_t note = 10 + i % 65;
        EXPECT_EQ(sent[i], note << 8 | 0x80) << "message " << i;
    }
    EXPECT_TRUE(rig.box.shown.empty());
}

TEST(PointerRange, KeySixtyFourAtTranspositionSixtyThreeIsNoteOneTwentySeven) {
    PerformanceRig rig(63, 127);
    rig.pointer.PlayPointerKey(64);
    EXPECT_THAT(rig.Sent(), ElementsAreArray({"80 3F 00", "90 7F 7F"}));
    EXPECT_TRUE(rig.box.shown.empty());
}

TEST(PointerBars, TranspositionShowsTheNameOfItsPitchClass) {
    const std::pair<std::int16_t, const char*> cases[] = {{36, "C"}, {63, "D#"}, {32, "G#"},
                                                          {0, "C"},  {11, "B"},  {13, "C#"}};
    PerformanceRig rig;
    for (const auto& [value, name] : cases) {
        rig.pointer.SetTransposition(value);
        EXPECT_EQ(rig.state.transposition, value);
        EXPECT_EQ(rig.noteName.Text(), name) << value;
    }
    EXPECT_TRUE(rig.Sent().empty());
}

TEST(NoteNames, OutsideAPitchClassIsEmpty) {
    EXPECT_EQ(NoteName(12), "");
    EXPECT_EQ(NoteName(-1), "");
    EXPECT_EQ(NoteName(10), "A#");
}

}  // namespace
}  // namespace vornic::performance
