#include "midiout/backends/jack_server_watch.h"

#include <thread>

namespace vornic::midiout {
namespace {

constexpr const char* kWatchClientName = "vornic-watch";

void Discard(const char* /*message*/) {}

}  // namespace

void SilenceJackMessages() {
    jack_set_error_function(&Discard);
    jack_set_info_function(&Discard);
}

std::unique_ptr<JackServerWatch> JackServerWatch::Connect() {
    SilenceJackMessages();
    std::unique_ptr<JackServerWatch> watch(new JackServerWatch);
    jack_status_t status{};
    watch->client_.reset(jack_client_open(kWatchClientName, JackNoStartServer, &status));
    if (!watch->client_) {
        return nullptr;
    }
    jack_on_shutdown(watch->client_.get(), &JackServerWatch::OnShutdown, watch.get());
    return watch;
}

void JackServerWatch::OnShutdown(void* self) {
    static_cast<JackServerWatch*>(self)->gone_.store(true, std::memory_order_release);
}

bool JackServerWatch::AwaitNewCycles(std::chrono::milliseconds limit) const {
    // The frame time at the start of the cycle in progress, read from the server's shared
    // state: this client needs no process callback of its own for it.
    const jack_nframes_t start = jack_last_frame_time(client_.get());
    const jack_nframes_t twoCycles = 2 * jack_get_buffer_size(client_.get());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ServerGone()) {
        if (jack_last_frame_time(client_.get()) - start >= twoCycles) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool JackServerRunning() {
    return JackServerWatch::Connect() != nullptr;
}

}  // namespace vornic::midiout
