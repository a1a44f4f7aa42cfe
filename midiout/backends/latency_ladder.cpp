#include "midiout/backends/latency_ladder.h"

#include <algorithm>

namespace vornic::midiout {
namespace {

// Past this, a step that kept running dry is in effect never tried again (2^16 stretches).
constexpr int kMostDoublings = 16;

}  // namespace

LatencyLadder::LatencyLadder(std::size_t smallestFrames, std::size_t largestFrames,
                             Time calmBeforeShrink, Time settle, Time now)
    // Settled from the start: the first underrun already counts.
    : calm_(calmBeforeShrink), settle_(settle), changedAt_(now - settle), lastUnderrun_(now) {
    BuildSteps(smallestFrames, largestFrames);
}

void LatencyLadder::BuildSteps(std::size_t smallestFrames, std::size_t largestFrames) {
    std::size_t frames = std::max<std::size_t>(smallestFrames, 1);
    steps_.assign(1, frames);
    while (frames * 2 <= largestFrames) {
        frames *= 2;
        steps_.push_back(frames);
    }
    failedTries_.assign(steps_.size(), 0);
    step_ = 0;
    triedDown_ = false;
}

void LatencyLadder::RaiseFloor(std::size_t frames) {
    if (frames > steps_.front()) {
        BuildSteps(frames, std::max(steps_.back(), frames));
    }
}

std::optional<LatencyLadder::Change> LatencyLadder::OnUnderrun(Time now) {
    if (now - changedAt_ < settle_) {
        return std::nullopt;
    }
    lastUnderrun_ = now;
    if (triedDown_) {
        failedTries_[step_] = std::min(failedTries_[step_] + 1, kMostDoublings);
    }
    if (AtTop()) {
        return std::nullopt;
    }
    const Change change{steps_[step_ + 1], steps_[step_], Reason::kUnderrun, Time{0}};
    ++step_;
    triedDown_ = false;
    changedAt_ = now;
    return change;
}

std::optional<LatencyLadder::Change> LatencyLadder::OnTick(Time now) {
    const Time calm = now - std::max(changedAt_, lastUnderrun_);
    if (step_ == 0 || calm < CalmNeededBelow()) {
        return std::nullopt;
    }
    const Change change{steps_[step_ - 1], steps_[step_], Reason::kCalm, calm};
    --step_;
    triedDown_ = true;
    changedAt_ = now;
    return change;
}

LatencyLadder::Time LatencyLadder::CalmNeededBelow() const {
    return calm_ * (std::int64_t{1} << failedTries_[step_ - 1]);
}

}  // namespace vornic::midiout
