// The computer-keyboard path: the row under each layout, ranges, stop keys and re-striking.
#include "performance/keyboard_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/performance_rig.h"
#include "support/temp_dir.h"

namespace vornic::performance {
namespace {

using ::testing::ElementsAreArray;
using vornic::testing::FakePickList;
using vornic::testing::FakeProgramDirectory;
using vornic::testing::PerformanceRig;
using vornic::testing::TempDir;

constexpr char kEsc = 27, kBackspace = 8, kEnter = 13;
constexpr const char* kShippedTable =
    "12,14,16,17,19,21,23,24,26,28,29,31,33,35,36,38,40,41,43,45,47,48\r\n";
constexpr const char* kTwentyOneNumbers =
    "12,14,16,17,19,21,23,24,26,28,29,31,33,35,36,38,40,41,43,45,47\r\n";

// The keyboard path with its lists filled and selected as start-up leaves them.
struct KeyboardRig : PerformanceRig {
    TempDir dir;
    FakeProgramDirectory programDirectory{dir.Path()};
    FakePickList layouts, ranges;
    KeyboardPlayer keyboard{state, midiOut, layouts, ranges, programDirectory, box};

    explicit KeyboardRig(const char* table = kShippedTable) {
        for (auto text : kLayoutTexts) {
            layouts.AddItem(text);
        }
        for (auto text : kRangeTexts) {
            ranges.AddItem(text);
        }
        layouts.Select(2);
        ranges.Select(1);
        dir.Write(kScaleTableFileName, table);
        keyboard.LoadScaleTable();
    }

    // The table entry the character plays: its note-on's note less the transposition.
    int EntryPlayedBy(char c) {
        ClearSent();
        state.retrigger = true;
        keyboard.PlayKeyboardKey(c);
        const auto& sent = platform.shortMessages;
        if (sent.size() != 2 || (sent[1] & 0xF0) != 0x90) {
            return -1;
        }
        const int value = static_cast<int>(sent[1] >> 8 & 0x7F) - state.transposition;
        const auto& table = keyboard.Table();
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i] == value) {
                return static_cast<int>(i);
            }
        }
        return -2;
    }
};

TEST(KeyboardRow, KeySlotsOfTheRow) {
    const std::pair<char, int> cases[] = {{kEsc, 0},        {'`', 1},     {'1', 2},  {'9', 10},
                                          {'0', 11},        {'-', 12},    {'=', 13}, {'\\', 14},
                                          {kBackspace, 15}, {kEnter, 16}, {'*', 16}, {'a', -1},
                                          {' ', -1},        {'~', -1},    {'+', -1}};
    for (const auto& [c, slot] : cases) {
        EXPECT_EQ(KeySlot(c), slot) << static_cast<int>(c);
    }
}

TEST(KeyboardRow, EachLayoutRearrangesTheRightEnd) {
    struct Case {
        char c;
        int layout0, layout1, layout2;
    };
    const Case cases[] = {{'\\', 14, -1, 15}, {kBackspace, 15, 14, 14}, {kEnter, 16, 15, 16},
                          {'*', 16, 15, 16},  {'=', 13, 13, 13},        {kEsc, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(SlotInLayout(KeySlot(c.c), 0), c.layout0) << static_cast<int>(c.c);
        EXPECT_EQ(SlotInLayout(KeySlot(c.c), 1), c.layout1) << static_cast<int>(c.c);
        EXPECT_EQ(SlotInLayout(KeySlot(c.c), 2), c.layout2) << static_cast<int>(c.c);
    }
}

TEST(KeyboardPlay, StartUpSelectionsReachTheseEntries) {
    KeyboardRig rig;
    const std::pair<char, int> cases[] = {{'1', 3},  {'\\', 16}, {kBackspace, 15}, {kEnter, 17},
                                          {'*', 17}, {kEsc, 1},  {'`', 2},         {'=', 14}};
    for (const auto& [c, entry] : cases) {
        EXPECT_EQ(rig.EntryPlayedBy(c), entry) << static_cast<int>(c);
    }
}

TEST(KeyboardPlay, LayoutOneMakesTheBackslashAStopKey) {
    KeyboardRig rig;
    rig.layouts.Select(1);
    EXPECT_EQ(rig.EntryPlayedBy(kBackspace), 15);  // slot 14 + range 1
    EXPECT_EQ(rig.EntryPlayedBy(kEnter), 16);
    rig.ClearSent();
    rig.keyboard.PlayKeyboardKey('\\');
    EXPECT_THAT(rig.Sent(), ElementsAreArray({"80 4C 00"}));  // stops entry 16 (key 40 + 36 = 76)
    EXPECT_EQ(rig.keyboard.LastKeyboardKey(), 0);
}

struct SequenceCase {
    const char* name;
    std::function<void(KeyboardRig&)> steps;
    std::vector<std::string> sent;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyboardSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// Start-up selections: '1' plays entry 3 (key 17, note 53 = 0x35), '2' entry 4 (key 19, 0x37).
TEST_P(KeyboardSequenceTest, SendsExactly) {
    KeyboardRig rig;
    GetParam().steps(rig);
    EXPECT_THAT(rig.Sent(), ElementsAreArray(GetParam().sent));
    EXPECT_TRUE(rig.box.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardSequenceTest,
    ::testing::Values(SequenceCase{"FirstKeyStopsNoteOfValueZero",
                                   [](KeyboardRig& r) { r.keyboard.PlayKeyboardKey('1'); },
                                   {"80 24 00", "90 35 3F"}},
                      SequenceCase{"SameKeyTwiceWithoutAPollSendsOnce",
                                   [](KeyboardRig& r) {
                                       r.keyboard.PlayKeyboardKey('1');
                                       r.keyboard.PlayKeyboardKey('1');
                                   },
                                   {"80 24 00", "90 35 3F"}},
                      SequenceCase{"SameKeyTwiceWithAPollStrikesAgain",
                                   [](KeyboardRig& r) {
                                       r.keyboard.PlayKeyboardKey('1');
                                       r.pointer.PollLeftButton();  // left button up
                                       r.keyboard.PlayKeyboardKey('1');
                                   },
                                   {"80 24 00", "90 35 3F", "80 35 00", "90 35 3F"}},
                      SequenceCase{"SameKeyWhileTheLeftButtonIsHeld",
                                   [](KeyboardRig& r) {
                                       r.leftButton.down = true;
                                       r.keyboard.PlayKeyboardKey('1');
                                       r.pointer.PollLeftButton();
                                       r.keyboard.PlayKeyboardKey('1');
                                   },
                                   {"80 24 00", "90 35 3F"}},
                      SequenceCase{"TwoKeysInTurn",
                                   [](KeyboardRig& r) {
                                       r.keyboard.PlayKeyboardKey('1');
                                       r.keyboard.PlayKeyboardKey('2');
                                   },
                                   {"80 24 00", "90 35 3F", "80 35 00", "90 37 3F"}},
                      SequenceCase{"TranspositionChangedWhileSoundingStopsTheSoundingNote",
                                   [](KeyboardRig& r) {
                                       r.keyboard.PlayKeyboardKey('1');
                                       r.pointer.SetTransposition(38);
                                       r.keyboard.PlayKeyboardKey('2');
                                   },
                                   {"80 24 00", "90 35 3F", "80 35 00", "90 39 3F"}},
                      SequenceCase{"TranspositionChangedThenAStopKey",
                                   [](KeyboardRig& r) {
                                       r.keyboard.PlayKeyboardKey('1');
                                       r.pointer.SetTransposition(10);
                                       r.keyboard.PlayKeyboardKey('a');
                                       r.state.retrigger = true;
                                       r.keyboard.PlayKeyboardKey('a');  // value 0 now
                                   },
                                   {"80 24 00", "90 35 3F", "80 35 00", "80 0A 00"}},
                      SequenceCase{"StoppedThenTranspositionChangedStopsValueZeroNow",
                                   [](KeyboardRig& r) {
                                       r.keyboard.PlayKeyboardKey('1');
                                       r.keyboard.PlayKeyboardKey('a');
                                       r.pointer.SetTransposition(38);
                                       r.keyboard.PlayKeyboardKey('2');
                                   },
                                   {"80 24 00", "90 35 3F", "80 35 00", "80 26 00", "90 39 3F"}},
                      SequenceCase{"FirstKeyAfterATranspositionChange",
                                   [](KeyboardRig& r) {
                                       r.pointer.SetTransposition(38);
                                       r.keyboard.PlayKeyboardKey('1');
                                   },
                                   {"80 26 00", "90 37 3F"}},
                      SequenceCase{"UnmappedCharacterStopsTheNote",
                                   [](KeyboardRig& r) {
                                       r.ranges.Select(0);
                                       r.keyboard.PlayKeyboardKey('1');
                                       r.keyboard.PlayKeyboardKey('a');
                                       r.keyboard.PlayKeyboardKey(
                                           ' ');  // already stopped, nothing more
                                   },
                                   {"80 24 00", "90 34 3F", "80 34 00"}},
                      SequenceCase{"StopKeyWithRetriggerSendsTheNoteOffOfValueZero",
                                   [](KeyboardRig& r) {
                                       r.state.retrigger = true;
                                       r.keyboard.PlayKeyboardKey('q');
                                   },
                                   {"80 24 00"}},
                      SequenceCase{"SharesRetriggerWithThePointer",
                                   [](KeyboardRig& r) {
                                       r.state.retrigger = true;
                                       r.keyboard.PlayKeyboardKey('1');
                                       r.pointer.PlayPointerKey(
                                           0);  // consumed: key 0 is LastPointerKey
                                   },
                                   {"80 24 00", "90 35 3F"}}),
    [](const auto& info) { return info.param.name; });

TEST(KeyboardTable, ZeroEntryIsSilentAndTheNextNoteStopsValueZero) {
    KeyboardRig rig("0,0,0,17,19,21,23,24,26,28,29,31,33,35,36,38,40,41,43,45,47\r\n");
    rig.keyboard.PlayKeyboardKey('`');  // entry 2: 0, nothing to stop yet
    rig.keyboard.PlayKeyboardKey('1');  // entry 3
    EXPECT_THAT(rig.Sent(), ElementsAreArray({"80 24 00", "90 35 3F"}));
}

TEST(KeyboardTable, RangeFiveTopSlotPlaysTheTwentySecondNumber) {
    struct Case {
        const char* table;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {kTwentyOneNumbers, {"80 24 00", "90 51 3F", "80 51 00"}},          // entry 21 is 0: a stop
        {kShippedTable, {"80 24 00", "90 51 3F", "80 51 00", "90 54 3F"}},  // key 48: note 84
    };
    for (const Case& c : cases) {
        KeyboardRig rig(c.table);
        rig.ranges.Select(5);
        rig.keyboard.PlayKeyboardKey(kBackspace);  // layout 2: slot 14 + 5 = entry 19, key 45
        rig.keyboard.PlayKeyboardKey(kEnter);      // slot 16 + 5 = entry 21
        EXPECT_THAT(rig.Sent(), ElementsAreArray(c.sent)) << c.table;
        EXPECT_TRUE(rig.box.shown.empty());
    }
}

TEST(KeyboardTable, ShippedTableSoundsMiddleDoAtStartUp) {
    KeyboardRig rig;
    std::ifstream shipped(std::string(VORNIC_DATA_DIR) + "/tdhao.txt", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(shipped), {}};
    EXPECT_EQ(bytes, kShippedTable);
    rig.ranges.Select(0);
    rig.keyboard.PlayKeyboardKey('6');  // slot 7: entry 7, middle do
    EXPECT_THAT(rig.Sent(), ElementsAreArray({"80 24 00", "90 3C 3F"}));
}

}  // namespace
}  // namespace vornic::performance
