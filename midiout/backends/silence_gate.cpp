#include "midiout/backends/silence_gate.h"

#include <algorithm>
#include <cmath>

namespace vornic::midiout {
namespace {

bool Inaudible(std::span<const float> samples) {
    return std::all_of(samples.begin(), samples.end(),
                       [](float sample) { return std::fabs(sample) < SilenceGate::kInaudible; });
}

}  // namespace

SilenceGate::SilenceGate(std::size_t quietFrames) : quietFramesNeeded_(quietFrames) {}

bool SilenceGate::OnMessage() {
    return phase_.exchange(Phase::kMessaged, std::memory_order_acq_rel) == Phase::kCorked;
}

bool SilenceGate::OnBlock(std::span<const float> samples, std::size_t frames, int activeVoices) {
    return OnBlock(Inaudible(samples), frames, activeVoices);
}

bool SilenceGate::OnBlock(std::span<const float> left, std::span<const float> right,
                          int activeVoices) {
    return OnBlock(Inaudible(left) && Inaudible(right), left.size(), activeVoices);
}

bool SilenceGate::OnBlock(bool inaudible, std::size_t frames, int activeVoices) {
    // This block may have been rendered before the message reached the synthesizer; the next
    // one comes after it, so the count starts again from there.
    if (phase_.exchange(Phase::kQuiet, std::memory_order_acq_rel) == Phase::kMessaged) {
        quietFrames_ = 0;
        return false;
    }
    if (activeVoices > 0 || !inaudible) {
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
