// The value of a song line and the end mark.
#include "performance/song_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace vornic::performance {
namespace {

TEST(SongLine, Values) {
    struct Case {
        const char* line;
        std::optional<std::int16_t> value;
    };
    const Case cases[] = {
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"2.51", 3},
        {"2.4999", 2},
        {"1 2", 12},
        {"-3", -3},
        {"+4", 4},
        {".5", 0},
        {"1.5", 2},
        {"1e3", 1},
        {"", 0},
        {"abc", 0},
        {"End", 0},
        {"end", 0},
        {"END", 0},
        {"End\t", 0},
        {"\t7", 7},
        {"- 3", -3},
        {"1\t2.\t6", 13},
        {"12abc", 12},
        {"1-2", 1},
        {"3,5", 3},
        {"100", 100},
        {"32767", 32767},
        {"32767.5", std::nullopt},
        {"-32768", -32768},
        {"-32769", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0.5000000001", 1},
        {"  9  ", 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SongLineValue(c.line), c.value) << '"' << c.line << '"';
    }
}

TEST(SongLine, EndMark) {
    const std::pair<const char*, bool> cases[] = {
        {"End", true},    {" End ", true},  {"   End", true}, {"end", false}, {"END", false},
        {"End\t", false}, {"\tEnd", false}, {"End 1", false}, {"", false},    {"Ending", false}};
    for (const auto& [line, end] : cases) {
        EXPECT_EQ(IsEndLine(line), end) << '"' << line << '"';
    }
}

TEST(SongLine, ReadingLinesWithEitherLineEnd) {
    std::istringstream in("1\r\n2\n\r\nEnd\r\nlast");
    std::string line;
    bool tailBlank;
    std::vector<std::string> lines;
    while (ReadSongLine(in, line, tailBlank)) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"1", "2", "", "End", "last"}));
}

TEST(SongLine, LongLineIsCutAndItsTailJudged) {
    std::istringstream in("End" + std::string(5000, ' ') + "\r\n" + "End" + std::string(5000, ' ') +
                          "x\n7\n");
    std::string line;
    bool tailBlank;
    ASSERT_TRUE(ReadSongLine(in, line, tailBlank));
    EXPECT_EQ(line.size(), kLongestSongLine);
    EXPECT_TRUE(tailBlank && IsEndLine(line));
    ASSERT_TRUE(ReadSongLine(in, line, tailBlank));
    EXPECT_FALSE(tailBlank);
    ASSERT_TRUE(ReadSongLine(in, line, tailBlank));
    EXPECT_EQ(line, "7");
}

}  // namespace
}  // namespace vornic::performance

namespace vornic::performance {
namespace {

// The shipped song: CR LF lines, every step a key of the keyboard or a hold, an end mark,
// and at least 30 seconds of music.
TEST(ShippedSong, IsPlayableToItsEnd) {
    std::ifstream in(std::string(VORNIC_DATA_DIR) + "/haap.txt", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::istringstream lines(bytes);
    std::string line;
    bool tailBlank;
    int steps = 0, holds = 0;
    bool ended = false;
    while (!ended && ReadSongLine(lines, line, tailBlank)) {
        if (IsEndLine(line)) {
            ended = true;
            break;
        }
        const auto value = SongLineValue(line);
        ASSERT_TRUE(value.has_value()) << line;
        EXPECT_TRUE(*value >= 100 || (*value >= -7 && *value <= 33)) << line;
        holds += *value >= 100;
        ++steps;
    }
    EXPECT_TRUE(ended);
    EXPECT_GE(steps * 150, 30000);
    EXPECT_GT(holds, 0);
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
    EXPECT_EQ(bytes.find("\r\n"), bytes.find('\r'));
}

}  // namespace
}  // namespace vornic::performance
