// The port backends where their systems are missing (no JACK server, no ALSA sequencer): they
// construct, list nothing, refuse to open with a code that names the port, and print nothing.
// Each case runs in a child process of its own, because libjack's settings are process-wide
// and stderr is what is checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "isolated_run.h"
#include "midiout/backends/rtmidi_alsa_ports.h"
#include "midiout/midi_out.h"
#include "midiout/system_platform.h"
#include "support/fake_toolkit.h"
#include "support/temp_dir.h"

namespace vornic::midiout {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using vornic::testing::EnvironmentChange;
using vornic::testing::FakePickList;
using vornic::testing::RecordingMessageBox;
using vornic::testing::RunIsolated;
using vornic::testing::TempDir;

constexpr auto kTimeout = std::chrono::seconds(20);
constexpr const char* kSomePort = "vornic-test-rx:in";

bool MachineHasSequencer() {
    return std::filesystem::exists("/dev/snd/seq");
}

// One line per backend and operation, in a form the test compares as text.
std::string DescribeBackend(OutputBackend& backend, const std::string& label) {
    std::ostringstream report;
    report << "list " << label << " " << backend.List().size() << "\n";
    const OpenOutcome outcome = backend.Open(kSomePort);
    report << "open " << label << " code " << static_cast<int>(outcome.code)
           << (outcome.device ? " device" : " none") << " detail " << outcome.detail << "\n";
    return report.str();
}

std::string DescribePortBackends() {
    auto backends = MakePortBackends();
    std::string report = "backends " + std::to_string(backends.size()) + "\n";
    for (std::size_t i = 0; i < backends.size(); ++i) {
        report += DescribeBackend(*backends[i], i == 0 ? "alsa" : "jack");
    }
    SystemPlatform platform(nullptr, MakePortBackends());
    RecordingMessageBox box;
    MidiOut out(platform, box);
    FakePickList list;
    const bool found = out.ListDevices(list);
    report += "entries " + std::to_string(found ? list.ListCount() : 0) + " boxes " +
              std::to_string(box.shown.size()) + "\n";
    return report;
}

std::string Line(const std::string& text) {
    return text + "\n";
}

struct NoServerCase {
    const char* name;
    bool noStartServer;  // whether JACK_NO_START_SERVER=1 is set, as the test scripts do

    friend void PrintTo(const NoServerCase& c, std::ostream* os) { *os << c.name; }
};

class NoJackServerTest : public ::testing::TestWithParam<NoServerCase> {};

TEST_P(NoJackServerTest, BackendsListNothingAndStayQuiet) {
    const std::string absentServer = "vornic-absent-" + std::to_string(getpid());
    std::vector<EnvironmentChange> environment = {{"JACK_DEFAULT_SERVER", absentServer}};
    environment.push_back(GetParam().noStartServer
                              ? EnvironmentChange{"JACK_NO_START_SERVER", "1"}
                              : EnvironmentChange{"JACK_NO_START_SERVER", "", true});

    const auto outcome = RunIsolated(environment, DescribePortBackends, kTimeout);

    ASSERT_TRUE(outcome.finished) << outcome.report;
    EXPECT_THAT(outcome.stderrText, IsEmpty());
    EXPECT_THAT(outcome.report, HasSubstr(Line("backends 2")));
    EXPECT_THAT(outcome.report, HasSubstr(Line("list jack 0")));
    EXPECT_THAT(outcome.report,
                HasSubstr(Line("open jack code 6 none detail " + std::string(kSomePort))));
    if (!MachineHasSequencer()) {
        EXPECT_THAT(outcome.report, HasSubstr(Line("list alsa 0")));
        EXPECT_THAT(outcome.report,
                    HasSubstr(Line("open alsa code 6 none detail " + std::string(kSomePort))));
        EXPECT_THAT(outcome.report, HasSubstr(Line("entries 0 boxes 0")));
    }
}

INSTANTIATE_TEST_SUITE_P(Environments, NoJackServerTest,
                         ::testing::Values(NoServerCase{"NoStartServerSet", true},
                                           NoServerCase{"NoStartServerUnset", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoAlsaSequencerTest, AMissingDeviceNodeListsNothingAndStaysQuiet) {
    TempDir dir;
    const auto missing = dir.Path() / "seq";
    const auto outcome = RunIsolated(
        {}, [&] { return DescribeBackend(*MakeAlsaPortBackend(missing), "alsa"); }, kTimeout);

    ASSERT_TRUE(outcome.finished) << outcome.report;
    EXPECT_THAT(outcome.stderrText, IsEmpty());
    EXPECT_EQ(outcome.report,
              Line("list alsa 0") + Line("open alsa code 6 none detail " + std::string(kSomePort)));
}

// Where the node is there but RtMidi cannot make its client, RtMidi throws: no exception
// leaves the backend, and the refusal carries RtMidi's reason.
TEST(NoAlsaSequencerTest, RtMidisRefusalBecomesAnOpenFailure) {
    if (MachineHasSequencer()) {
        GTEST_SKIP() << "this machine has a working ALSA sequencer";
    }
    TempDir dir;
    const auto standIn = dir.Write("seq", "");
    const auto outcome = RunIsolated(
        {}, [&] { return DescribeBackend(*MakeAlsaPortBackend(standIn), "alsa"); }, kTimeout);

    ASSERT_TRUE(outcome.finished) << outcome.report;
    EXPECT_THAT(outcome.report, HasSubstr(Line("list alsa 0")));
    EXPECT_THAT(outcome.report, HasSubstr("open alsa code 7 none detail "));
    EXPECT_THAT(outcome.report, HasSubstr("ALSA sequencer"));
    EXPECT_THAT(outcome.report, Not(HasSubstr("MidiOutAlsa::")));
}

}  // namespace
}  // namespace vornic::midiout
