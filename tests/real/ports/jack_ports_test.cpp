// The port backends against a real JACK server (started by scripts/with-jack.sh) and a real
// receiving client: listing by name, exact bytes in order, a port that vanished, closing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "midiout/midi_out.h"
#include "midiout/system_platform.h"
#include "receiver_process.h"
#include "support/fake_toolkit.h"

namespace vornic::midiout {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using vornic::testing::FakePickList;
using vornic::testing::ReceiverProcess;
using vornic::testing::RecordingMessageBox;

constexpr auto kTimeout = std::chrono::seconds(5);
constexpr const char* kReceiverClient = "vornic-test-rx";
constexpr const char* kReceiverPort = "vornic-test-rx:in";
// Sent after each case's messages: everything before it is what the case made arrive.
constexpr const char* kEndMarkLine = "8F 7F 00";

std::unique_ptr<ReceiverProcess> StartReceiver(const std::string& clientName) {
    std::string error;
    auto receiver = ReceiverProcess::Start(clientName, kTimeout, error);
    EXPECT_TRUE(receiver) << error;
    return receiver;
}

// The device id kept with the entry named name, if the list has one.
std::optional<std::int16_t> ListedId(const FakePickList& list, const std::string& name) {
    for (int entry = 0; entry < list.ListCount(); ++entry) {
        if (list.ItemText(entry) == name) {
            return static_cast<std::int16_t>(list.ItemData(entry));
        }
    }
    return std::nullopt;
}

// A libjack client of the test's own, to see the connections of the receiver's port.
class GraphView {
  public:
    GraphView() {
        jack_status_t status{};
        client_ = jack_client_open("vornic-test-view", JackNoStartServer, &status);
    }
    ~GraphView() {
        if (client_ != nullptr) {
            jack_client_close(client_);
        }
    }
    GraphView(const GraphView&) = delete;
    GraphView& operator=(const GraphView&) = delete;

    bool Connected() const { return client_ != nullptr; }

    std::vector<std::string> ConnectionsOf(const std::string& port) const {
        std::vector<std::string> names;
        jack_port_t* handle = jack_port_by_name(client_, port.c_str());
        if (handle == nullptr) {
            return names;
        }
        const char** connections = jack_port_get_all_connections(client_, handle);
        for (const char** name = connections; name != nullptr && *name != nullptr; ++name) {
            names.emplace_back(*name);
        }
        jack_free(static_cast<void*>(connections));
        return names;
    }

  private:
    jack_client_t* client_ = nullptr;
};

// The receiver's connections once there are `count` of them, or as they are at the deadline:
// PipeWire's JACK face shows a link made or removed to other clients a moment after the call
// that did it, where JACK 2 shows it at once.
std::vector<std::string> AwaitConnectionCount(const GraphView& view, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    auto connections = view.ConnectionsOf(kReceiverPort);
    while (connections.size() != count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        connections = view.ConnectionsOf(kReceiverPort);
    }
    return connections;
}

// The port of a running program: the port backends only (the built-in synthesizer has
// tests of its own), a recording box and a fresh device list.
class JackPortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        receiver_ = StartReceiver(kReceiverClient);
        ASSERT_TRUE(receiver_);
    }

    // Lists the devices and opens the receiver's entry.
    void OpenReceiver() {
        ASSERT_TRUE(out_.ListDevices(list_));
        const auto id = ListedId(list_, kReceiverPort);
        ASSERT_TRUE(id) << "not listed: " << kReceiverPort;
        ASSERT_TRUE(out_.OpenDevice(*id));
    }

    // The lines the receiver printed before the end mark (sent here), or the lines so far
    // and a failure when the end mark did not come in time.
    std::vector<std::string> LinesUntilEndMark() {
        out_.NoteOff(15, 127);
        std::vector<std::string> lines;
        while (true) {
            const auto line = receiver_->ReadLine(kTimeout);
            if (!line) {
                ADD_FAILURE() << "the end mark did not arrive; got " << lines.size()
                              << " lines before it";
                return lines;
            }
            if (*line == kEndMarkLine) {
                return lines;
            }
            lines.push_back(*line);
        }
    }

    std::unique_ptr<ReceiverProcess> receiver_;
    SystemPlatform platform_{nullptr, MakePortBackends()};
    RecordingMessageBox box_;
    MidiOut out_{platform_, box_};
    FakePickList list_;
};

TEST_F(JackPortsTest, ListsTheReceiverByItsPortName) {
    EXPECT_TRUE(out_.ListDevices(list_));
    const auto id = ListedId(list_, kReceiverPort);
    ASSERT_TRUE(id);
    DeviceCaps caps;
    ASSERT_EQ(platform_.GetDeviceCaps(static_cast<std::uint32_t>(*id), caps), 0u);
    EXPECT_EQ(caps.name, kReceiverPort);
    EXPECT_TRUE(box_.shown.empty());
}

TEST_F(JackPortsTest, TheProgramsOwnPlatformListsTheReceiver) {
    const auto platform = MakeSystemPlatform();
    MidiOut out(*platform, box_);
    out.ListDevices(list_);
    const auto id = ListedId(list_, kReceiverPort);
    ASSERT_TRUE(id);
    EXPECT_GE(*id, 0);  // a port, not the mapper
    EXPECT_TRUE(out.OpenDevice(*id));
    EXPECT_TRUE(box_.shown.empty());
}

// Clients named like ours are left out, also in JACK's renamed form; a longer name that
// merely starts with ours is somebody else's.
TEST_F(JackPortsTest, LeavesOutPortsOfClientsNamedLikeOurs) {
    const auto ours = StartReceiver("vornic");
    const auto renamed = StartReceiver("vornic-07");
    const auto stranger = StartReceiver("vornicx");
    ASSERT_TRUE(ours && renamed && stranger);
    out_.ListDevices(list_);
    EXPECT_THAT(list_.texts, Not(::testing::Contains("vornic:in")));
    EXPECT_THAT(list_.texts, Not(::testing::Contains("vornic-07:in")));
    EXPECT_THAT(list_.texts, ::testing::Contains("vornicx:in"));
    EXPECT_THAT(list_.texts, ::testing::Contains(kReceiverPort));
}

struct DeliveryCase {
    const char* name;
    std::function<void(MidiOut&)> send;
    std::vector<std::string> expected;  // one line per message, as the receiver prints it

    friend void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }
};

class JackDeliveryTest : public JackPortsTest,
                         public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(JackDeliveryTest, MessagesArriveIntactAndInOrder) {
    OpenReceiver();
    GetParam().send(out_);
    EXPECT_THAT(LinesUntilEndMark(), ElementsAreArray(GetParam().expected));
    EXPECT_TRUE(box_.shown.empty()) << box_.shown.front();
}

std::vector<std::string> BurstLines() {
    std::vector<std::string> lines;
    char line[16];
    for (int note = 0; note < 128; ++note) {
        std::snprintf(line, sizeof line, "90 %02X %02X", note, 127 - note);
        lines.emplace_back(line);
    }
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, JackDeliveryTest,
    ::testing::Values(
        DeliveryCase{"NoteOn", [](MidiOut& o) { o.NoteOn(0, 60, 64); }, {"90 3C 40"}},
        DeliveryCase{"NoteOff", [](MidiOut& o) { o.NoteOff(0, 60); }, {"80 3C 00"}},
        DeliveryCase{"NoteOnVelocityZero", [](MidiOut& o) { o.NoteOn(0, 64, 0); }, {"90 40 00"}},
        DeliveryCase{"ControlChange", [](MidiOut& o) { o.ControlChange(0, 7, 100); }, {"B0 07 64"}},
        DeliveryCase{"ProgramChangeIsBankSelectThenTwoBytes",
                     [](MidiOut& o) { o.ProgramChange(0, 0, 44); },
                     {"B0 00 00", "C0 2C"}},
        DeliveryCase{"ChannelPressureIsTwoBytes",
                     [](MidiOut& o) { o.SendShortMsg(0xD0, 0x45, 0); },
                     {"D0 45"}},
        DeliveryCase{"PitchBend", [](MidiOut& o) { o.SendShortMsg(0xE0, 0, 0x40); }, {"E0 00 40"}},
        DeliveryCase{"Rpn",
                     [](MidiOut& o) { o.SetRpn(0xB0, 0, 0, 2, 0); },
                     {"B0 65 00", "B0 64 00", "B0 06 02", "B0 26 00"}},
        DeliveryCase{"BurstOfEveryNote",
                     [](MidiOut& o) {
                         for (int note = 0; note < 128; ++note) {
                             o.NoteOn(0, static_cast<std::int16_t>(note),
                                      static_cast<std::int16_t>(127 - note));
                         }
                     },
                     BurstLines()}),
    [](const ::testing::TestParamInfo<DeliveryCase>& info) { return info.param.name; });

TEST_F(JackPortsTest, APortGoneSinceListingIsNamedInOneBoxAndLeftClosed) {
    ASSERT_TRUE(out_.ListDevices(list_));
    const auto id = ListedId(list_, kReceiverPort);
    ASSERT_TRUE(id);
    ASSERT_EQ(receiver_->Stop(kTimeout), 0);

    EXPECT_FALSE(out_.OpenDevice(*id));
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_THAT(box_.shown[0], HasSubstr("no longer there"));
    EXPECT_THAT(box_.shown[0], HasSubstr(kReceiverPort));
    EXPECT_FALSE(out_.IsOpen());
}

TEST_F(JackPortsTest, OpeningConnectsOnePortOfOursAndClosingRemovesIt) {
    GraphView view;
    ASSERT_TRUE(view.Connected());
    OpenReceiver();
    const auto connections = AwaitConnectionCount(view, 1);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_THAT(connections[0], ::testing::StartsWith("vornic:"));

    // Opening again closes the first connection before making the next one.
    const auto id = ListedId(list_, kReceiverPort);
    ASSERT_TRUE(out_.OpenDevice(*id));
    EXPECT_EQ(AwaitConnectionCount(view, 1).size(), 1u);

    out_.CloseDevice();
    EXPECT_TRUE(AwaitConnectionCount(view, 0).empty());
    EXPECT_TRUE(box_.shown.empty());
}

}  // namespace
}  // namespace vornic::midiout
