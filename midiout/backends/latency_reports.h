// The buffer changes of an audio output, said on standard error by the thread that sends the
// messages: the rendering thread that makes a change must not wait for a terminal, so it only
// notes the change here, and the next message's sender says it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>

#include "midiout/backends/latency_ladder.h"

namespace vornic::midiout {

// One line, e.g. "the synthesizer's buffer is now 256 frames (5.3 ms), up from 128: the sound
// server found it empty".
std::string DescribeLatencyChange(const LatencyLadder::Change& change, int sampleRate);

class LatencyReports {
  public:
    explicit LatencyReports(int sampleRate);
    LatencyReports(const LatencyReports&) = delete;
    LatencyReports& operator=(const LatencyReports&) = delete;

    // On the rendering thread: no lock, no allocation, no system call.
    void Note(const LatencyLadder::Change& change);
    // On the sending thread: writes the changes noted since the last call, a line each. Of
    // more than a ring's worth in between, the oldest are lost; the ladder has fewer steps.
    void Say();

  private:
    static constexpr std::size_t kRing = 16;
    std::array<LatencyLadder::Change, kRing> changes_{};
    std::atomic<std::size_t> noted_{0};
    std::size_t said_ = 0;  // the sending thread's alone
    const int sampleRate_;
};

}  // namespace vornic::midiout
