// How much audio an output keeps ahead of the sound card: as little as the machine holds, and
// no less. Each underrun (the server found the buffer empty and played silence) takes it one
// step up, to the largest; a long stretch without one takes it a step back down, and a step
// that ran dry again is tried again only after twice as long, so that a machine that cannot
// hold a small buffer pays for finding that out less and less often. Plain arithmetic on times
// passed in, so that tests step it; the output calls it from its rendering thread alone.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vornic::midiout {

// How far an output's buffer may grow from the one it starts with, and how soon it shrinks.
struct AudioBufferPolicy {
    // A player feels 90 ms, but hears a hole in every note.
    int largestFrames = 4096;
    // Playing time (not silence, which cannot run empty) without an underrun.
    std::chrono::seconds calmBeforeShrink{300};
};

class LatencyLadder {
  public:
    using Time = std::chrono::nanoseconds;  // on any one monotonic clock

    enum class Reason : std::uint8_t {
        kUnderrun,  // the buffer ran dry
        kCalm,      // a long stretch passed without an underrun
    };
    struct Change {
        std::size_t frames = 0;      // the buffer now
        std::size_t fromFrames = 0;  // the buffer before
        Reason reason = Reason::kUnderrun;
        Time calm{0};  // kCalm: how long it went without an underrun
    };

    // Steps double from `smallestFrames` up to no more than `largestFrames`. After a change,
    // an underrun within `settle` belongs to the stall that caused it and does not count.
    LatencyLadder(std::size_t smallestFrames, std::size_t largestFrames, Time calmBeforeShrink,
                  Time settle, Time now);

    std::size_t Frames() const { return steps_[step_]; }
    bool AtTop() const { return step_ + 1 == steps_.size(); }

    // The server holds at least `frames` whatever is asked of it (PipeWire rounds a stream up
    // to its quantum): the ladder starts there, at its first step, and keeps its top.
    void RaiseFloor(std::size_t frames);

    // The server reported that the buffer ran dry.
    std::optional<Change> OnUnderrun(Time now);
    // Called now and then while the output plays.
    std::optional<Change> OnTick(Time now);

  private:
    void BuildSteps(std::size_t smallestFrames, std::size_t largestFrames);
    Time CalmNeededBelow() const;

    std::vector<std::size_t> steps_;
    std::vector<int> failedTries_;  // per step: how often a step down to it ran dry again
    const Time calm_;
    const Time settle_;
    std::size_t step_ = 0;
    Time changedAt_;
    Time lastUnderrun_;
    bool triedDown_ = false;  // the current step was reached by a step down
};

}  // namespace vornic::midiout
