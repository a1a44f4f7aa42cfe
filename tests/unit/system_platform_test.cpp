// The system platform joining backends: numbering, opening by remembered name, handles,
// and the texts of its failure codes, driven with fake backends.
#include "midiout/system_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "midiout/midi_out.h"
#include "support/fake_toolkit.h"

namespace vornic::midiout {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

struct SentLog {
    std::vector<std::vector<std::uint8_t>> messages;
    ErrorCode sendResult = ErrorCode::kNone;  // what every device answers, set by the test
};

class FakeDevice final : public OutputDevice {
  public:
    FakeDevice(SentLog& log, int& openCount) : log_(log), openCount_(openCount) { ++openCount_; }
    ~FakeDevice() override { --openCount_; }
    ErrorCode Send(std::span<const std::uint8_t> bytes) override {
        log_.messages.emplace_back(bytes.begin(), bytes.end());
        return log_.sendResult;
    }

  private:
    SentLog& log_;
    int& openCount_;
};

class FakeBackend final : public OutputBackend {
  public:
    FakeBackend(std::vector<std::string> names, SentLog& log)
        : names(std::move(names)), log_(log) {}
    std::vector<std::string> List() override { return names; }
    OpenOutcome Open(const std::string& name) override {
        opened.push_back(name);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            return {nullptr, refusal, "\"" + name + "\" has gone"};
        }
        return {std::make_unique<FakeDevice>(log_, openCount), ErrorCode::kNone, {}};
    }
    std::vector<std::string> names;
    ErrorCode refusal = ErrorCode::kDeviceGone;  // for a name it does not list now
    std::vector<std::string> opened;
    int openCount = 0;

  private:
    SentLog& log_;
};

// The length of the UTF-8 sequence that byte starts, or 0 if it starts none.
std::size_t SequenceLength(char byte) {
    const auto lead = static_cast<unsigned char>(byte);
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    return (lead & 0xF8) == 0xF0 ? 4 : 0;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text[at]);
        if (length == 0 || at + length > text.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// The longest run of whole characters from the start of text within limit bytes.
std::string LongestWholePrefix(std::string_view text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size() && end + SequenceLength(text[end]) <= limit) {
        end += SequenceLength(text[end]);
    }
    return std::string(text.substr(0, end));
}

struct Rig {
    SentLog log;
    FakeBackend* synth;
    FakeBackend* alsa;
    FakeBackend* jack;
    std::unique_ptr<SystemPlatform> platform;
    testing::RecordingMessageBox box;
    std::unique_ptr<MidiOut> out;

    Rig(std::vector<std::string> synthNames, std::vector<std::string> alsaNames,
        std::vector<std::string> jackNames) {
        auto s = std::make_unique<FakeBackend>(std::move(synthNames), log);
        auto a = std::make_unique<FakeBackend>(std::move(alsaNames), log);
        auto j = std::make_unique<FakeBackend>(std::move(jackNames), log);
        synth = s.get();
        alsa = a.get();
        jack = j.get();
        std::vector<std::unique_ptr<OutputBackend>> ports;
        ports.push_back(std::move(a));
        ports.push_back(std::move(j));
        platform = std::make_unique<SystemPlatform>(std::move(s), std::move(ports));
        out = std::make_unique<MidiOut>(*platform, box);
    }
};

TEST(SystemPlatform, ListsTheSynthFirstThenEveryBackendsPorts) {
    Rig rig({"Built-in GM synthesizer"}, {"alsa one"}, {"jack:in", "other:in"});
    testing::FakePickList list;
    EXPECT_TRUE(rig.out->ListDevices(list));
    EXPECT_THAT(list.texts,
                ElementsAre("Built-in GM synthesizer", "alsa one", "jack:in", "other:in"));
    EXPECT_THAT(list.data, ElementsAre(-1, 0, 1, 2));
}

TEST(SystemPlatform, WithoutSoundfontTheSynthIsLeftOut) {
    Rig rig({}, {}, {"jack:in"});
    testing::FakePickList list;
    rig.out->ListDevices(list);
    EXPECT_THAT(list.texts, ElementsAre("jack:in"));
    EXPECT_TRUE(rig.box.shown.empty());
}

TEST(SystemPlatform, OpensByTheNameRememberedAtListTimeAndSendsUnpackedBytes) {
    Rig rig({"synth"}, {"a"}, {"x:in", "y:in"});
    testing::FakePickList list;
    rig.out->ListDevices(list);
    rig.jack->names = {"y:in"};  // x went away and the ports moved up: ids do not shift
    ASSERT_TRUE(rig.out->OpenDevice(2));
    EXPECT_THAT(rig.jack->opened, ElementsAre("y:in"));
    rig.out->ProgramChange(0, 0, 44);
    rig.out->NoteOn(0, 60, 100);
    EXPECT_THAT(rig.log.messages, ElementsAre(ElementsAre(0xB0, 0, 0), ElementsAre(0xC0, 44),
                                              ElementsAre(0x90, 60, 100)));
    rig.out->CloseDevice();
    EXPECT_EQ(rig.jack->openCount, 0);
    EXPECT_TRUE(rig.box.shown.empty());
}

// Each kind of channel message reaches the port with as many bytes as it has: program change
// and channel pressure take one data byte, and a third byte would be read by the port as the
// start of another message.
struct LengthCase {
    const char* name;
    std::int16_t status, data1, data2;
    std::vector<std::uint8_t> sent;

    friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
};

class SystemPlatformLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SystemPlatformLengthTest, SendsTheBytesOfItsKind) {
    const LengthCase& c = GetParam();
    Rig rig({"synth"}, {}, {"x:in"});
    testing::FakePickList list;
    rig.out->ListDevices(list);
    ASSERT_TRUE(rig.out->OpenDevice(0));
    rig.out->SendShortMsg(c.status, c.data1, c.data2);
    EXPECT_THAT(rig.log.messages, ElementsAre(c.sent));
    EXPECT_TRUE(rig.box.shown.empty());
}

// Other channels than 0 too: the length goes by the kind, the status's high half.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SystemPlatformLengthTest,
    ::testing::Values(LengthCase{"NoteOff", 0x80, 60, 0, {0x80, 60, 0}},
                      LengthCase{"NoteOn", 0x93, 60, 100, {0x93, 60, 100}},
                      LengthCase{"PolyPressure", 0xA0, 60, 90, {0xA0, 60, 90}},
                      LengthCase{"ControlChange", 0xBF, 7, 100, {0xBF, 7, 100}},
                      LengthCase{"ProgramChange", 0xC0, 44, 0, {0xC0, 44}},
                      LengthCase{"ProgramChangeChannel9", 0xC9, 44, 5, {0xC9, 44}},
                      LengthCase{"ChannelPressure", 0xD0, 90, 0, {0xD0, 90}},
                      LengthCase{"ChannelPressureChannel15", 0xDF, 90, 5, {0xDF, 90}},
                      LengthCase{"PitchBend", 0xE0, 0, 64, {0xE0, 0, 64}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemPlatform, VanishedPortFailsWithItsCodeAndName) {
    Rig rig({"synth"}, {}, {"x:in"});
    testing::FakePickList list;
    rig.out->ListDevices(list);
    rig.jack->names.clear();
    EXPECT_FALSE(rig.out->OpenDevice(0));
    ASSERT_EQ(rig.box.shown.size(), 1u);
    EXPECT_EQ(rig.box.shown[0], "The MIDI port is no longer there: \"x:in\" has gone.");
}

TEST(SystemPlatform, UnknownIdsAndHandlesAreRefused) {
    Rig rig({"synth"}, {}, {});
    testing::FakePickList list;
    rig.out->ListDevices(list);
    EXPECT_FALSE(rig.out->OpenDevice(0));
    rig.out->NoteOn(0, 60, 1);
    ASSERT_EQ(rig.box.shown.size(), 2u);
    EXPECT_THAT(rig.box.shown[0], HasSubstr("no MIDI output device with this number"));
    EXPECT_THAT(rig.box.shown[1], HasSubstr("No MIDI output device is open"));
    EXPECT_TRUE(rig.log.messages.empty());
    MidiHandle handle = 0;
    ASSERT_EQ(rig.platform->Open(handle, kMapperDeviceId), 0u);
    EXPECT_EQ(rig.platform->Close(handle), 0u);
    EXPECT_EQ(rig.platform->Close(handle), ToResult(ErrorCode::kInvalidHandle));
}

// An open refused with a detail, then a later failure of the same code that has none: the
// later box must not repeat the older failure's detail as if it were its own.
struct LaterFailureCase {
    const char* name;
    ErrorCode code;
    std::function<void(Rig&)> failAgain;  // fails with code once more, saying nothing else
    const char* text;                     // the whole box that second failure shows

    friend void PrintTo(const LaterFailureCase& c, std::ostream* os) { *os << c.name; }
};

class SystemPlatformDetailTest : public ::testing::TestWithParam<LaterFailureCase> {};

TEST_P(SystemPlatformDetailTest, AFailureWithoutDetailShowsNoOlderOne) {
    const LaterFailureCase& c = GetParam();
    Rig rig({"synth"}, {}, {"x:in"});
    testing::FakePickList list;
    rig.out->ListDevices(list);
    rig.jack->names.clear();
    rig.jack->refusal = c.code;
    EXPECT_FALSE(rig.out->OpenDevice(0));
    ASSERT_EQ(rig.box.shown.size(), 1u);
    ASSERT_THAT(rig.box.shown[0], HasSubstr(": \"x:in\" has gone."));

    c.failAgain(rig);
    ASSERT_EQ(rig.box.shown.size(), 2u);
    EXPECT_EQ(rig.box.shown[1], c.text);
    EXPECT_THAT(rig.box.shown[1], Not(HasSubstr("has gone")));
}

INSTANTIATE_TEST_SUITE_P(
    LaterFailures, SystemPlatformDetailTest,
    ::testing::Values(
        LaterFailureCase{"SendRefusedByTheDevice", ErrorCode::kSendFailed,
                         [](Rig& rig) {
                             rig.jack->names = {"x:in"};
                             ASSERT_TRUE(rig.out->OpenDevice(0));
                             rig.log.sendResult = ErrorCode::kSendFailed;
                             rig.out->NoteOn(0, 60, 100);
                         },
                         "The MIDI message could not be sent."},
        LaterFailureCase{"SendWhileNothingIsOpen", ErrorCode::kInvalidHandle,
                         [](Rig& rig) { rig.out->NoteOn(0, 60, 100); },
                         "No MIDI output device is open: choose a device in the device list."},
        LaterFailureCase{"CloseOfAHandleNeverGiven", ErrorCode::kInvalidHandle,
                         [](Rig& rig) {
                             const MidiResult result = rig.platform->Close(0x5EED);
                             ASSERT_EQ(result, ToResult(ErrorCode::kInvalidHandle));
                             rig.out->ShowMidiError(static_cast<std::int16_t>(result));
                         },
                         "No MIDI output device is open: choose a device in the device list."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemPlatform, ErrorTextsAreCutAtTheLastWholeCharacterThatFits) {
    const std::string lead = "The MIDI port is no longer there: \"";
    // Every offset of the cut within 2-, 3- and 4-byte characters: with an even lead
    // before 2-byte characters the limit would always fall between two of them.
    for (const std::string character : {"é", "音", "𝄞"}) {
        for (std::size_t ascii = 0; ascii < character.size(); ++ascii) {
            std::string name(ascii, 'a');
            for (int i = 0; i < 100; ++i) {
                name += character;
            }
            const std::string whole = lead + name + "\" has gone.";
            SCOPED_TRACE(std::to_string(ascii) + " ASCII byte(s), then " + character);
            ASSERT_GT(whole.size(), 128u);  // long enough to be cut
            Rig rig({"synth"}, {}, {name});
            rig.platform->DeviceCount();
            rig.jack->names.clear();
            MidiHandle handle = 0;
            ASSERT_EQ(rig.platform->Open(handle, 0), ToResult(ErrorCode::kDeviceGone));

            std::array<char, 128> buffer;
            buffer.fill('#');
            rig.platform->ErrorText(static_cast<std::int32_t>(ErrorCode::kDeviceGone), buffer);
            const auto terminator = std::find(buffer.begin(), buffer.end(), '\0');
            ASSERT_NE(terminator, buffer.end());
            const std::string text(buffer.begin(), terminator);
            EXPECT_TRUE(IsValidUtf8(text));
            EXPECT_EQ(whole.rfind(text, 0), 0u);
            EXPECT_LE(text.size(), buffer.size() - 1);
            EXPECT_EQ(text, LongestWholePrefix(whole, buffer.size() - 1));
        }
    }

    std::array<char, 128> buffer;
    buffer.fill(' ');
    Rig rig({"synth"}, {}, {});
    rig.platform->ErrorText(999, buffer);
    EXPECT_EQ(buffer[0], ' ');  // not one of ours: nothing written
}

}  // namespace
}  // namespace vornic::midiout
