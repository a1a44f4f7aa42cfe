// Song auto-play: what each step sends, how the song starts and ends, and its schedule.
#include "performance/song_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/song_rig.h"
#include "support/temp_dir.h"

namespace vornic::performance {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using namespace std::chrono_literals;
using namespace vornic::testing;

// Made before the rig, which reads its song from there.
struct SongFolder {
    TempDir dir;
};

// The song file in a folder of the test's own, instrument 44 chosen as start-up would, and
// the start-up messages cleared.
struct SongTestRig : SongFolder, SongRig {
    explicit SongTestRig(const char* songFile) : SongRig(dir.Path(), 128) {
        if (songFile) {
            dir.Write(kSongFileName, songFile);
        }
        instruments.Select(44);
        ClearSent();
    }

    void Start() {
        song.StartSong();
        ClearSent();
    }
};

TEST(SongStart, SelectsDeviceInstrumentAndTransposition) {
    SongTestRig rig("End\r\n");
    rig.song.StartSong();
    EXPECT_THAT(rig.platform.events, ElementsAre("close", "open -1", "B0 00 00", "C0 09"));
    EXPECT_EQ(rig.devices.ListIndex(), 0);
    EXPECT_EQ(rig.instruments.ListIndex(), 9);
    EXPECT_EQ(rig.state.transposition, 32);
    EXPECT_EQ(rig.noteName.Text(), "G#");
    EXPECT_TRUE(rig.timer.IsRunning());
    EXPECT_THAT(rig.timer.arms, ElementsAre(150ms));
    EXPECT_FALSE(rig.button.IsEnabled());
    EXPECT_TRUE(rig.song.IsPlaying());
}

TEST(SongStart, SelectionHandlersRunAgainWhenAlreadySelected) {
    SongTestRig rig("End\r\n");
    rig.devices.Select(0);
    rig.instruments.Select(9);
    rig.ClearSent();
    rig.song.StartSong();
    EXPECT_THAT(rig.platform.events, ElementsAre("close", "open -1", "B0 00 00", "C0 09"));
}

TEST(SongStart, MissingFileSaysSoAndChangesNothing) {
    SongTestRig rig(nullptr);
    rig.song.StartSong();
    ASSERT_EQ(rig.box.shown.size(), 1u);
    EXPECT_THAT(rig.box.shown[0], HasSubstr((rig.dir.Path() / "haap.txt").string()));
    EXPECT_THAT(rig.box.shown[0], HasSubstr("could not be opened"));
    EXPECT_TRUE(rig.platform.events.empty());
    EXPECT_TRUE(rig.button.IsEnabled());
    EXPECT_FALSE(rig.timer.IsRunning());
    EXPECT_EQ(rig.state.transposition, 36);
    EXPECT_EQ(rig.devices.ListIndex(), 1);
}

// At transposition 32 and velocity 63 (0x3F): value v sounds notes v + 39 and v + 63.
struct StepCase {
    const char* name;
    const char* file;
    std::function<void(SongTestRig&)> before;  // after the start, before the ticks
    int ticks;
    std::vector<std::string> sent;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class SongStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(SongStepTest, SendsExactly) {
    const StepCase& c = GetParam();
    SongTestRig rig(c.file);
    // The pointer struck key 2 before the song, at transposition 36: note 38 (0x26) sounds,
    // and the song's first strike stops it although the song moved the transposition to 32.
    rig.pointer.PlayPointerKey(2);
    rig.Start();
    if (c.before) {
        c.before(rig);
    }
    for (int i = 0; i < c.ticks; ++i) {
        rig.Tick();
    }
    EXPECT_THAT(rig.Sent(), ElementsAreArray(c.sent));
    EXPECT_TRUE(rig.box.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SongStepTest,
    ::testing::Values(StepCase{"NoteStepWithRetriggerTrue",
                               "9\r\nEnd\r\n",
                               [](SongTestRig& r) { r.state.retrigger = true; },
                               1,
                               {"80 26 00", "90 30 3F", "80 30 00", "90 48 3F"}},
                      StepCase{"RetriggerFalseAndLastKeyIsTheFirstKey",
                               "-5\r\nEnd\r\n",
                               nullptr,
                               1,
                               {"80 26 00", "90 3A 3F"}},  // key -5 + 7 = 2 is the key struck last
                      StepCase{"HoldStepSendsNothing",
                               "9\r\n100\r\n250\r\nEnd\r\n",
                               nullptr,
                               3,
                               {"80 26 00", "90 30 3F", "80 30 00", "90 48 3F"}},
                      StepCase{"SameValueTwiceStrikesAgain",
                               "9\r\n9\r\nEnd\r\n",
                               nullptr,
                               2,
                               {"80 26 00", "90 30 3F", "80 30 00", "90 48 3F",  //
                                "80 48 00", "90 30 3F", "80 30 00", "90 48 3F"}},
                      StepCase{"HoldFirstThenANoteStopsTheLastKeyAtTheSongTransposition",
                               "100\r\n0\r\nEnd\r\n",
                               nullptr,
                               2,
                               {"80 26 00", "90 27 3F", "80 27 00", "90 3F 3F"}},
                      StepCase{"EmptyAndWordLinesPlayValueZero",
                               "\r\nend\r\nEnd\r\n",
                               nullptr,
                               2,
                               {"80 26 00", "90 27 3F", "80 27 00", "90 3F 3F",  //
                                "80 3F 00", "90 27 3F", "80 27 00", "90 3F 3F"}},
                      // The lowest and the highest value that name keys (0 and 24; 40 and
                      // 64), each followed by the first value past it, which plays nothing.
                      StepCase{"LowestKeyValueThenOneBelow",
                               "-7\r\n-8\r\nEnd\r\n",
                               nullptr,
                               2,
                               {"80 26 00", "90 20 3F", "80 20 00", "90 38 3F"}},
                      StepCase{"HighestKeyValueThenOneAbove",
                               "33\r\n34\r\nEnd\r\n",
                               nullptr,
                               2,
                               {"80 26 00", "90 48 3F", "80 48 00", "90 60 3F"}},
                      StepCase{"ValuesThatNameNoKeyPlayNothing",
                               "-8\r\n34\r\n99\r\n70000\r\nEnd\r\n",
                               nullptr,
                               4,
                               {}}),
    [](const auto& info) { return info.param.name; });

TEST(SongStep, FirstStrikeOfARunWithoutPointerStrikesStopsKeyZeroAtTheSongTransposition) {
    SongTestRig rig("9\r\nEnd\r\n");
    rig.Start();
    rig.Tick();
    EXPECT_THAT(rig.Sent(), ElementsAre("80 20 00", "90 30 3F", "80 30 00", "90 48 3F"));
}

TEST(SongStep, TranspositionMovedDuringTheSongStillStopsTheSoundingNote) {
    SongTestRig rig("9\r\n10\r\nEnd\r\n");
    rig.Start();
    rig.Tick();
    rig.transpositionBar.SetValue(40);
    rig.ClearSent();
    rig.Tick();
    // Key 40 (9 + 31) sounds note 72 (0x48) from transposition 32; under 40 it would be 80.
    EXPECT_THAT(rig.Sent(), ElementsAre("80 48 00", "90 39 3F", "80 39 00", "90 51 3F"));
}

TEST(SongStep, RetriggerIsTrueAfterEveryStepButEndLeavesIt) {
    SongTestRig rig("9\r\n100\r\nEnd\r\n");
    rig.Start();
    rig.Tick();
    EXPECT_TRUE(rig.state.retrigger);
    rig.state.retrigger = false;
    rig.Tick();  // a hold step sets it too
    EXPECT_TRUE(rig.state.retrigger);
    rig.state.retrigger = false;
    rig.Tick();  // End leaves it alone
    EXPECT_FALSE(rig.state.retrigger);
    EXPECT_EQ(rig.pointer.LastPointerKey(), 40);
}

TEST(SongEnd, EndMutesAllClosesAndGivesTheButtonBack) {
    const char* files[] = {"End\r\n", " End \r\n", "9\r\n", "9"};  // no End: ends at file end
    for (const char* file : files) {
        SongTestRig rig(file);
        rig.Start();
        const int steps = std::string(file).find("End") == std::string::npos ? 2 : 1;
        for (int i = 0; i < steps; ++i) {
            rig.Tick();
        }
        const auto& sent = rig.platform.shortMessages;
        ASSERT_GE(sent.size(), 65u) << file;
        for (std::size_t i = 0; i < 65; ++i) {
            EXPECT_EQ(sent[sent.size() - 65 + i], (32 + i) << 8 | 0x80) << file;
        }
        EXPECT_FALSE(rig.song.IsPlaying()) << file;
        EXPECT_FALSE(rig.timer.IsRunning()) << file;
        EXPECT_TRUE(rig.button.IsEnabled()) << file;
        // A new click plays the file again from its first line.
        rig.Start();
        EXPECT_TRUE(rig.song.IsPlaying());
    }
}

TEST(SongEnd, LinesAfterEndAreNeverRead) {
    SongTestRig rig("End\r\n9\r\n");
    rig.Start();
    rig.Tick();
    rig.ClearSent();
    rig.song.OnStepTimer();  // a stray tick after the end
    EXPECT_TRUE(rig.Sent().empty());
}

TEST(SongSchedule, LateTicksDoNotDelayTheStepsAfterThem) {
    std::string file;
    for (int i = 0; i < 10; ++i) {
        file += "100\r\n";
    }
    SongTestRig rig(file.c_str());
    const auto start = rig.clock.now;
    rig.song.StartSong();
    const std::chrono::milliseconds lateness[] = {0ms, 40ms, 3ms, 120ms, 149ms, 0ms, 10ms};
    for (std::size_t k = 0; k < std::size(lateness); ++k) {
        // Step k + 1 falls due at start + (k + 1) x 150 ms; its tick arrives late.
        ASSERT_EQ(rig.timer.dueAt, start + (k + 1) * 150ms) << "step " << k + 1;
        rig.clock.now = rig.timer.dueAt + lateness[k];
        rig.song.OnStepTimer();
    }
    EXPECT_EQ(rig.timer.dueAt, start + (std::size(lateness) + 1) * 150ms);
}

TEST(SongSchedule, TheTimerIsArmedForTheDueTimeToTheNanosecond) {
    std::string file;
    for (int i = 0; i < 8; ++i) {
        file += "100\r\n";
    }
    SongTestRig rig(file.c_str());
    const auto start = rig.clock.now;
    rig.song.StartSong();
    const std::chrono::microseconds lateness[] = {300us, 600us, 499us, 501us, 999us, 1us};
    for (std::size_t k = 0; k < std::size(lateness); ++k) {
        rig.clock.now = rig.timer.dueAt + lateness[k];
        rig.song.OnStepTimer();
        EXPECT_EQ(rig.timer.dueAt, start + static_cast<int>(k + 2) * 150ms)
            << "after a tick " << lateness[k].count() << " us late";
    }
}

TEST(SongSchedule, AfterAStallTheTempoResumesInsteadOfRushing) {
    SongTestRig rig("100\r\n100\r\n100\r\n100\r\n");
    rig.song.StartSong();
    rig.Tick();
    rig.clock.now = rig.timer.dueAt + 1000ms;  // held up for a second
    rig.song.OnStepTimer();
    EXPECT_EQ(rig.timer.dueAt, rig.clock.now + 150ms);
    rig.Tick();
    EXPECT_EQ(rig.timer.dueAt, rig.clock.now + 150ms);
}

}  // namespace
}  // namespace vornic::performance
