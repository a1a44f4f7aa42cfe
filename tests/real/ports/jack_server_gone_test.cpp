// An open JACK port whose server goes away: sends are refused with a box instead of blocking
// the window for ever (RtMidi's JACK client waits for buffer room that never comes), and
// closing still returns. The test runs a private server of its own, so that it can stop it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "isolated_run.h"
#include "midiout/midi_out.h"
#include "midiout/system_platform.h"
#include "private_jackd.h"
#include "receiver_process.h"
#include "support/fake_toolkit.h"

namespace vornic::midiout {
namespace {

using ::testing::HasSubstr;
using vornic::testing::FakePickList;
using vornic::testing::PrivateJackd;
using vornic::testing::ReceiverProcess;
using vornic::testing::RecordingMessageBox;
using vornic::testing::RunIsolated;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(10);
// More than RtMidi's JACK buffer holds (16 KiB, 7 bytes a note-on).
constexpr int kMessagesAfterServerLeft = 5000;

// Runs in a child that uses the private server: opens the receiver's port, checks a note
// arrives, stops the server and waits until the receiver has noticed. Then it sends until the
// first refusal (the messages before it may still go into RtMidi's buffer), and then a flood
// that would fill that buffer.
std::string SendAfterTheServerLeft(pid_t jackdPid) {
    std::string error;
    auto receiver = ReceiverProcess::Start("vornic-test-rx", kTimeout, error);
    if (!receiver) {
        return "receiver: " + error;
    }
    SystemPlatform platform(nullptr, MakePortBackends());
    RecordingMessageBox box;
    MidiOut out(platform, box);
    FakePickList list;
    out.ListDevices(list);
    if (list.ListCount() == 0 || !out.OpenDevice(static_cast<std::int16_t>(list.ItemData(0)))) {
        return "could not open " + (list.ListCount() ? list.ItemText(0) : std::string("-"));
    }
    out.NoteOn(0, 60, 64);
    const auto first = receiver->ReadLine(kTimeout);
    if (first != "90 3C 40") {
        return "before: got " + first.value_or("nothing");
    }

    kill(jackdPid, SIGTERM);  // the test's process waits for it to leave
    // The receiver leaves when libjack tells it the server has gone.
    while (receiver->ReadLine(kTimeout)) {
    }
    const int receiverStatus = receiver->Stop(kTimeout);

    const auto deadline = Clock::now() + kTimeout;
    while (box.shown.empty() && Clock::now() < deadline) {
        out.NoteOn(0, 60, 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::size_t boxesBeforeFlood = box.shown.size();
    for (int i = 0; i < kMessagesAfterServerLeft; ++i) {
        out.NoteOn(0, 60, 64);
    }
    const std::size_t floodBoxes = box.shown.size() - boxesBeforeFlood;
    out.CloseDevice();
    return "receiver " + std::to_string(receiverStatus) + " refused " +
           std::to_string(boxesBeforeFlood) + " flood " + std::to_string(floodBoxes) + " closing " +
           std::to_string(box.shown.size() - boxesBeforeFlood - floodBoxes) + " open " +
           std::to_string(out.IsOpen()) + " first " +
           (box.shown.empty() ? std::string("-") : box.shown.front());
}

TEST(JackServerGoneTest, SendsAreRefusedAndClosingReturns) {
    const std::string name = "vornic-gone-" + std::to_string(getpid());
    PrivateJackd jackd(name, {"-r"});
    ASSERT_TRUE(jackd.WaitRunning(kTimeout)) << "JACK server " << name << " did not start";

    const pid_t jackdPid = jackd.Pid();
    const auto outcome = RunIsolated(
        {{"JACK_DEFAULT_SERVER", name}, {"JACK_NO_START_SERVER", "1"}},
        [jackdPid] { return SendAfterTheServerLeft(jackdPid); }, std::chrono::seconds(60));

    EXPECT_TRUE(jackd.WaitExited(kTimeout)) << "the server did not stop";
    ASSERT_TRUE(outcome.finished) << outcome.report << "\nstderr: " << outcome.stderrText;
    // The receiver reports the server's loss in its exit status.
    EXPECT_THAT(outcome.report, HasSubstr("receiver 256 "));
    EXPECT_THAT(outcome.report, HasSubstr(" refused 1 "));
    EXPECT_THAT(outcome.report, HasSubstr(" flood " + std::to_string(kMessagesAfterServerLeft) +
                                          " closing 0 open 0 "));
    EXPECT_THAT(outcome.report, HasSubstr("first The MIDI message could not be sent."));
}

}  // namespace
}  // namespace vornic::midiout
