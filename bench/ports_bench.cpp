// What the JACK port backend costs: listing the ports, opening and closing a port, and handing
// one message to RtMidi. Needs a JACK server: run it under scripts/with-jack.sh.
#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "midiout/backends/rtmidi_jack_ports.h"

namespace vornic::midiout {
namespace {

constexpr const char* kSinkPort = "vornic-bench-rx:in";
// Messages sent back to back in one timed stretch: a chord plus its note-offs, well within
// RtMidi's 16 KiB buffer, which then has two JACK cycles (256 frames at 48 kHz) to drain.
constexpr int kBurst = 32;
constexpr auto kDrain = std::chrono::milliseconds(11);

void Quiet(const char* /*message*/) {}

struct ClientCloser {
    void operator()(jack_client_t* client) const { jack_client_close(client); }
};

// A client of the benchmark's own with one MIDI input port that is read and dropped.
class Sink {
  public:
    Sink() {
        jack_set_error_function(&Quiet);
        jack_set_info_function(&Quiet);
        jack_status_t status{};
        client_.reset(jack_client_open("vornic-bench-rx", JackNoStartServer, &status));
        if (!client_) {
            return;
        }
        port_ = jack_port_register(client_.get(), "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_.get(), &Sink::Process, this);
        ready_ = port_ != nullptr && jack_activate(client_.get()) == 0;
    }
    bool Ready() const { return ready_; }

  private:
    static int Process(jack_nframes_t frames, void* self) {
        void* buffer = jack_port_get_buffer(static_cast<Sink*>(self)->port_, frames);
        benchmark::DoNotOptimize(jack_midi_get_event_count(buffer));
        return 0;
    }

    std::unique_ptr<jack_client_t, ClientCloser> client_;
    jack_port_t* port_ = nullptr;
    bool ready_ = false;
};

bool SkipWithoutSink(benchmark::State& state, const Sink& sink) {
    if (!sink.Ready()) {
        state.SkipWithError("no JACK server: run under scripts/with-jack.sh");
        return true;
    }
    return false;
}

void BM_JackList(benchmark::State& state) {
    Sink sink;
    if (SkipWithoutSink(state, sink)) {
        return;
    }
    const auto backend = MakeJackPortBackend();
    for (auto _ : state) {
        benchmark::DoNotOptimize(backend->List());
    }
}
BENCHMARK(BM_JackList)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_JackOpenAndClose(benchmark::State& state) {
    Sink sink;
    if (SkipWithoutSink(state, sink)) {
        return;
    }
    const auto backend = MakeJackPortBackend();
    for (auto _ : state) {
        OpenOutcome outcome = backend->Open(kSinkPort);
        if (!outcome.device) {
            state.SkipWithError(("open failed: " + outcome.detail).c_str());
            return;
        }
        outcome.device.reset();
    }
}
BENCHMARK(BM_JackOpenAndClose)->Unit(benchmark::kMillisecond)->Iterations(30);

// Only the sending is timed; each burst is followed by an untimed pause for JACK to drain.
void BM_JackSend(benchmark::State& state) {
    Sink sink;
    if (SkipWithoutSink(state, sink)) {
        return;
    }
    const auto backend = MakeJackPortBackend();
    OpenOutcome outcome = backend->Open(kSinkPort);
    if (!outcome.device) {
        state.SkipWithError(("open failed: " + outcome.detail).c_str());
        return;
    }
    std::array<std::uint8_t, 3> noteOn = {0x90, 60, 100};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBurst; ++i) {
            noteOn[1] = static_cast<std::uint8_t>(i);
            benchmark::DoNotOptimize(outcome.device->Send(noteOn));
        }
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count() / kBurst);
        std::this_thread::sleep_for(kDrain);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JackSend)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(200);

}  // namespace
}  // namespace vornic::midiout
