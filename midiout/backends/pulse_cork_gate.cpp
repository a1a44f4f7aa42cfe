#include "midiout/backends/pulse_cork_gate.h"

#include <algorithm>
#include <cmath>

namespace vornic::midiout {
namespace {

bool Inaudible(std::span<const float> samples) {
    return std::all_of(samples.begin(), samples.end(),
                       [](float sample) { return std::fabs(sample) < PulseCorkGate::kInaudible; });
}

}  // namespace

PulseCorkGate::PulseCorkGate(std::size_t quietFrames) : quietFramesNeeded_(quietFrames) {}

bool PulseCorkGate::OnMessage() {
    return phase_.exchange(Phase::kMessaged, std::memory_order_acq_rel) == Phase::kCorked;
}

bool PulseCorkGate::OnBlock(std::span<const float> samples, std::size_t frames, int activeVoices) {
    // This block may have been rendered before the message reached the synthesizer; the next
    // one comes after it, so the count starts again from there.
    if (phase_.exchange(Phase::kQuiet, std::memory_order_acq_rel) == Phase::kMessaged) {
        quietFrames_ = 0;
        return false;
    }
    if (activeVoices > 0 || !Inaudible(samples)) {
        quietFrames_ = 0;
        return false;
    }
    quietFrames_ += frames;
    if (quietFrames_ < quietFramesNeeded_) {
        return false;
    }
    quietFrames_ = 0;
    // A message that came after the exchange above keeps the stream running.
    Phase expected = Phase::kQuiet;
    return phase_.compare_exchange_strong(expected, Phase::kCorked, std::memory_order_acq_rel);
}

}  // namespace vornic::midiout
