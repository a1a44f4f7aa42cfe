// Instrument names written on other systems: UTF-8 stays as it is, anything else is read as
// GB18030; both fixtures, one per encoding, give the same names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/instrument_list.h"
#include "ui/text_encoding.h"

namespace vornic::ui {
namespace {

using vornic::testing::TempDir;

const std::vector<std::string> kFixtureNames = {
    "大钢琴",   "明亮的钢琴", "电钢琴 – Electric Grand",
    "酒吧钢琴", "羽管键琴 ©", "钢片琴",
    "音乐盒",   "颤音琴",     "Marimba",
    "管钟",     "扬琴 (𠀀)",
};

TEST(InstrumentListEncoding, Utf8AndGb18030FixturesGiveTheSameNames) {
    for (const char* fixture : {"genmidi-utf8.txt", "genmidi-gb18030.txt"}) {
        const InstrumentListRead read =
            ReadInstrumentList(std::filesystem::path(VORNIC_FIXTURE_DIR) / fixture);
        EXPECT_EQ(read.names, kFixtureNames) << fixture;
    }
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;
};

class InstrumentListDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(InstrumentListDecoding, ReadsAsUtf8) {
    TempDir dir;
    const InstrumentListRead read = ReadInstrumentList(dir.Write("genmidi.txt", GetParam().bytes));
    EXPECT_EQ(read.names, GetParam().names);
    for (const auto& name : read.names) {
        EXPECT_TRUE(IsValidUtf8(name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadInstrumentList, InstrumentListDecoding,
    ::testing::Values(
        DecodeCase{"ByteOrderMarkDropped", "\xEF\xBB\xBFPiano\r\nOrgan\r\n", {"Piano", "Organ"}},
        // One line that is not UTF-8 makes the whole file GB18030: the first line's bytes are
        // valid UTF-8 (U+0446) but, as GB18030, another character.
        DecodeCase{
            "OneForeignLineDecidesTheFile", "\xD1\x86\r\n\xB8\xD6\xC7\xD9\r\n", {"褑", "钢琴"}},
        DecodeCase{"UndefinedBytesShowAsReplacement",
                   "\xB8\xD6\xFF\xC7\xD9\r\nA\x80Z\r\n",
                   {"钢\xEF\xBF\xBD琴", "A\xEF\xBF\xBDZ"}},
        DecodeCase{"TruncatedAtTheEnd", "\xB8\xD6\xC7", {"钢\xEF\xBF\xBD"}}),
    [](const auto& info) { return info.param.name; });

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;

    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Validity : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, IsStrict) {
    EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Text, Utf8Validity,
    ::testing::Values(Utf8Case{"Ascii", "Piano 1", true}, Utf8Case{"TwoBytes", "\xC2\xA9", true},
                      Utf8Case{"ThreeBytes", "\xE9\x92\xA2", true},
                      Utf8Case{"FourBytes", "\xF0\xA0\x80\x80", true},
                      Utf8Case{"Overlong", "\xC0\xAF", false},
                      Utf8Case{"OverlongThree", "\xE0\x80\xAF", false},
                      // The edges of each length: the last overlong form and the first
                      // character that needs the length.
                      Utf8Case{"OverlongU007F", "\xC1\xBF", false},
                      Utf8Case{"FirstOfTwoBytesU0080", "\xC2\x80", true},
                      Utf8Case{"OverlongU07FF", "\xE0\x9F\xBF", false},
                      Utf8Case{"FirstOfThreeBytesU0800", "\xE0\xA0\x80", true},
                      Utf8Case{"OverlongUFFFF", "\xF0\x8F\xBF\xBF", false},
                      Utf8Case{"FirstOfFourBytesU10000", "\xF0\x90\x80\x80", true},
                      // The surrogates, U+D800..U+DFFF, and their neighbours on either side.
                      Utf8Case{"BeforeTheSurrogatesUD7FF", "\xED\x9F\xBF", true},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                      Utf8Case{"LastSurrogateUDFFF", "\xED\xBF\xBF", false},
                      Utf8Case{"AfterTheSurrogatesUE000", "\xEE\x80\x80", true},
                      Utf8Case{"LastCodePointU10FFFF", "\xF4\x8F\xBF\xBF", true},
                      Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", false},
                      Utf8Case{"LoneContinuation", "\x80", false},
                      Utf8Case{"CutShort", "\xE9\x92", false},
                      Utf8Case{"FiveByteLead", "\xF8\x88\x80\x80\x80", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vornic::ui
