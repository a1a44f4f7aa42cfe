// An open JACK port whose server goes away: sends are refused with a box instead of blocking
// the window for ever (RtMidi's JACK client waits for buffer room that never comes), and
// closing still returns. The test runs a private server of its own, so that it can stop it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "isolated_run.h"
#include "midiout/midi_out.h"
#include "midiout/system_platform.h"
#include "receiver_process.h"
#include "support/fake_toolkit.h"

extern char** environ;

namespace vornic::midiout {
namespace {

using ::testing::HasSubstr;
using vornic::testing::FakePickList;
using vornic::testing::ReceiverProcess;
using vornic::testing::RecordingMessageBox;
using vornic::testing::RunIsolated;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(10);
// More than RtMidi's JACK buffer holds (16 KiB, 7 bytes a note-on).
constexpr int kMessagesAfterServerLeft = 5000;

void Quiet(const char* /*message*/) {}

// jackd with the dummy driver under a name of its own, stopped by its id at the end.
// JACK keeps at most 8 servers in its registry (/dev/shm/jack-shm-registry), and a server that
// did not stop cleanly keeps its slot until a server of the same name comes again; once the
// registry is full no server starts on the machine. jackd dies of SIGPIPE when a client
// leaves while it stops, which this test provokes: so after an unclean end the server is run
// once more under its name and stopped cleanly.
class PrivateJackd {
  public:
    explicit PrivateJackd(std::string name) : name_(std::move(name)) { Spawn(); }
    ~PrivateJackd() {
        if (!Stop()) {
            Spawn();
            WaitRunning(kTimeout);
            Stop();
        }
    }
    PrivateJackd(const PrivateJackd&) = delete;
    PrivateJackd& operator=(const PrivateJackd&) = delete;

    pid_t Pid() const { return pid_; }

    // True once a client can connect, within the timeout.
    bool WaitRunning(std::chrono::milliseconds timeout) const {
        jack_set_error_function(&Quiet);
        jack_set_info_function(&Quiet);
        const auto deadline = Clock::now() + timeout;
        while (pid_ > 0 && Clock::now() < deadline) {
            jack_status_t status{};
            const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
            if (jack_client_t* client =
                    jack_client_open("vornic-test-probe", options, &status, name_.c_str())) {
                jack_client_close(client);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // For a server asked to stop by someone else: true once it has left, within the timeout.
    bool WaitExited(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                cleanExit_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                return true;
            }
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // One SIGTERM (a second one during its shutdown kills it as surely as SIGKILL), time to
    // leave, and SIGKILL only after that. True when it ended cleanly.
    bool Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!WaitExited(std::chrono::seconds(5))) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
                cleanExit_ = false;
            }
        }
        return cleanExit_;
    }

  private:
    void Spawn() {
        std::vector<std::string> args = {"jackd", "-r", "-n",    name_, "-d",
                                         "dummy", "-r", "48000", "-p",  "256"};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        cleanExit_ = true;
    }

    std::string name_;
    pid_t pid_ = -1;
    bool cleanExit_ = true;
};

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
    PrivateJackd jackd(name);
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
