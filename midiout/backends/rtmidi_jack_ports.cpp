#include "midiout/backends/rtmidi_jack_ports.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "midiout/backends/jack_send_budget.h"
#include "midiout/backends/jack_server_watch.h"
#include "midiout/backends/rtmidi_session.h"

namespace vornic::midiout {
namespace {

// How long a send waits for a stopped server to take what it was given before: long enough
// for a busy machine's hiccup, short enough not to freeze the window for a player to see.
constexpr auto kStallLimit = std::chrono::milliseconds(200);

// RtMidi's JACK client waits without end for room in its ring, and once the server has
// stopped or gone nothing makes room: so no message is handed to it that would have to wait.
// A message without room waits here, for a limited time, for the server's cycles to take what
// is queued; a stalled server that resumes within the limit gets every message.
class JackPortDevice final : public OutputDevice {
  public:
    JackPortDevice(std::unique_ptr<JackServerWatch> watch, std::unique_ptr<OutputDevice> port)
        : watch_(std::move(watch)), port_(std::move(port)) {}

    ErrorCode Send(std::span<const std::uint8_t> bytes) override {
        if (!MakeRoom(bytes.size())) {
            return ErrorCode::kSendFailed;
        }
        return port_->Send(bytes);
    }

  private:
    bool MakeRoom(std::size_t messageBytes) {
        std::optional<JackServerWatch::Clock::time_point> deadline;
        while (!watch_->ServerGone()) {
            const std::uint64_t cycles = watch_->CyclesSeen();
            if (budget_.TryQueue(messageBytes, cycles)) {
                return true;
            }
            // Once a wait has run out, the server is not waited for again until it has run
            // a cycle: otherwise each of a gesture's many messages would wait in turn.
            if (JackSendBudget::NeverFits(messageBytes) || stalledAt_ == cycles) {
                return false;
            }
            if (!deadline) {
                deadline = JackServerWatch::Clock::now() + kStallLimit;
            }
            if (!watch_->AwaitCycles(budget_.CyclesForRoom(), *deadline)) {
                stalledAt_ = watch_->CyclesSeen();
                return false;
            }
        }
        return false;
    }

    std::unique_ptr<JackServerWatch> watch_;
    std::unique_ptr<OutputDevice> port_;  // closed first
    JackSendBudget budget_;
    std::optional<std::uint64_t> stalledAt_;  // the count when the last wait ran out
};

// The watch is asked first each time because RtMidi would say on stderr that no server runs.
class JackPortBackend final : public OutputBackend {
  public:
    JackPortBackend() { SilenceJackMessages(); }

    // The watch's one client lists the ports too: a client costs the server a round of its
    // graph, and start-up lists the devices before the window shows.
    std::vector<std::string> List() override {
        const auto watch = JackServerWatch::Connect();
        if (!watch) {
            return {};
        }
        std::vector<std::string> names = watch->MidiInputPorts();
        std::erase_if(names, [](const std::string& name) { return IsOurPort(name); });
        return names;
    }

    OpenOutcome Open(const std::string& name) override {
        auto watch = JackServerWatch::Connect(CycleCounting::kOn);
        if (!watch) {
            OpenOutcome outcome;
            outcome.code = ErrorCode::kDeviceGone;
            outcome.detail = name;
            return outcome;
        }
        OpenOutcome outcome = OpenRtMidiPort(RtMidiSystem::kJack, name);
        if (outcome.device) {
            // The server has made the connection, but the cycle already running may still
            // use the graph without it, and a message sent into that cycle would be lost:
            // the first note after a device choice or a song start. Wait for a cycle that
            // began after the connection: the second the watch runs from now (a few
            // milliseconds; a stalled server is not waited for long, and what it then loses
            // it would lose anyway).
            watch->AwaitCycles(watch->CyclesSeen() + 2,
                               JackServerWatch::Clock::now() + kStallLimit);
            outcome.device =
                std::make_unique<JackPortDevice>(std::move(watch), std::move(outcome.device));
        }
        return outcome;
    }
};

}  // namespace

std::unique_ptr<OutputBackend> MakeJackPortBackend() {
    return std::make_unique<JackPortBackend>();
}

}  // namespace vornic::midiout
