// Decides when the synthesizer's output may stop rendering (the PulseAudio stream corks, the
// JACK client writes zeros) and when a message must start it again. Rendering silence costs
// the program a share of a core, and a running PulseAudio stream wakes the sound server every
// few milliseconds besides. It stops only once no voice plays and the output, release and
// reverb tails included, has stayed below what a 24-bit sample can show for a while; the
// first message after that starts it again. "Corked" below is that stopped state.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vornic::midiout {

class SilenceGate {
  public:
    // Half a step of a 24-bit sample: a quieter sample is zero on any sound card. FluidSynth's
    // reverb keeps a floor near 1e-8 for good, so its output is never exactly zero.
    static constexpr float kInaudible = 1.0f / (1 << 24);

    // quietFrames: how long the output must stay inaudible before the stream corks, so that
    // the pauses of a phrase do not cork and uncork it at every note.
    explicit SilenceGate(std::size_t quietFrames);
    SilenceGate(const SilenceGate&) = delete;
    SilenceGate& operator=(const SilenceGate&) = delete;

    // On the sending thread, once the synthesizer has taken a message. True for the one
    // message that finds the stream corked: its sender has the stream uncorked.
    bool OnMessage();

    // On the rendering thread, after each block it rendered for the running stream. True
    // when the stream is to cork now; the gate then counts it as corked until a message.
    bool OnBlock(std::span<const float> samples, std::size_t frames, int activeVoices);
    // The same for a block rendered as two channels apart.
    bool OnBlock(std::span<const float> left, std::span<const float> right, int activeVoices);

  private:
    bool OnBlock(bool inaudible, std::size_t frames, int activeVoices);

    enum class Phase : std::uint8_t {
        kMessaged,  // a message came since the last block
        kQuiet,     // no message since the last block
        kCorked,
    };

    // Only ever exchanged whole, so a message either sees the cork or stops it.
    std::atomic<Phase> phase_{Phase::kQuiet};
    const std::size_t quietFramesNeeded_;
    std::size_t quietFrames_ = 0;  // the rendering thread's alone
};

}  // namespace vornic::midiout
