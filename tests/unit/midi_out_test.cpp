// The port against a recording platform: packing, the device list, the open/close state
// and every refusal path, counted in message boxes.
#include "midiout/midi_out.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "midiout/recording_platform.h"
#include "support/fake_toolkit.h"

namespace vornic::midiout {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using vornic::testing::FakePickList;
using vornic::testing::RecordingMessageBox;

struct Port {
    RecordingPlatform platform;
    RecordingMessageBox box;
    MidiOut out{platform, box};
};

struct PackingCase {
    const char* name;
    std::function<void(MidiOut&)> send;
    std::vector<std::uint32_t> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PackingCase& c, std::ostream* os) {
    *os << c.name;
}

class PackingTest : public ::testing::TestWithParam<PackingCase> {};

TEST_P(PackingTest, SendsExactShortMessages) {
    Port port;
    port.out.OpenDevice(-1);
    GetParam().send(port.out);
    EXPECT_THAT(port.platform.shortMessages, ElementsAreArray(GetParam().expected));
    EXPECT_TRUE(port.box.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PackingTest,
    ::testing::Values(
        PackingCase{"NoteOn", [](MidiOut& o) { o.NoteOn(0, 60, 100); }, {0x00643C90}},
        PackingCase{"NoteOff", [](MidiOut& o) { o.NoteOff(0, 60); }, {0x00003C80}},
        PackingCase{"NoteOnChannel15", [](MidiOut& o) { o.NoteOn(15, 60, 100); }, {0x00643C9F}},
        PackingCase{"HighestNote", [](MidiOut& o) { o.NoteOn(0, 127, 127); }, {0x007F7F90}},
        PackingCase{
            "VelocityZeroStaysNoteOn", [](MidiOut& o) { o.NoteOn(0, 60, 0); }, {0x00003C90}},
        PackingCase{"ControlChange", [](MidiOut& o) { o.ControlChange(0, 7, 100); }, {0x006407B0}},
        PackingCase{"ProgramChange",
                    [](MidiOut& o) { o.ProgramChange(0, 0, 44); },
                    {0x000000B0, 0x00002CC0}},
        PackingCase{"SetRpn",
                    [](MidiOut& o) { o.SetRpn(0xB0, 0, 0, 2, 0); },
                    {0x000065B0, 0x000064B0, 0x000206B0, 0x000026B0}}),
    [](const auto& info) { return info.param.name; });

TEST(MidiOutRange, OutOfRangeBytesAreNotSentAndAreReported) {
    struct Case {
        std::int16_t status, data1, data2;
        const char* says;
    };
    const Case cases[] = {
        {0x90, 128, 64, "first data byte, 128, is outside 0..127"},
        {0x90, 60, 128, "second data byte, 128, is outside 0..127"},
        {0x90, -1, 64, "first data byte, -1,"},
        {0x7F, 60, 64, "status byte 127 is outside 128..255"},
        {0x100, 60, 64, "status byte 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Port port;
        port.out.OpenDevice(-1);
        port.out.SendShortMsg(c.status, c.data1, c.data2);
        EXPECT_TRUE(port.platform.shortMessages.empty());
        ASSERT_EQ(port.box.shown.size(), 1u);
        EXPECT_THAT(port.box.shown[0], ::testing::HasSubstr(c.says));
        EXPECT_TRUE(port.out.IsOpen());
    }
}

TEST(MidiOutRange, NoteOrChannelPastItsRangeIsRefused) {
    Port port;
    port.out.OpenDevice(-1);
    port.out.NoteOn(0, 64 + 64, 63);  // a transposition past its bar's end
    port.out.NoteOn(16, 60, 63);      // channel 16 would make status 0xA0, a different message
    EXPECT_TRUE(port.platform.shortMessages.empty());
    ASSERT_EQ(port.box.shown.size(), 2u);
    EXPECT_THAT(port.box.shown[1], ::testing::HasSubstr("channel 16 is outside 0..15"));
}

struct ListCase {
    const char* name;
    std::optional<std::string> mapper;
    std::vector<std::optional<std::string>> devices;
    std::vector<std::string> texts;
    std::vector<std::int32_t> data;
    bool found;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class ListDevicesTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListDevicesTest, FillsTheListInOrder) {
    const ListCase& c = GetParam();
    Port port;
    port.platform.mapperName = c.mapper;
    port.platform.devices = c.devices;
    FakePickList list;
    list.AddItem("stale entry");
    EXPECT_EQ(port.out.ListDevices(list), c.found);
    EXPECT_THAT(list.texts, ElementsAreArray(c.texts));
    EXPECT_THAT(list.data, ElementsAreArray(c.data));
    EXPECT_TRUE(port.box.shown.empty());
    EXPECT_TRUE(port.platform.events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListDevicesTest,
    ::testing::Values(
        ListCase{"MapperAndTwoDevices",
                 "Synth",
                 {"Port A", "Port B"},
                 {"Synth", "Port A", "Port B"},
                 {-1, 0, 1},
                 true},
        ListCase{"NothingAnswers", std::nullopt, {}, {}, {}, false},
        ListCase{"DeviceZeroFails",
                 "Synth",
                 {std::nullopt, "Port B"},
                 {"Synth", "Port B"},
                 {-1, 1},
                 true},
        ListCase{"NoMapper", std::nullopt, {"Port A"}, {"Port A"}, {0}, true},
        ListCase{"EveryQueryFails", std::nullopt, {std::nullopt, std::nullopt}, {}, {}, false}),
    [](const auto& info) { return info.param.name; });

TEST(MidiOutDevice, OpenPassesTheMapperIdWidenedWithItsSign) {
    Port port;
    EXPECT_TRUE(port.out.OpenDevice(-1));
    EXPECT_THAT(port.platform.openedIds, ElementsAre(0xFFFFFFFFu));
    EXPECT_NE(port.out.Handle(), 0u);
}

// Each row starts from a fresh port, runs the steps, and checks what reached the platform,
// how many boxes were shown and whether a device is open at the end.
struct StateCase {
    const char* name;
    std::function<void(Port&)> steps;
    std::vector<std::string> events;
    std::size_t boxes;
    bool openAfter;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

class StateTableTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateTableTest, Transitions) {
    const StateCase& c = GetParam();
    Port port;
    port.platform.devices = {"Port A", "Port B"};
    c.steps(port);
    EXPECT_THAT(port.platform.events, ElementsAreArray(c.events));
    EXPECT_EQ(port.box.shown.size(), c.boxes);
    EXPECT_EQ(port.out.IsOpen(), c.openAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateTableTest,
    ::testing::Values(
        StateCase{"CloseWhenClosedDoesNothing", [](Port& p) { p.out.CloseDevice(); }, {}, 0, false},
        StateCase{"CloseTwiceClosesOnce",
                  [](Port& p) {
                      p.out.OpenDevice(0);
                      p.out.CloseDevice();
                      p.out.CloseDevice();
                  },
                  {"open 0", "close"},
                  0,
                  false},
        StateCase{"ReopenSameDeviceClosesThenOpens",
                  [](Port& p) {
                      p.out.OpenDevice(1);
                      p.out.OpenDevice(1);
                  },
                  {"open 1", "close", "open 1"},
                  0,
                  true},
        StateCase{"RefusedCloseShowsOneBoxAndForgetsTheHandle",
                  [](Port& p) {
                      p.out.OpenDevice(0);
                      p.platform.closeResult = 7;
                      p.out.CloseDevice();
                  },
                  {"open 0", "close"},
                  1,
                  false},
        StateCase{"OpenAfterRefusedCloseStillOpens",
                  [](Port& p) {
                      p.out.OpenDevice(0);
                      p.platform.closeResult = 7;
                      EXPECT_TRUE(p.out.OpenDevice(1));
                  },
                  {"open 0", "close", "open 1"},
                  1,
                  true},
        StateCase{"RefusedOpenClosesThePreviousDevice",
                  [](Port& p) {
                      p.out.OpenDevice(0);
                      p.platform.openResult = RecordingPlatform::kBadDeviceId;
                      EXPECT_FALSE(p.out.OpenDevice(1));
                      EXPECT_EQ(p.out.Handle(), 0u);
                  },
                  {"open 0", "close", "open 1"},
                  1,
                  false},
        StateCase{"SendWhileOpenAndRefused",
                  [](Port& p) {
                      p.out.OpenDevice(0);
                      p.platform.sendResult = 9;
                      p.out.NoteOn(0, 60, 100);
                  },
                  {"open 0", "90 3C 64"},
                  1,
                  true},
        StateCase{"EverySendWhileClosedShowsItsOwnBox",
                  [](Port& p) {
                      p.out.NoteOff(0, 36);
                      p.out.NoteOn(0, 40, 63);
                  },
                  {"80 24 00", "90 28 3F"},
                  2,
                  false},
        StateCase{"ProgramChangeSendsBothEvenWhenTheFirstIsRefused",
                  [](Port& p) { p.out.ProgramChange(0, 0, 44); },
                  {"B0 00 00", "C0 2C"},
                  2,
                  false}),
    [](const auto& info) { return info.param.name; });

TEST(MidiOutError, BoxShowsThePlatformTextForTheCode) {
    Port port;
    port.platform.openResult = 2;
    port.out.OpenDevice(3);
    EXPECT_THAT(port.box.shown, ElementsAre("bad device id"));
}

TEST(MidiOutError, CodeWithoutTextShowsABoxOfBlanks) {
    Port port;
    port.out.ShowMidiError(77);
    EXPECT_THAT(port.box.shown, ElementsAre(std::string(128, ' ')));
}

}  // namespace
}  // namespace vornic::midiout
