// Costs of the built-in synthesizer that the window pays: starting the engine, re-opening the
// device, sending a note, and freeing the engine at exit. Run it under scripts/with-pulse.sh
// for the audio-driver numbers; without a sound server those report an error and the rest run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "midiout/backends/fluid_soundfont.h"
#include "midiout/backends/fluid_synth_backend.h"

namespace vornic::midiout {
namespace {

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Settings, synthesizer and the soundfont, as the first open makes them (no audio driver).
void BM_EngineStart(benchmark::State& state) {
    const auto soundfont = FindGmSoundfont(kSystemSoundfontDir);
    if (!soundfont) {
        state.SkipWithError("no General MIDI soundfont");
        return;
    }
    FluidEngineSettings settings;
    settings.dynamicSampleLoading = state.range(0) != 0;
    double grown = 0;
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        auto made = FluidEngine::Create(*soundfont, settings);
        grown = ResidentMegabytes() - before;
        if (!made.engine) {
            state.SkipWithError(made.detail.c_str());
            return;
        }
        state.PauseTiming();
        made.engine.reset();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = grown;
    state.SetLabel(soundfont->filename().string());
}
BENCHMARK(BM_EngineStart)->ArgName("dynamic")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

std::unique_ptr<FluidSynthBackend> OpenedBackend(benchmark::State& state, SynthAudio audio,
                                                 std::unique_ptr<OutputDevice>& device) {
    auto backend = std::make_unique<FluidSynthBackend>(kSystemSoundfontDir, audio);
    auto outcome = backend->Open(kBuiltinSynthName);
    if (outcome.code != ErrorCode::kNone) {
        state.SkipWithError(("open failed: " + outcome.detail).c_str());
        return nullptr;
    }
    device = std::move(outcome.device);
    if (audio == SynthAudio::kSystem) {
        state.SetLabel(std::string(backend->Engine()->AudioDriver()));
    }
    return backend;
}

// What every device choice and every song start costs once the engine runs: close (silence
// and reset) and open again.
void BM_ReopenAfterClose(benchmark::State& state) {
    std::unique_ptr<OutputDevice> device;
    const auto audio = state.range(0) != 0 ? SynthAudio::kSystem : SynthAudio::kNone;
    auto backend = OpenedBackend(state, audio, device);
    if (!backend) {
        return;
    }
    device->Send(std::vector<std::uint8_t>{0x90, 60, 100});
    for (auto _ : state) {
        device.reset();
        auto outcome = backend->Open(kBuiltinSynthName);
        device = std::move(outcome.device);
        benchmark::DoNotOptimize(device.get());
    }
}
BENCHMARK(BM_ReopenAfterClose)->ArgName("audio")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One key stroke: note-on then note-off through the device. Without a driver the test renders
// a block between strokes (not timed) so that released voices end as they would when heard.
void BM_NoteOnNoteOff(benchmark::State& state) {
    std::unique_ptr<OutputDevice> device;
    const bool audio = state.range(0) != 0;
    auto backend = OpenedBackend(state, audio ? SynthAudio::kSystem : SynthAudio::kNone, device);
    if (!backend) {
        return;
    }
    const std::vector<std::uint8_t> on{0x90, 69, 100};
    const std::vector<std::uint8_t> off{0x80, 69, 0};
    std::vector<float> left(64);
    std::vector<float> right(64);
    for (auto _ : state) {
        device->Send(on);
        device->Send(off);
        if (!audio) {
            state.PauseTiming();
            backend->Engine()->Render(left, right);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_NoteOnNoteOff)->ArgName("audio")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first open with an audio driver: engine, soundfont and driver.
void BM_FirstOpenWithAudio(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<OutputDevice> device;
        auto backend = OpenedBackend(state, SynthAudio::kSystem, device);
        if (!backend) {
            return;
        }
        state.PauseTiming();
        device.reset();
        backend.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstOpenWithAudio)->Iterations(3)->Unit(benchmark::kMillisecond);

// Freeing the engine at program exit: the audio driver first, which PulseAudio makes wait.
void BM_ShutdownWithAudio(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<OutputDevice> device;
        auto backend = OpenedBackend(state, SynthAudio::kSystem, device);
        if (!backend) {
            return;
        }
        // How long the stream has run matters: PulseAudio waits for what its sink holds.
        device->Send(std::vector<std::uint8_t>{0x90, 60, 100});
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        device.reset();
        const auto start = std::chrono::steady_clock::now();
        backend.reset();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ShutdownWithAudio)
    ->ArgName("played_ms")
    ->Arg(0)
    ->Arg(300)
    ->Arg(3000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornic::midiout
