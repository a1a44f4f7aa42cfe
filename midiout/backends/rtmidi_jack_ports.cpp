#include "midiout/backends/rtmidi_jack_ports.h"

#include <string>
#include <utility>
#include <vector>

#include "midiout/backends/jack_server_watch.h"
#include "midiout/backends/rtmidi_session.h"

namespace vornic::midiout {
namespace {

// RtMidi's JACK client waits without end for room in its buffer, and once the server has
// gone nothing makes room: so no message is handed to it after that.
class JackPortDevice final : public OutputDevice {
  public:
    JackPortDevice(std::unique_ptr<JackServerWatch> watch, std::unique_ptr<OutputDevice> port)
        : watch_(std::move(watch)), port_(std::move(port)) {}

    ErrorCode Send(std::span<const std::uint8_t> bytes) override {
        if (watch_->ServerGone()) {
            return ErrorCode::kSendFailed;
        }
        return port_->Send(bytes);
    }

  private:
    std::unique_ptr<JackServerWatch> watch_;
    std::unique_ptr<OutputDevice> port_;  // closed first
};

// The watch is asked first each time because RtMidi would say on stderr that no server runs.
class JackPortBackend final : public OutputBackend {
  public:
    JackPortBackend() { SilenceJackMessages(); }

    std::vector<std::string> List() override {
        const auto watch = JackServerWatch::Connect();
        if (!watch) {
            return {};
        }
        return ListRtMidiPorts(RtMidiSystem::kJack);
    }

    OpenOutcome Open(const std::string& name) override {
        auto watch = JackServerWatch::Connect();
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
            // begins with the connection (a few milliseconds; a stalled server is not
            // waited for long, and what it then loses it would lose anyway).
            watch->AwaitNewCycles(std::chrono::milliseconds(200));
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
