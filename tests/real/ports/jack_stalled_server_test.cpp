// The JACK port while its server is stopped (SIGSTOP), as a server that hangs or is stopped in
// a debugger: RtMidi's ring fills up, and RtMidi would wait for room without end, even once
// the server has been killed. The port refuses instead, after waiting a little for a stall to
// pass; a server that resumes in time gets every message, in order. Each case runs a private
// server in synchronous mode: asynchronously, the dummy driver's catch-up cycles after a stop
// overrun the clients, and JACK then drops the MIDI of the overrun cycle whoever sent it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "isolated_run.h"
#include "midiout/backends/rtmidi_jack_ports.h"
#include "private_jackd.h"
#include "receiver_process.h"

namespace vornic::midiout {
namespace {

using vornic::testing::PrivateJackd;
using vornic::testing::ReceiverProcess;
using vornic::testing::RunIsolated;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(10);
// A case takes a second or two; a send that hangs makes its child run into this.
constexpr auto kChildLimit = std::chrono::seconds(40);
constexpr const char* kReceiverClient = "vornic-test-rx";
constexpr const char* kReceiverPort = "vornic-test-rx:in";
// The 3-byte messages RtMidi's ring holds, as measured (16383 bytes, 7 a message).
constexpr int kRingMessages = 2340;
// So many fit whatever the port still counts of the note sent before the stop.
constexpr int kSurelyFitting = 2330;
// A gesture's worth of sends and more, after the port has given up on the stalled server.
constexpr int kSendsAfterGivingUp = 100;
// Each of them waiting for the server as long as the first did would take 20 s.
constexpr auto kSendsAfterGivingUpLimit = std::chrono::seconds(5);

// Note-off number i: its key and velocity count, so that each is told from the others.
std::vector<std::uint8_t> NoteOff(int i) {
    return {0x80, static_cast<std::uint8_t>(i % 128), static_cast<std::uint8_t>(i / 128 % 128)};
}

std::string NoteOffLine(int i) {
    const auto bytes = NoteOff(i);
    char line[16];
    std::snprintf(line, sizeof line, "%02X %02X %02X", bytes[0], bytes[1], bytes[2]);
    return line;
}

// What a case found wrong, in the child; "ok" when nothing.
class Findings {
  public:
    void Expect(bool holds, const std::string& what) {
        if (!holds) {
            text_ += what + "; ";
        }
    }
    std::string Report() const { return text_.empty() ? "ok" : text_; }

  private:
    std::string text_;
};

// The receiver and the port to it, opened by the JACK port backend, with one note through.
struct OpenPort {
    std::unique_ptr<ReceiverProcess> receiver;
    std::unique_ptr<OutputBackend> backend;
    std::unique_ptr<OutputDevice> device;

    // Empty when the note arrived, else what went wrong.
    std::string Open() {
        std::string error;
        receiver = ReceiverProcess::Start(kReceiverClient, kTimeout, error);
        if (!receiver) {
            return "receiver: " + error;
        }
        backend = MakeJackPortBackend();
        OpenOutcome outcome = backend->Open(kReceiverPort);
        if (!outcome.device) {
            return "cannot open " + std::string(kReceiverPort) + ": " + outcome.detail;
        }
        device = std::move(outcome.device);
        const std::vector<std::uint8_t> note = {0x90, 0x3C, 0x40};
        if (device->Send(note) != ErrorCode::kNone) {
            return "the note before the stop was refused";
        }
        const auto line = receiver->ReadLine(kTimeout);
        return line == "90 3C 40" ? std::string()
                                  : "before the stop: got " + line.value_or("nothing");
    }

    // Sends note-offs first, first + 1, ... until one is refused or count were sent: how many
    // were taken.
    int SendUntilRefused(int first, int count) {
        for (int i = 0; i < count; ++i) {
            if (device->Send(NoteOff(first + i)) != ErrorCode::kNone) {
                return i;
            }
        }
        return count;
    }

    // True when the receiver printed exactly note-offs first .. first + count - 1, in order.
    bool Received(int first, int count, Findings& findings) {
        for (int i = first; i < first + count; ++i) {
            const auto line = receiver->ReadLine(kTimeout);
            if (line != NoteOffLine(i)) {
                findings.Expect(false, "note-off " + std::to_string(i) + " should be " +
                                           NoteOffLine(i) + ", got " + line.value_or("nothing"));
                return false;
            }
        }
        return true;
    }

    // The receiver leaves when libjack tells it the server has gone; its exit status.
    int ReceiverStatusAfterTheServerDied() {
        while (receiver->ReadLine(kTimeout)) {
        }
        return receiver->Stop(kTimeout);
    }
};

class JackStalledServerTest : public ::testing::Test {
  protected:
    // Runs body in a child with the private server as its default, and expects "ok" from it.
    void RunInChild(const std::function<std::string(pid_t)>& body) {
        PrivateJackd jackd("vornic-stall-" + std::to_string(getpid()), {"-S"});
        ASSERT_TRUE(jackd.WaitRunning(kTimeout))
            << "JACK server " << jackd.Name() << " did not start";
        const pid_t pid = jackd.Pid();
        const auto outcome = RunIsolated(
            {{"JACK_DEFAULT_SERVER", jackd.Name()}, {"JACK_NO_START_SERVER", "1"}},
            [&body, pid] { return body(pid); }, kChildLimit);
        EXPECT_TRUE(outcome.finished) << outcome.report << "\nstderr: " << outcome.stderrText;
        EXPECT_EQ(outcome.report, "ok") << "stderr: " << outcome.stderrText;
    }
};

// Stopped while the ring fills beyond its size, for 50 ms: the send that finds no room waits
// for the resumed server, and nothing is refused or lost.
TEST_F(JackStalledServerTest, AShortStallLosesNothing) {
    RunInChild([](pid_t jackd) {
        constexpr int kBeforeTheWait = 2000;
        constexpr int kAll = kRingMessages + 660;
        Findings findings;
        OpenPort port;
        const std::string error = port.Open();
        if (!error.empty()) {
            return error;
        }
        kill(jackd, SIGSTOP);
        int taken = port.SendUntilRefused(0, kBeforeTheWait);
        std::thread resume([jackd] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            kill(jackd, SIGCONT);
        });
        taken += port.SendUntilRefused(kBeforeTheWait, kAll - kBeforeTheWait);
        resume.join();
        findings.Expect(taken == kAll, "only " + std::to_string(taken) + " of " +
                                           std::to_string(kAll) + " sends were taken");
        port.Received(0, taken, findings);
        return findings.Report();
    });
}

// Stopped for longer than the port waits: the send without room is refused, and so are the
// next ones at once. The resumed server gets what was taken, and what comes after it.
TEST_F(JackStalledServerTest, ALongStallIsRefusedAndTheResumedServerGetsTheRest) {
    RunInChild([](pid_t jackd) {
        constexpr int kAfterTheStall = 100;
        Findings findings;
        OpenPort port;
        const std::string error = port.Open();
        if (!error.empty()) {
            return error;
        }
        kill(jackd, SIGSTOP);
        const int taken = port.SendUntilRefused(0, 2 * kRingMessages);
        findings.Expect(taken >= kSurelyFitting && taken <= kRingMessages,
                        std::to_string(taken) + " sends were taken before the first refusal");

        const auto start = Clock::now();
        int refused = 0;
        for (int i = 0; i < kSendsAfterGivingUp; ++i) {
            refused += port.device->Send(NoteOff(taken)) == ErrorCode::kNone ? 0 : 1;
        }
        const auto spent = Clock::now() - start;
        findings.Expect(refused == kSendsAfterGivingUp,
                        std::to_string(kSendsAfterGivingUp - refused) +
                            " sends were taken by the stalled server after the first refusal");
        findings.Expect(
            spent < kSendsAfterGivingUpLimit,
            "the sends after the first refusal waited " +
                std::to_string(
                    std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()) +
                " ms");

        kill(jackd, SIGCONT);
        if (!port.Received(0, taken, findings)) {
            return findings.Report();
        }
        const int more = port.SendUntilRefused(taken, kAfterTheStall);
        findings.Expect(more == kAfterTheStall, "after the stall only " + std::to_string(more) +
                                                    " of " + std::to_string(kAfterTheStall) +
                                                    " sends were taken");
        port.Received(taken, more, findings);
        return findings.Report();
    });
}

enum class KilledWhen { kWithTheRingAlmostFull, kAfterTheStallWasRefused };

class JackKilledStalledServerTest : public JackStalledServerTest,
                                    public ::testing::WithParamInterface<KilledWhen> {};

// Killed while stopped, with RtMidi's ring (nearly) full: every send returns, refused, and
// closing the port returns too.
TEST_P(JackKilledStalledServerTest, SendsReturnRefused) {
    const KilledWhen when = GetParam();
    RunInChild([when](pid_t jackd) {
        Findings findings;
        OpenPort port;
        const std::string error = port.Open();
        if (!error.empty()) {
            return error;
        }
        kill(jackd, SIGSTOP);
        int taken = port.SendUntilRefused(0, kSurelyFitting);
        findings.Expect(taken == kSurelyFitting,
                        "only " + std::to_string(taken) + " sends fitted in the ring");
        if (when == KilledWhen::kAfterTheStallWasRefused) {
            taken += port.SendUntilRefused(taken, kRingMessages);
            findings.Expect(taken <= kRingMessages,
                            std::to_string(taken) + " sends were taken before the first refusal");
        }
        kill(jackd, SIGKILL);
        // Until libjack has told the port, the few the ring still holds may be taken.
        const int takenAfterTheKill = port.SendUntilRefused(taken, kSendsAfterGivingUp);
        findings.Expect(taken + takenAfterTheKill <= kRingMessages,
                        std::to_string(takenAfterTheKill) + " sends were taken after the kill");
        int refused = 0;
        for (int i = 0; i < kSendsAfterGivingUp; ++i) {
            refused += port.device->Send(NoteOff(0)) == ErrorCode::kNone ? 0 : 1;
        }
        findings.Expect(
            refused == kSendsAfterGivingUp,
            std::to_string(kSendsAfterGivingUp - refused) + " sends were taken by the dead server");
        const int receiverStatus = port.ReceiverStatusAfterTheServerDied();
        findings.Expect(receiverStatus == 256, "the receiver ended with status " +
                                                   std::to_string(receiverStatus) +
                                                   ", not 1 for the server's loss");
        port.device.reset();  // closing returns
        return findings.Report();
    });
}

INSTANTIATE_TEST_SUITE_P(ServerKilled, JackKilledStalledServerTest,
                         ::testing::Values(KilledWhen::kWithTheRingAlmostFull,
                                           KilledWhen::kAfterTheStallWasRefused),
                         [](const ::testing::TestParamInfo<KilledWhen>& info) {
                             return info.param == KilledWhen::kWithTheRingAlmostFull
                                        ? "WithTheRingAlmostFull"
                                        : "AfterTheStallWasRefused";
                         });

}  // namespace
}  // namespace vornic::midiout
