#include "midiout/backends/jack_server_watch.h"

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

bool JackServerRunning() {
    return JackServerWatch::Connect() != nullptr;
}

}  // namespace vornic::midiout
