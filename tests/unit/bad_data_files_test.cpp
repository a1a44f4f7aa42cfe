// Damaged copies of the three data files, made by the test, through the window's start-up and
// a whole song: each gives a message naming the file and the reason, or the reader's own
// rule, never a hang, and never a message with a byte out of range.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/window_logic_rig.h"

namespace vornic::testing {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

enum class DataFile { ScaleTable, InstrumentList, Song };

const char* FileName(DataFile file) {
    switch (file) {
        case DataFile::ScaleTable:
            return "tdhao.txt";
        case DataFile::InstrumentList:
            return "genmidi.txt";
        case DataFile::Song:
            return "haap.txt";
    }
    return "";
}

std::string Numbers(int count, const char* separator = ",") {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += std::to_string(i) + separator;
    }
    return text;
}

std::string BinaryBytes() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) {
        bytes += static_cast<char>((i * 167 + 13) % 256);
    }
    return bytes;
}

// How the damaged file is put in place: bytes to write, or something else in its place.
using Arrange = std::function<void(const std::filesystem::path&)>;

Arrange Bytes(std::string bytes) {
    return [bytes](const std::filesystem::path& path) {
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
}

struct BadFileCase {
    const char* name;
    DataFile file;
    Arrange arrange;
    // Every text the one box must hold besides the file's path; none: no box at all.
    std::vector<std::string> says;
    // What else must hold afterwards.
    std::function<void(WindowLogicRig&)> then;
};

void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << c.name;
}

class BadDataFile : public WindowLogicRig, public ::testing::WithParamInterface<BadFileCase> {
  protected:
    static constexpr int kMostSteps = 50;

    // Plays the song to its end; false if it is still playing after kMostSteps steps.
    bool PlayToTheEnd() {
        for (int step = 0; step < kMostSteps && songTimer.IsRunning(); ++step) {
            clock.Advance(std::chrono::milliseconds(150));
            logic->OnSongTick();
        }
        return !songTimer.IsRunning();
    }
};

TEST_P(BadDataFile, SaysWhatIsWrongOrFollowsItsRule) {
    const BadFileCase& c = GetParam();
    const auto path = dir.Path() / FileName(c.file);
    std::filesystem::remove(path);
    c.arrange(path);

    Loaded();
    if (c.file == DataFile::Song) {
        logic->OnSongButton();
        EXPECT_TRUE(PlayToTheEnd()) << "the song still plays after " << kMostSteps << " steps";
    }

    if (c.says.empty()) {
        EXPECT_THAT(box.shown, IsEmpty());
    } else {
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_THAT(box.shown[0], HasSubstr(path.string()));
        for (const auto& part : c.says) {
            EXPECT_THAT(box.shown[0], HasSubstr(part));
        }
        EXPECT_THAT(box.shown[0], Not(HasSubstr(std::string(1, '\0'))));
    }
    // Whatever the file held, every message that went out is well-formed.
    for (const std::uint32_t message : platform.shortMessages) {
        EXPECT_GE(message & 0xFF, 0x80u);
        EXPECT_LE((message >> 8) & 0xFF, 0x7Fu);
        EXPECT_LE((message >> 16) & 0xFF, 0x7Fu);
    }
    if (c.then) {
        c.then(*this);
    }
}

void KeyboardPlaysNothing(WindowLogicRig& rig) {
    rig.platform.ClearRecord();
    for (const char key : std::string("`1234567890-=")) {
        rig.logic->OnCharacterTyped(key);
    }
    EXPECT_THAT(rig.platform.Messages(), IsEmpty());
}

void KeyboardPlays(WindowLogicRig& rig) {
    rig.platform.ClearRecord();
    rig.logic->OnCharacterTyped('1');
    EXPECT_THAT(rig.platform.Messages(), Not(IsEmpty()));
}

void NoInstrumentChosen(WindowLogicRig& rig) {
    EXPECT_EQ(rig.instruments.ListIndex(), -1);
    EXPECT_THAT(rig.platform.events, ::testing::ElementsAre("open -1"));
}

void SongDidNotStart(WindowLogicRig& rig) {
    EXPECT_TRUE(rig.songButton.IsEnabled());
    EXPECT_THAT(rig.platform.events, ::testing::Contains("C0 2C"));
    EXPECT_THAT(rig.platform.events, Not(::testing::Contains("C0 09")));
}

// The song started (program 9) and struck the keys its lines name: 2 note-ons per step.
std::function<void(WindowLogicRig&)> SongStruck(int noteOns) {
    return [noteOns](WindowLogicRig& rig) {
        EXPECT_THAT(rig.platform.events, ::testing::Contains("C0 09"));
        int seen = 0;
        for (const auto& message : rig.platform.Messages()) {
            seen += message.starts_with("90 ") ? 1 : 0;
        }
        EXPECT_EQ(seen, noteOns);
    };
}

Arrange Directory() {
    return [](const std::filesystem::path& path) { std::filesystem::create_directory(path); };
}
Arrange Fifo() {
    return [](const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
}
Arrange EndlessDevice() {
    return [](const std::filesystem::path& path) {
        std::filesystem::create_symlink("/dev/zero", path);
    };
}

const std::string kTenMegabyteLine = std::string(10 * 1024 * 1024, '5');
constexpr std::size_t kMegabyte = 1024 * 1024;

// As many copies of piece as fill at least `bytes`.
std::string Repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) {
        text += piece;
    }
    return text;
}

// text, then fill up to exactly `bytes`.
std::string Padded(std::string text, std::size_t bytes, char fill = ' ') {
    text.resize(bytes, fill);
    return text;
}

std::vector<BadFileCase> Cases() {
    using F = DataFile;
    return {
        // Not there, or not a file.
        {"ScaleTableMissing",
         F::ScaleTable,
         [](const auto&) {},
         {"No such file"},
         KeyboardPlaysNothing},
        {"ListMissing",
         F::InstrumentList,
         [](const auto&) {},
         {"No such file"},
         NoInstrumentChosen},
        {"SongMissing", F::Song, [](const auto&) {}, {"No such file"}, SongDidNotStart},
        {"ScaleTableDirectory",
         F::ScaleTable,
         Directory(),
         {"Is a directory"},
         KeyboardPlaysNothing},
        {"ListDirectory", F::InstrumentList, Directory(), {"Is a directory"}, NoInstrumentChosen},
        {"SongDirectory", F::Song, Directory(), {"Is a directory"}, SongDidNotStart},
        {"ScaleTableFifo", F::ScaleTable, Fifo(), {"not a regular file"}, KeyboardPlaysNothing},
        {"ListFifo", F::InstrumentList, Fifo(), {"not a regular file"}, NoInstrumentChosen},
        {"SongFifo", F::Song, Fifo(), {"not a regular file"}, SongDidNotStart},
        {"ScaleTableEndless",
         F::ScaleTable,
         EndlessDevice(),
         {"not a regular file"},
         KeyboardPlaysNothing},
        {"SongEndless", F::Song, EndlessDevice(), {"not a regular file"}, SongDidNotStart},
        // Empty.
        {"ScaleTableEmpty",
         F::ScaleTable,
         Bytes(""),
         {"holds 0 numbers", "needs 21"},
         KeyboardPlaysNothing},
        {"ListEmpty", F::InstrumentList, Bytes(""), {"has 0 lines"}, NoInstrumentChosen},
        {"SongEmpty", F::Song, Bytes(""), {}, SongStruck(0)},
        // Binary bytes.
        {"ScaleTableBinary",
         F::ScaleTable,
         Bytes(BinaryBytes()),
         {"line 1, item 1", "is not a whole number"},
         KeyboardPlaysNothing},
        {"ListBinary",
         F::InstrumentList,
         Bytes(BinaryBytes()),
         {"lines, but needs at least 45"},
         NoInstrumentChosen},
        {"SongBinary",
         F::Song,
         Bytes(std::string("\x01\x02\xff\x00\x7f\n\x80\x90\n", 9)),
         {},
         nullptr},
        // One line of 10 MB.
        {"ScaleTableHugeLine",
         F::ScaleTable,
         Bytes(kTenMegabyteLine),
         {"is larger than 1048576 bytes"},
         KeyboardPlaysNothing},
        {"ListHugeLine",
         F::InstrumentList,
         Bytes(kTenMegabyteLine),
         {"is larger than 65536 bytes", "first 128 lines do not fit", "0 lines were read"},
         NoInstrumentChosen},
        // Its number does not fit 16 bits: nothing is struck, and the song still ends.
        {"SongHugeLine", F::Song, Bytes(kTenMegabyteLine + "\r\n3\r\nEnd\r\n"), {}, SongStruck(2)},
        // Numbers out of range.
        {"ScaleTableBeyondSixteenBits",
         F::ScaleTable,
         Bytes("70000," + Numbers(20)),
         {"item 1 (\"70000\")", "outside 0..64"},
         KeyboardPlaysNothing},
        {"ScaleTableNegative",
         F::ScaleTable,
         Bytes(Numbers(4) + "-1," + Numbers(16)),
         {"item 5 (\"-1\")", "outside 0..64"},
         KeyboardPlaysNothing},
        {"SongBeyondSixteenBits",
         F::Song,
         Bytes("70000\r\n-40000\r\n32768\r\n-8\r\n34\r\n99\r\n3\r\nEnd\r\n"),
         {},
         SongStruck(2)},
        // 21 numbers, 22 numbers, 20 numbers.
        {"ScaleTableTwentyOne", F::ScaleTable, Bytes(Numbers(21)), {}, KeyboardPlays},
        {"ScaleTableTwentyTwo",
         F::ScaleTable,
         Bytes(Numbers(22)),
         {},
         [](WindowLogicRig& rig) {
             rig.ranges.Select(5);  // the range that reaches the 22nd entry
             KeyboardPlays(rig);
         }},
        {"ScaleTableTwenty",
         F::ScaleTable,
         Bytes(Numbers(20)),
         {"holds 20 numbers", "needs 21"},
         KeyboardPlaysNothing},
        // No end mark: the file's end ends the song.
        {"SongWithoutEnd", F::Song, Bytes("3\r\n5\r\n"), {}, SongStruck(4)},
        // Line ends of a single CR: the scale table takes CR as a separator; the song and the
        // list see one line, the song taking its first number.
        {"ScaleTableCrOnly", F::ScaleTable, Bytes(Numbers(21, "\r")), {}, KeyboardPlays},
        {"ListCrOnly",
         F::InstrumentList,
         Bytes("Piano\rOrgan\rFlute\r"),
         {"has 1 lines"},
         NoInstrumentChosen},
        {"SongCrOnly", F::Song, Bytes("3\r5\rEnd\r"), {}, SongStruck(2)},
        // Longer than what is read of it: refused only when the part that is read does not
        // end within the bound. Past it, a number or a name could be read short.
        {"ScaleTableLongButItsNumbersFit",
         F::ScaleTable,
         Bytes(Numbers(21) + "\n" + Repeated("notes on the scale\n", 2 * kMegabyte)),
         {},
         KeyboardPlays},
        {"ScaleTableLongAndItsNumbersDoNotFit",
         F::ScaleTable,
         Bytes(Numbers(20) + std::string(2 * kMegabyte, ' ') + "21,"),
         {"is larger than 1048576 bytes", "do not end within them"},
         KeyboardPlaysNothing},
        // Its 22nd number could lie past the bound.
        {"ScaleTableLongWithNothingAfterItsNumbers",
         F::ScaleTable,
         Bytes(Numbers(21) + std::string(2 * kMegabyte, ' ')),
         {"is larger than 1048576 bytes"},
         KeyboardPlaysNothing},
        // Exactly the bound is not more than it.
        {"ScaleTableOfExactlyTheBound",
         F::ScaleTable,
         Bytes(Padded(Numbers(21), kMegabyte)),
         {},
         KeyboardPlays},
        // Read as cut, its 51 lines, fewer than 128, would be refused as not fitting.
        {"ListOfExactlyTheBound",
         F::InstrumentList,
         Bytes(Padded(Repeated("Name\r\n", 50 * 6), 64 * 1024 - 2, 'x') + "\r\n"),
         {},
         [](WindowLogicRig& rig) { EXPECT_EQ(rig.instruments.ListCount(), 51); }},
        // Read as cut, having no end mark, it would not start.
        {"SongOfExactlyTheBound",
         F::Song,
         Bytes(Padded("3\r\n5", 16 * kMegabyte)),
         {},
         SongStruck(4)},
        {"SongLongButItsEndFits",
         F::Song,
         Bytes("3\r\nEnd\r\n" + Repeated("5\r\n", 17 * kMegabyte)),
         {},
         SongStruck(2)},
        {"SongLongAndItsEndDoesNotFit",
         F::Song,
         Bytes(Repeated("5\r\n", 17 * kMegabyte) + "End\r\n"),
         {"is larger than 16777216 bytes", "no line \"End\" comes within them"},
         SongDidNotStart},
        // "End" at the bound could be the start of a longer line.
        {"SongLongWithEndCutAtTheBound",
         F::Song,
         Bytes(Padded("3\r\n", 16 * kMegabyte - 3, '\n') + "End but more"),
         {"is larger than 16777216 bytes"},
         SongDidNotStart},
        {"ListLongButItsNamesFit",
         F::InstrumentList,
         Bytes(Repeated("Name\r\n", 128 * 6) + std::string(100 * 1024, 'x')),
         {},
         [](WindowLogicRig& rig) { EXPECT_EQ(rig.instruments.ListCount(), 128); }},
        {"ListLongAndItsNamesDoNotFit",
         F::InstrumentList,
         Bytes(Repeated("Name\r\n", 50 * 6) + std::string(100 * 1024, 'x')),
         {"is larger than 65536 bytes", "first 128 lines do not fit", "50 lines were read"},
         [](WindowLogicRig& rig) { EXPECT_EQ(rig.instruments.ListCount(), 50); }},
        // Names in a legacy code page are shown, not refused.
        {"ListGb18030",
         F::InstrumentList,
         Bytes(std::string("\xB8\xD6\xC7\xD9\r\n", 6)),
         {"has 1 lines"},
         [](WindowLogicRig& rig) { EXPECT_EQ(rig.instruments.ItemText(0), "钢琴"); }},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, BadDataFile, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Names and song lines that look like paths, commands or format strings are only text: shown
// as they are, and nothing is made, run or read because of them.
TEST_F(WindowLogicRig, FileContentsAreOnlyText) {
    const std::vector<std::string> hostile = {
        "../../../../etc/passwd",      "$(touch made-by-a-name)",
        "`touch made-by-backquotes`",  "%s%s%s%n%n",
        "; touch made-by-a-semicolon", "/dev/zero",
    };
    std::string list;
    for (int i = 0; i < 45; ++i) {
        list += hostile[static_cast<std::size_t>(i) % hostile.size()] + "\r\n";
    }
    dir.Write("genmidi.txt", list);
    dir.Write("haap.txt", "3; touch made-by-the-song\r\n$(touch made-by-the-song)\r\nEnd\r\n");
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(dir.Path()),
                                           std::filesystem::directory_iterator());

    Loaded();
    logic->OnSongButton();
    for (int step = 0; step < 5 && songTimer.IsRunning(); ++step) {
        clock.Advance(std::chrono::milliseconds(150));
        logic->OnSongTick();
    }

    EXPECT_THAT(box.shown, IsEmpty());
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        EXPECT_EQ(instruments.ItemText(static_cast<int>(i)), hostile[i]);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              filesBefore);
    EXPECT_FALSE(songTimer.IsRunning());
}

// Root reads every file whatever its mode, so a test run as root looks as another user, in a
// child process of its own.
TEST_F(WindowLogicRig, UnreadableFilesSayPermissionDenied) {
    for (const char* name : {"tdhao.txt", "genmidi.txt"}) {
        std::filesystem::permissions(dir.Path() / name, std::filesystem::perms::none);
    }
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr uid_t kNobody = 65534;
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                std::_Exit(2);
            }
            Loaded();
            const bool said = box.shown.size() == 2 &&
                              box.shown[0].find("tdhao.txt") != std::string::npos &&
                              box.shown[0].find("Permission denied") != std::string::npos &&
                              box.shown[1].find("genmidi.txt") != std::string::npos &&
                              box.shown[1].find("Permission denied") != std::string::npos;
            for (const auto& text : box.shown) {
                std::fprintf(stderr, "box: %s\n", text.c_str());
            }
            std::_Exit(said ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vornic::testing
