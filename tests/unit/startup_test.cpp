// Start-up, the device and instrument choices and shutdown, driven through the window's
// handlers with fake controls and a recording platform; and the reading of genmidi.txt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "midiout/recording_platform.h"
#include "support/temp_dir.h"
#include "support/window_logic_rig.h"
#include "ui/instrument_list.h"
#include "ui/window_logic.h"

namespace vornic::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace vornic::testing;

std::string NumberedLines(int count, const char* lineEnd = "\r\n") {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "Program " + std::to_string(i) + lineEnd;
    }
    return text;
}

TEST_F(WindowLogicRig, StartUpOpensEntryZeroThenSendsBankAndProgram44) {
    const WindowLogic& window = Loaded();
    EXPECT_THAT(platform.events, ElementsAre("open -1", "B0 00 00", "C0 2C"));
    EXPECT_THAT(box.shown, IsEmpty());
    EXPECT_THAT(devices.texts, ElementsAre("Test mapper", "Port A", "Port B"));
    EXPECT_THAT(devices.data, ElementsAre(-1, 0, 1));
    EXPECT_EQ(devices.ListIndex(), 0);
    EXPECT_EQ(layouts.ListCount(), 3);
    EXPECT_EQ(layouts.ListIndex(), 2);
    EXPECT_EQ(ranges.ListCount(), 6);
    EXPECT_EQ(ranges.ListIndex(), 1);
    EXPECT_EQ(ranges.ItemText(1), performance::kRangeTexts[1]);
    EXPECT_EQ(instruments.ListCount(), 128);
    EXPECT_EQ(instruments.ListIndex(), 44);
    EXPECT_EQ(transposition.Value(), 36);
    EXPECT_EQ(velocity.Value(), 63);
    EXPECT_EQ(window.State().transposition, 36);
    EXPECT_EQ(window.State().velocity, 63);
    EXPECT_EQ(noteName.Text(), "C");
    EXPECT_FALSE(songTimer.IsRunning());
    EXPECT_TRUE(songButton.IsEnabled());
}

// Each step ends, with the handlers it sets off, before the next begins: the device is open
// before the layout, range and instrument lists are filled and before the bars are set, and
// the boxes of a bad scale table, of no device and of a short instrument list come in the
// order of their steps.
TEST_F(WindowLogicRig, StartUpRunsItsStepsInOrder) {
    std::vector<std::string> seenAtOpen;
    Make();
    devices.onSelect = [this, &seenAtOpen] {
        seenAtOpen = {
            std::to_string(devices.ListCount()),   std::to_string(layouts.ListCount()),
            std::to_string(ranges.ListCount()),    std::to_string(instruments.ListCount()),
            std::to_string(transposition.Value()), std::to_string(box.shown.size())};
        logic->OnDeviceChosen();
    };
    dir.Write("tdhao.txt", "1,2,x");
    logic->OnLoad();
    // Devices listed; nothing else filled or set yet; the scale table's box already shown.
    EXPECT_THAT(seenAtOpen, ElementsAre("3", "0", "0", "0", "0", "1"));
    EXPECT_THAT(platform.events, ElementsAre("open -1", "B0 00 00", "C0 2C"));

    platform.mapperName.reset();
    platform.devices.clear();
    box.shown.clear();
    dir.Write("genmidi.txt", NumberedLines(10));
    Make().OnLoad();
    ASSERT_EQ(box.shown.size(), 3u);
    EXPECT_THAT(box.shown[0], HasSubstr("tdhao.txt"));
    EXPECT_THAT(box.shown[1], HasSubstr("No MIDI output device"));
    EXPECT_THAT(box.shown[2], HasSubstr("genmidi.txt"));
}

TEST_F(WindowLogicRig, WithoutAMapperEntryZeroIsTheFirstPort) {
    platform.mapperName.reset();
    Loaded();
    EXPECT_THAT(platform.events, ElementsAre("open 0", "B0 00 00", "C0 2C"));
}

TEST_F(WindowLogicRig, RefusedOpenStillCompletesStartUpWithOneBox) {
    platform.openResult = midiout::RecordingPlatform::kBadDeviceId;
    const WindowLogic& window = Loaded();
    // Start-up is one gesture: its first refusal is shown, the messages after it still go.
    EXPECT_THAT(box.shown, ElementsAre("bad device id"));
    EXPECT_THAT(platform.events, ElementsAre("open -1", "B0 00 00", "C0 2C"));
    EXPECT_EQ(window.State().velocity, 63);
    EXPECT_EQ(instruments.ListIndex(), 44);
}

struct StartDeviceCase {
    const char* name;
    const char* option;
    const char* opened;
    std::vector<std::string> boxes;
};

class StartDevice : public WindowLogicRig, public ::testing::WithParamInterface<StartDeviceCase> {};

TEST_P(StartDevice, OpensTheNamedEntryOrSaysWhyNot) {
    Make().OnLoad(GetParam().option);
    EXPECT_THAT(platform.events, ElementsAre(GetParam().opened, "B0 00 00", "C0 2C"));
    EXPECT_EQ(box.shown, GetParam().boxes);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, StartDevice,
    ::testing::Values(StartDeviceCase{"None", "", "open -1", {}},
                      StartDeviceCase{"Port", "Port B", "open 1", {}},
                      StartDeviceCase{"Mapper", "Test mapper", "open -1", {}},
                      StartDeviceCase{
                          "PrefixIsNotAName",
                          "Port",
                          "open -1",
                          {"No output device is named \"Port\". The first device, \"Test "
                           "mapper\", is opened instead."}}),
    [](const auto& info) { return info.param.name; });

TEST_F(WindowLogicRig, StartDeviceWithNoDeviceAtAllGivesOnlyTheNoDeviceBox) {
    platform.mapperName.reset();
    platform.devices.clear();
    Make().OnLoad("Port A");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_THAT(box.shown[0], HasSubstr("No MIDI output device"));
}

// The box says why the built-in synthesizer did not answer, when the platform says; a
// platform with nothing to say leaves the box as it was.
TEST_F(WindowLogicRig, NoDeviceBoxGivesTheSynthesizersReason) {
    platform.mapperName.reset();
    platform.devices.clear();
    platform.errorTexts[midiout::RecordingPlatform::kBadDeviceId] =
        "The program's sound module could not be loaded: /opt/vornic/libvornic_devices.so: "
        "cannot open shared object file: No such file or directory.";
    Make().OnLoad("");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_THAT(box.shown[0],
                HasSubstr("nothing will sound.\n\nThe program's sound module could not be "
                          "loaded: /opt/vornic/libvornic_devices.so: cannot open shared object "
                          "file: No such file or directory."));

    platform.errorTexts.clear();
    Make().OnLoad("");
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_THAT(box.shown[1], ::testing::EndsWith("nothing will sound."));
}

// Each gesture is run twice, so that both "one box per gesture" and "the next gesture reports
// again" are seen. The sends of a refused gesture still all reach the platform.
struct GestureCase {
    const char* name;
    std::function<void(WindowLogicRig&)> prepare;
    std::function<void(WindowLogicRig&, int round)> act;
    std::size_t sendsPerGesture;
    std::size_t sendsWithoutDevice;  // a gesture that knows there is no device may send less
};

enum class DeviceState { Refuses, Absent };

void PrintTo(const GestureCase& gesture, std::ostream* out) {
    *out << gesture.name;
}
void PrintTo(DeviceState device, std::ostream* out) {
    *out << (device == DeviceState::Refuses ? "refuses" : "absent");
}

class RefusedGesture : public WindowLogicRig,
                       public ::testing::WithParamInterface<std::tuple<GestureCase, DeviceState>> {
  protected:
    static constexpr midiout::MidiResult kGone = 7;
};

TEST_P(RefusedGesture, ShowsOneBoxPerGestureAndStillSendsTheRest) {
    const auto& [gesture, device] = GetParam();
    dir.Write("haap.txt", "3\r\n5\r\nEnd\r\n");
    if (device == DeviceState::Absent) {
        platform.mapperName.reset();
        platform.devices.clear();
    }
    Loaded();
    if (gesture.prepare) {
        gesture.prepare(*this);
    }
    platform.sendResult = kGone;
    platform.errorTexts[kGone] = "the device is gone";
    box.shown.clear();
    platform.ClearRecord();

    for (int round = 0; round < 2; ++round) {
        gesture.act(*this, round);
        if (device == DeviceState::Refuses) {
            EXPECT_EQ(box.shown.size(), static_cast<std::size_t>(round + 1)) << "round " << round;
        }
    }
    const std::size_t sends =
        device == DeviceState::Refuses ? gesture.sendsPerGesture : gesture.sendsWithoutDevice;
    EXPECT_EQ(platform.shortMessages.size(), 2 * sends);
    if (device == DeviceState::Refuses) {
        EXPECT_THAT(box.shown, ElementsAre("the device is gone", "the device is gone"));
    } else {
        EXPECT_THAT(box.shown, IsEmpty());  // start-up said it once; nothing can help since
    }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, RefusedGesture,
    ::testing::Combine(
        ::testing::Values(
            GestureCase{"Strike", nullptr,
                        [](WindowLogicRig& w, int round) { w.logic->OnKeyReached(2 + round); }, 2,
                        2},
            GestureCase{"MuteStripMove", nullptr,
                        [](WindowLogicRig& w, int) { w.logic->OnMuteStripMove(); }, 65, 65},
            GestureCase{"TypedKey", nullptr,
                        [](WindowLogicRig& w, int round) {
                            w.logic->OnCharacterTyped(round == 0 ? '1' : '2');
                        },
                        2, 2},
            GestureCase{"SongStep", [](WindowLogicRig& w) { w.logic->OnSongButton(); },
                        [](WindowLogicRig& w, int) {
                            w.clock.Advance(std::chrono::milliseconds(150));
                            w.logic->OnSongTick();
                        },
                        4, 4},
            GestureCase{"InstrumentChoice", nullptr,
                        [](WindowLogicRig& w, int round) { w.instruments.Select(3 + round); }, 2,
                        0}),
        ::testing::Values(DeviceState::Refuses, DeviceState::Absent)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == DeviceState::Refuses ? "_Refuses" : "_NoDevice");
    });

TEST_F(WindowLogicRig, ARefusedSongStartShowsOneBox) {
    Loaded();
    platform.openResult = midiout::RecordingPlatform::kBadDeviceId;
    box.shown.clear();
    platform.ClearRecord();
    logic->OnSongButton();
    // The re-open is refused; the bank and program still go, to no device, silently.
    EXPECT_THAT(box.shown, ElementsAre("bad device id"));
    EXPECT_THAT(platform.events, ElementsAre("close", "open -1", "B0 00 00", "C0 09"));
}

TEST_F(WindowLogicRig, NoDeviceAtAllGivesOneMessageAndTheWindowStillLoads) {
    platform.mapperName.reset();
    platform.devices.clear();
    const WindowLogic& window = Loaded();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_THAT(box.shown[0], HasSubstr("No MIDI output device"));
    EXPECT_THAT(platform.events, IsEmpty());
    EXPECT_EQ(instruments.ListIndex(), 44);
    EXPECT_EQ(layouts.ListIndex(), 2);
    EXPECT_EQ(window.State().transposition, 36);
}

struct BadListCase {
    const char* name;
    std::function<void(const TempDir&)> arrange;
    std::vector<const char*> boxSays;
    int entries;
    int selected;
};

class BadInstrumentList : public WindowLogicRig,
                          public ::testing::WithParamInterface<BadListCase> {};

TEST_P(BadInstrumentList, OneClearMessageAndNoProgramChange) {
    std::filesystem::remove(dir.Path() / "genmidi.txt");
    GetParam().arrange(dir);
    const WindowLogic& window = Loaded();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_THAT(box.shown[0], HasSubstr((dir.Path() / "genmidi.txt").string()));
    for (const char* says : GetParam().boxSays) {
        EXPECT_THAT(box.shown[0], HasSubstr(says));
    }
    EXPECT_THAT(platform.events, ElementsAre("open -1"));
    EXPECT_EQ(instruments.ListCount(), GetParam().entries);
    EXPECT_EQ(instruments.ListIndex(), GetParam().selected);
    // The rest of start-up still ran.
    EXPECT_EQ(window.State().transposition, 36);
    EXPECT_EQ(window.State().velocity, 63);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, BadInstrumentList,
    ::testing::Values(
        BadListCase{"Missing", [](const TempDir&) {}, {"No such file"}, 0, -1},
        BadListCase{
            "Directory",
            [](const TempDir& d) { std::filesystem::create_directory(d.Path() / "genmidi.txt"); },
            {"Is a directory"},
            0,
            -1},
        BadListCase{
            "Empty", [](const TempDir& d) { d.Write("genmidi.txt", ""); }, {"has 0 lines"}, 0, -1},
        BadListCase{"FortyFourLines",
                    [](const TempDir& d) { d.Write("genmidi.txt", NumberedLines(44)); },
                    {"has 44 lines", "at least 45"},
                    44,
                    -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(WindowLogicRig, ExactlyFortyFiveLinesAreEnough) {
    dir.Write("genmidi.txt", NumberedLines(45));
    Loaded();
    EXPECT_THAT(box.shown, IsEmpty());
    EXPECT_THAT(platform.events, ElementsAre("open -1", "B0 00 00", "C0 2C"));
}

TEST_F(WindowLogicRig, LinesPastTheHundredTwentyEighthAreNotListed) {
    dir.Write("genmidi.txt", NumberedLines(131));
    Loaded();
    EXPECT_THAT(box.shown, IsEmpty());
    ASSERT_EQ(instruments.ListCount(), 128);
    EXPECT_EQ(instruments.ItemText(127), "Program 127");
    platform.ClearRecord();
    instruments.Select(127);
    EXPECT_THAT(platform.events, ElementsAre("B0 00 00", "C0 7F"));
}

// A path that leads to an endless stream is not read at all.
TEST_F(WindowLogicRig, EndlessInstrumentFileIsNotRead) {
    std::filesystem::remove(dir.Path() / "genmidi.txt");
    std::filesystem::create_symlink("/dev/zero", dir.Path() / "genmidi.txt");
    Loaded();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_THAT(box.shown[0], HasSubstr("not a regular file"));
    EXPECT_THAT(platform.events, ElementsAre("open -1"));
}

TEST_F(WindowLogicRig, DeviceChoiceReopensWithoutProgramChange) {
    Loaded();
    platform.ClearRecord();
    devices.Select(2);
    devices.Select(2);
    EXPECT_THAT(platform.events, ElementsAre("close", "open 1", "close", "open 1"));
}

TEST_F(WindowLogicRig, InstrumentChoiceSendsBankZeroAndTheEntrysIndex) {
    dir.Write("genmidi.txt", "Zero\r\n\r\n  Two with blanks  \r\n" + NumberedLines(60));
    Loaded();
    EXPECT_EQ(instruments.ItemText(1), "");
    EXPECT_EQ(instruments.ItemText(2), "  Two with blanks  ");
    platform.ClearRecord();
    instruments.Select(1);  // an empty line keeps its program number
    instruments.Select(2);
    instruments.Select(0);
    EXPECT_THAT(platform.events,
                ElementsAre("B0 00 00", "C0 01", "B0 00 00", "C0 02", "B0 00 00", "C0 00"));
}

TEST_F(WindowLogicRig, SongStartGoesThroughTheListHandlersAndTheBar) {
    Loaded();
    platform.ClearRecord();
    logic->OnSongButton();
    EXPECT_THAT(platform.events, ElementsAre("close", "open -1", "B0 00 00", "C0 09"));
    EXPECT_EQ(noteName.Text(), "G#");
    EXPECT_TRUE(songTimer.IsRunning());
    EXPECT_FALSE(songButton.IsEnabled());
}

TEST_F(WindowLogicRig, UnloadClosesOnceAndStopsASongAndEveryHandler) {
    Loaded();
    logic->OnSongButton();
    clock.Advance(std::chrono::milliseconds(150));
    logic->OnSongTick();
    platform.ClearRecord();

    logic->OnUnload();
    logic->OnUnload();
    EXPECT_THAT(platform.events, ElementsAre("close"));
    EXPECT_FALSE(songTimer.IsRunning());
    EXPECT_TRUE(logic->Unloaded());

    // Nothing is handled after the unload: no message, no re-open.
    logic->OnSongTick();
    logic->OnKeyReached(5);
    logic->OnCharacterTyped('1');
    logic->OnMuteStripMove();
    devices.Select(1);
    instruments.Select(3);
    EXPECT_THAT(platform.events, ElementsAre("close"));
    EXPECT_THAT(box.shown, IsEmpty());
}

TEST_F(WindowLogicRig, EventsReachThePlayers) {
    Loaded();
    platform.ClearRecord();
    logic->OnKeyReached(2);
    logic->OnKeyReached(1);
    logic->OnKeyReached(65);       // no such key: nothing
    logic->OnPollTick();           // button up: re-striking allowed
    logic->OnCharacterTyped('1');  // layout 2, range 1: entry 3 of the shipped table
    EXPECT_THAT(platform.Messages(), ElementsAre("80 24 00", "90 26 3F", "80 26 00", "90 25 3F",
                                                 "80 24 00", "90 35 3F"));
    platform.ClearRecord();
    logic->OnMuteStripMove();
    EXPECT_EQ(platform.Messages().size(), 65u);
}

struct LinesCase {
    const char* name;
    const char* text;
    std::vector<std::string> names;
};

class InstrumentLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(InstrumentLines, EachLineIsOneEntryTakenWhole) {
    TempDir dir;
    const InstrumentListRead read = ReadInstrumentList(dir.Write("genmidi.txt", GetParam().text));
    EXPECT_EQ(read.names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    ReadInstrumentList, InstrumentLines,
    ::testing::Values(LinesCase{"CrLf", "Piano\r\nOrgan\r\n", {"Piano", "Organ"}},
                      LinesCase{"Lf", "Piano\nOrgan\n", {"Piano", "Organ"}},
                      LinesCase{"NoFinalLineEnd", "Piano\r\nOrgan", {"Piano", "Organ"}},
                      LinesCase{"BlanksKept", "  Piano \r\n\tOrgan\r\n", {"  Piano ", "\tOrgan"}},
                      LinesCase{"EmptyLinesKept", "\r\n\r\nThird\r\n", {"", "", "Third"}},
                      LinesCase{"LastLineEmpty", "One\r\n\r\n", {"One", ""}},
                      LinesCase{"LoneCarriageReturnStays", "A\rB\r\n", {"A\rB"}},
                      LinesCase{"Utf8", "钢琴\r\n", {"钢琴"}}),
    [](const auto& info) { return info.param.name; });

TEST(ShippedInstrumentList, HasOneHundredTwentyEightCrLfLines) {
    const std::string text = ReadShipped("genmidi.txt");
    int crlf = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        crlf += text[i] == '\r' && text[i + 1] == '\n';
    }
    EXPECT_EQ(crlf, 128);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 128);
    const InstrumentListRead read =
        ReadInstrumentList(std::filesystem::path(VORNIC_DATA_DIR) / "genmidi.txt");
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.names.size(), 128u);
    for (const auto& name : read.names) {
        EXPECT_FALSE(name.empty());
    }
}

}  // namespace
}  // namespace vornic::ui
