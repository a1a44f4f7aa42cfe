// Reading the scale table file, and what a bad file tells the user.
#include "performance/scale_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "performance/keyboard_player.h"
#include "support/performance_rig.h"
#include "support/temp_dir.h"

namespace vornic::performance {
namespace {

using ::testing::HasSubstr;
using vornic::testing::TempDir;

TEST(ScaleTableRead, SeparatorsAndLineEnds) {
    const char* files[] = {
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21\r\n",
        "1 2 3 4 5 6 7\n8 9 10 11 12 13 14\n15 16 17 18 19 20 21",
        "\xEF\xBB\xBF"
        "1, 2, 3, 4, 5, 6, 7,\r\n8,9,10,11,12,13,14\r\n15\t16 17 18 19 20 21\r\n",
        "+1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,not read, 999",
    };
    for (const char* bytes : files) {
        TempDir dir;
        const auto read = ReadScaleTable(dir.Write("tdhao.txt", bytes));
        EXPECT_EQ(read.error, "") << bytes;
        for (int i = 0; i < 21; ++i) {
            EXPECT_EQ(read.table[i], i + 1) << bytes;
        }
        EXPECT_EQ(read.table[22], 0);
    }
}

TEST(ScaleTableRead, TwentySecondNumberFillsTheTopEntry) {
    TempDir dir;
    auto read = ReadScaleTable(dir.Write("tdhao.txt", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.table[21], 0);
    read = ReadScaleTable(dir.Write("tdhao.txt", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,64"));
    EXPECT_EQ(read.table[21], 64);
}

// After the 21 numbers a file may hold anything (a note, an old editor's end-of-file mark);
// it never costs the table, and only a key index becomes the top entry.
TEST(ScaleTableRead, WhateverFollowsTheTwentyFirstNumberIsNotHeldAgainstTheTable) {
    const char* tails[] = {"\r\n; C major\r\n", "\x1a", ",-1", ",99", ",x"};
    for (const char* tail : tails) {
        TempDir dir;
        const std::string bytes =
            std::string("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21") + tail;
        const auto read = ReadScaleTable(dir.Write("tdhao.txt", bytes));
        EXPECT_EQ(read.error, "") << tail;
        EXPECT_EQ(read.table[20], 21) << tail;
        EXPECT_EQ(read.table[21], 0) << tail;
    }
}

TEST(ScaleTableRead, BadFilesNameTheFileTheItemAndTheReason) {
    struct Case {
        const char* bytes;
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {"1,2,3\r\n4,5", {"holds 5 numbers; it needs 21"}},
        {"", {"holds 0 numbers"}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,x21",
         {"line 1, item 21 (\"x21\")", "is not a whole number"}},
        {"1,2,3,4,5,6,7\r\n8,9,1.5,", {"line 2, item 10 (\"1.5\")", "is not a whole number"}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,65",
         {"item 21 (\"65\")", "is outside 0..64"}},
        {"-1,2", {"item 1 (\"-1\")", "is outside 0..64"}},
        {"99999999999999999999999", {"item 1", "is outside 0..64"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir.Write("tdhao.txt", c.bytes);
        const auto read = ReadScaleTable(file);
        EXPECT_THAT(read.error, HasSubstr(file.string())) << c.bytes;
        for (const char* part : c.says) {
            EXPECT_THAT(read.error, HasSubstr(part)) << c.bytes;
        }
        EXPECT_EQ(read.table, ScaleTable{}) << c.bytes;
    }
}

TEST(ScaleTableLoad, MissingFileShowsOneBoxAndTheKeyboardStaysSilent) {
    testing::PerformanceRig rig;
    TempDir dir;
    testing::FakeProgramDirectory directory(dir.Path());
    testing::FakePickList layouts, ranges;
    layouts.AddItem("l");
    layouts.Select(0);
    ranges.AddItem("r");
    ranges.Select(0);
    KeyboardPlayer keyboard(rig.state, rig.midiOut, layouts, ranges, directory, rig.box);
    keyboard.LoadScaleTable();
    ASSERT_EQ(rig.box.shown.size(), 1u);
    EXPECT_THAT(rig.box.shown[0], HasSubstr((dir.Path() / "tdhao.txt").string()));
    EXPECT_THAT(rig.box.shown[0], HasSubstr("No such file"));
    for (char c : std::string("`1234567890-=\\")) {
        keyboard.PlayKeyboardKey(c);
    }
    EXPECT_TRUE(rig.Sent().empty());
}

}  // namespace
}  // namespace vornic::performance
