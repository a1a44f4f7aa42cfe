// One FluidSynth engine: settings, synthesizer, the loaded soundfont and, once started, an
// audio output. The built-in synthesizer keeps one for the whole run; tests render from one
// that has no output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "midiout/backends/latency_ladder.h"
#include "midiout/error_codes.h"

namespace vornic::midiout {

struct FluidEngineSettings {
    // Loads a preset's samples when it is first chosen: ~35 MB and ~30 ms for FluidR3_GM
    // instead of ~160 MB and ~150 ms for the whole font.
    bool dynamicSampleLoading = true;
    int sampleRate = 48000;
    // 2 x 128 frames at 48 kHz is 5.3 ms: a player feels 10 ms. FluidSynth's ALSA driver
    // runs that buffer; the PulseAudio stream holds one period, rendered in `periods` blocks.
    int periodSize = 128;
    int periods = 2;
    // Where the machine cannot keep that buffer full, our outputs grow it.
    AudioBufferPolicy growth;
};

class FluidEngine {
  public:
    struct Outcome {
        std::unique_ptr<FluidEngine> engine;  // set exactly when code is kNone
        ErrorCode code = ErrorCode::kNone;
        std::string detail;
    };

    // Settings and synthesizer with the soundfont loaded, and no audio output yet.
    static Outcome Create(const std::filesystem::path& soundfont,
                          const FluidEngineSettings& settings = {});
    // Frees the audio output, then the synthesizer, then the settings.
    ~FluidEngine();
    FluidEngine(const FluidEngine&) = delete;
    FluidEngine& operator=(const FluidEngine&) = delete;

    // Tries the audio outputs in turn, unless one runs whose server is still there. kNone, or
    // kNoAudioOutput with what was tried in detail.
    ErrorCode StartAudio(std::string& detail);
    // FluidSynth's name of the running output ("pulseaudio", "jack", "alsa"); empty without.
    std::string_view AudioDriver() const;
    // The error texts of the outputs the last failed StartAudio tried: PulseAudio's for our
    // stream, FluidSynth's own for its drivers.
    const std::vector<std::string>& AudioErrors() const;

    // One channel message of 2 or 3 bytes, as the device sends it. An output that stopped
    // while nothing sounded starts again.
    ErrorCode Send(std::span<const std::uint8_t> bytes);
    // Silences every voice at once and brings programs and controllers back to their defaults.
    void Reset();
    // Renders the next frames by hand; only for an engine with no audio output.
    void Render(std::span<float> left, std::span<float> right);

    int SampleRate() const;
    int ActiveVoices() const;
    // The program the channel plays (0..127), -1 when it has no preset.
    int Program(int channel) const;

  private:
    struct Parts;
    explicit FluidEngine(std::unique_ptr<Parts> parts);
    ErrorCode Dispatch(std::span<const std::uint8_t> bytes);
    // Gives a channel that has had no instrument the one a reset gives it; false when it had
    // one already, or none could be chosen.
    bool ChooseFirstInstrument(int channel);

    std::unique_ptr<Parts> parts_;
};

}  // namespace vornic::midiout
