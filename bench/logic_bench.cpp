// What a gesture costs before it reaches the device: the playing logic and the port's
// packing, against a platform that only records.
#include <benchmark/benchmark.h>

#include "midiout/midi_out.h"
#include "midiout/recording_platform.h"
#include "performance/keyboard_player.h"
#include "performance/pointer_player.h"
#include "performance/song_line.h"

namespace {

using namespace vornic;

class DiscardBox final : public toolkit::MessageBox {
  public:
    void Show(std::string_view) override {}
};
class UpButton final : public toolkit::LeftButton {
  public:
    bool IsDown() const override { return false; }
};
class NoCaption final : public toolkit::Caption {
  public:
    void SetCaption(std::string_view) override {}
    std::string Text() const override { return {}; }
};

// Records nothing, so the loop measures the logic and packing alone.
class NullPlatform final : public midiout::Platform {
  public:
    std::int16_t DeviceCount() override { return 0; }
    midiout::MidiResult GetDeviceCaps(std::uint32_t, midiout::DeviceCaps&) override { return 0; }
    midiout::MidiResult Open(midiout::MidiHandle& h, std::uint32_t) override {
        h = 1;
        return 0;
    }
    midiout::MidiResult Close(midiout::MidiHandle) override { return 0; }
    midiout::MidiResult Send(midiout::MidiHandle, std::uint32_t message) override {
        benchmark::DoNotOptimize(message);
        return 0;
    }
    void ErrorText(std::int32_t, std::span<char>) override {}
};

struct Rig {
    NullPlatform platform;
    DiscardBox box;
    midiout::MidiOut out{platform, box};
    performance::PlayingState state{63, 36, false};
    UpButton button;
    NoCaption caption;
    performance::PointerPlayer pointer{state, out, button, caption};
    Rig() { out.OpenDevice(-1); }
};

void PointerStrike(benchmark::State& s) {
    Rig rig;
    std::int16_t key = 0;
    for (auto _ : s) {
        rig.pointer.PlayPointerKey(key);
        key = static_cast<std::int16_t>((key + 1) % 65);
    }
}
BENCHMARK(PointerStrike);

void MuteStrip(benchmark::State& s) {
    Rig rig;
    for (auto _ : s) {
        rig.pointer.MuteAll();
    }
}
BENCHMARK(MuteStrip);

void SongLineParse(benchmark::State& s) {
    const std::string_view lines[] = {"13", "100", " 2.5 ", "-7", "End"};
    std::size_t i = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(performance::SongLineValue(lines[i++ % 5]));
    }
}
BENCHMARK(SongLineParse);

}  // namespace
