// The bookkeeping that keeps the JACK port from handing RtMidi a message its ring has no room
// for: the ring's size as measured, what a count of cycles proves taken, and no more.
#include "midiout/backends/jack_send_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vornic::midiout {
namespace {

constexpr std::size_t kNoteOff = 3;
// The number of 3-byte messages the ring holds (2340 x 7 = 16380 bytes).
constexpr int kNoteOffsInRing = 2340;

// Sends message after message at one count, without a cycle in between, until the first
// refusal: the number that fitted.
int FillAt(JackSendBudget& budget, std::uint64_t cycles, std::size_t messageBytes) {
    int fitted = 0;
    while (budget.TryQueue(messageBytes, cycles)) {
        ++fitted;
    }
    return fitted;
}

struct FillCase {
    std::string name;
    std::vector<std::size_t> before;  // messages queued first, at the same count
    std::size_t messageBytes;
    int fits;  // how many more of messageBytes fit after them
};

class JackSendBudgetFillTest : public ::testing::TestWithParam<FillCase> {};

// The figures RtMidi's ring showed with a stopped server.
TEST_P(JackSendBudgetFillTest, HoldsWhatRtMidisRingHolds) {
    const FillCase& fill = GetParam();
    JackSendBudget budget;
    for (const std::size_t bytes : fill.before) {
        ASSERT_TRUE(budget.TryQueue(bytes, 0));
    }
    EXPECT_EQ(FillAt(budget, 0, fill.messageBytes), fill.fits);
    EXPECT_LE(budget.Queued(), JackSendBudget::kRingBytes);
}

std::vector<std::size_t> NoteOffs(int count) {
    return std::vector<std::size_t>(static_cast<std::size_t>(count), kNoteOff);
}

INSTANTIATE_TEST_SUITE_P(
    Measured, JackSendBudgetFillTest,
    ::testing::Values(FillCase{"NoteOffs", {}, kNoteOff, kNoteOffsInRing},
                      FillCase{"OneByte", {}, 1, 3276}, FillCase{"TwoBytes", {}, 2, 2730},
                      FillCase{"EightBytes", {}, 8, 1365},
                      FillCase{"SixBytesIntoTheLastTen", NoteOffs(2339), 6, 1},
                      FillCase{"SevenBytesIntoTheLastTen", NoteOffs(2339), 7, 0},
                      FillCase{"LargestMessage", {}, 16379, 1},
                      FillCase{"TooLargeForAnyRing", {}, 16380, 0}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST(JackSendBudgetTest, OnlyAMessageLargerThanTheRingNeverFits) {
    EXPECT_FALSE(JackSendBudget::NeverFits(16379));
    EXPECT_TRUE(JackSendBudget::NeverFits(16380));
}

// Full at count 10: what was queued since count 10 is taken by count 13, not before.
TEST(JackSendBudgetTest, RoomComesBackThreeCyclesAfterTheCountThatWasRead) {
    JackSendBudget budget;
    ASSERT_EQ(FillAt(budget, 10, kNoteOff), kNoteOffsInRing);
    EXPECT_EQ(budget.CyclesForRoom(), 13u);
    EXPECT_FALSE(budget.TryQueue(kNoteOff, 11));
    EXPECT_FALSE(budget.TryQueue(kNoteOff, 12));
    EXPECT_EQ(FillAt(budget, 13, kNoteOff), kNoteOffsInRing);
}

// What was queued after the count was last read is not proven taken by that count's target:
// the port waits once more, for a target that covers it.
TEST(JackSendBudgetTest, MessagesQueuedAfterTheReadingWaitForALaterTarget) {
    JackSendBudget budget;
    ASSERT_TRUE(budget.TryQueue(kNoteOff, 10));  // the reading at 10 proves nothing queued
    ASSERT_EQ(FillAt(budget, 12, kNoteOff), kNoteOffsInRing - 1);
    ASSERT_EQ(budget.CyclesForRoom(), 13u);

    EXPECT_FALSE(budget.TryQueue(kNoteOff, 13));
    EXPECT_EQ(budget.CyclesForRoom(), 16u);
    EXPECT_FALSE(budget.TryQueue(kNoteOff, 15));
    EXPECT_EQ(FillAt(budget, 16, kNoteOff), kNoteOffsInRing);
}

// A count reaching a mark's target frees what was queued before the mark's last reading,
// and keeps what came after it.
TEST(JackSendBudgetTest, AReadingFreesWhatCameBeforeTheMarkOnly) {
    const std::size_t cost = JackSendBudget::Cost(kNoteOff);
    JackSendBudget budget;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(budget.TryQueue(kNoteOff, 10));
    }
    // The last of the 1000 came after the last reading of 10: it stays, with the one sent now.
    ASSERT_TRUE(budget.TryQueue(kNoteOff, 13));
    EXPECT_EQ(budget.Queued(), 2 * cost);
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(budget.TryQueue(kNoteOff, 14));
    }
    ASSERT_TRUE(budget.TryQueue(kNoteOff, 15));
    EXPECT_EQ(budget.Queued(), 503 * cost);
    // 16 frees the last of the 1000 only: the one at 13 came after its reading.
    ASSERT_TRUE(budget.TryQueue(kNoteOff, 16));
    EXPECT_EQ(budget.Queued(), 503 * cost);
}

// The mute strip's 65 note-offs a move, a move every cycle, for ten seconds of cycles: never a
// refusal, and never more queued than about six cycles' worth.
TEST(JackSendBudgetTest, ASteadyStreamIsNeverHeldUp) {
    constexpr int kPerCycle = 65;
    JackSendBudget budget;
    std::size_t mostQueued = 0;
    for (std::uint64_t cycle = 0; cycle < 2000; ++cycle) {
        for (int message = 0; message < kPerCycle; ++message) {
            ASSERT_TRUE(budget.TryQueue(kNoteOff, cycle)) << "cycle " << cycle;
        }
        mostQueued = std::max(mostQueued, budget.Queued());
    }
    EXPECT_LE(mostQueued, 6 * kPerCycle * JackSendBudget::Cost(kNoteOff));
}

}  // namespace
}  // namespace vornic::midiout
