#include "midiout/backends/rtmidi_jack_ports.h"

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "midiout/backends/rtmidi_session.h"

namespace vornic::midiout {
namespace {

constexpr const char* kWatchClientName = "vornic-watch";

void Quiet(const char* /*message*/) {}

struct JackClientCloser {
    void operator()(jack_client_t* client) const { jack_client_close(client); }
};

// A port-less client of ours: opening it tells quietly whether a server runs (RtMidi would
// say so on stderr), and keeping it open hears when that server goes away.
class ServerWatch {
  public:
    // Null when no server runs.
    static std::unique_ptr<ServerWatch> Connect() {
        std::unique_ptr<ServerWatch> watch(new ServerWatch);
        jack_status_t status{};
        watch->client_.reset(jack_client_open(kWatchClientName, JackNoStartServer, &status));
        if (!watch->client_) {
            return nullptr;
        }
        jack_on_shutdown(watch->client_.get(), &ServerWatch::OnShutdown, watch.get());
        return watch;
    }
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    bool ServerGone() const { return gone_.load(std::memory_order_acquire); }

  private:
    ServerWatch() = default;

    // Runs on libjack's thread.
    static void OnShutdown(void* self) {
        static_cast<ServerWatch*>(self)->gone_.store(true, std::memory_order_release);
    }

    std::atomic<bool> gone_{false};
    std::unique_ptr<jack_client_t, JackClientCloser> client_;  // closed before gone_ dies
};

// RtMidi's JACK client waits without end for room in its buffer, and once the server has
// gone nothing makes room: so no message is handed to it after that.
class JackPortDevice final : public OutputDevice {
  public:
    JackPortDevice(std::unique_ptr<ServerWatch> watch, std::unique_ptr<OutputDevice> port)
        : watch_(std::move(watch)), port_(std::move(port)) {}

    ErrorCode Send(std::span<const std::uint8_t> bytes) override {
        if (watch_->ServerGone()) {
            return ErrorCode::kSendFailed;
        }
        return port_->Send(bytes);
    }

  private:
    std::unique_ptr<ServerWatch> watch_;
    std::unique_ptr<OutputDevice> port_;  // closed first
};

class JackPortBackend final : public OutputBackend {
  public:
    JackPortBackend() {
        jack_set_error_function(&Quiet);
        jack_set_info_function(&Quiet);
    }

    std::vector<std::string> List() override {
        const auto watch = ServerWatch::Connect();
        if (!watch) {
            return {};
        }
        return ListRtMidiPorts(RtMidiSystem::kJack);
    }

    OpenOutcome Open(const std::string& name) override {
        auto watch = ServerWatch::Connect();
        if (!watch) {
            OpenOutcome outcome;
            outcome.code = ErrorCode::kDeviceGone;
            outcome.detail = name;
            return outcome;
        }
        OpenOutcome outcome = OpenRtMidiPort(RtMidiSystem::kJack, name);
        if (outcome.device) {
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
