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

std::unique_ptr<JackServerWatch> JackServerWatch::Connect(CycleCounting counting) {
    SilenceJackMessages();
    std::unique_ptr<JackServerWatch> watch(new JackServerWatch);
    jack_status_t status{};
    watch->client_.reset(jack_client_open(kWatchClientName, JackNoStartServer, &status));
    if (!watch->client_) {
        return nullptr;
    }
    jack_on_shutdown(watch->client_.get(), &JackServerWatch::OnShutdown, watch.get());
    if (counting == CycleCounting::kOn) {
        if (jack_set_process_callback(watch->client_.get(), &JackServerWatch::OnProcess,
                                      watch.get()) != 0 ||
            jack_activate(watch->client_.get()) != 0) {
            return nullptr;
        }
    }
    return watch;
}

std::vector<std::string> JackServerWatch::MidiInputPorts() const {
    std::vector<std::string> names;
    const char** ports =
        jack_get_ports(client_.get(), nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    if (ports == nullptr) {
        return names;
    }
    for (const char** port = ports; *port != nullptr; ++port) {
        names.emplace_back(*port);
    }
    jack_free(static_cast<void*>(ports));
    return names;
}

int JackServerWatch::OnProcess(jack_nframes_t /*frames*/, void* self) {
    auto& watch = *static_cast<JackServerWatch*>(self);
    // Counted before waiters are looked for, and both sequentially consistent, so that a
    // waiter either sees this cycle in its check or is seen here.
    watch.cycles_.fetch_add(1);
    if (watch.waiters_.load() > 0) {
        // This thread runs the server's cycle and must not block: when the waiter holds the
        // lock (between its check and its sleep), the next cycle wakes it instead.
        if (watch.wakeMutex_.try_lock()) {
            watch.wakeMutex_.unlock();
            watch.wake_.notify_all();
        }
    }
    return 0;
}

void JackServerWatch::OnShutdown(void* self) {
    auto& watch = *static_cast<JackServerWatch*>(self);
    watch.gone_.store(true, std::memory_order_release);
    // No cycle will come to wake a waiter: this is its last chance before its deadline.
    { const std::lock_guard<std::mutex> lock(watch.wakeMutex_); }
    watch.wake_.notify_all();
}

bool JackServerWatch::AwaitCycles(std::uint64_t count, Clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(wakeMutex_);
    waiters_.fetch_add(1);
    wake_.wait_until(lock, deadline, [&] { return ServerGone() || CyclesSeen() >= count; });
    waiters_.fetch_sub(1);
    return !ServerGone() && CyclesSeen() >= count;
}

}  // namespace vornic::midiout
