// What the audio thread tells the main thread: when the first sound after a press began, since
// when everything has been quiet, and where the output fell to digital silence. The audio side
// only stores atomics and writes into room set aside at the start, so it never waits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vornic::bench {

// Digital silence within sound, between the CLOCK_MONOTONIC stamps of its first zero sample
// and of the first sample after it.
struct Hole {
    std::int64_t startNs = 0;
    std::int64_t endNs = 0;
};

// The holes that fall within a stretch, each clipped to it, in time order.
struct HoleTally {
    int count = 0;
    std::int64_t silenceNs = 0;
    std::vector<Hole> holes;
};

class SoundWatch {
  public:
    // A sample counts as sound when its magnitude exceeds threshold (full scale is 1); a run of
    // exact zeros at least minHoleNs long is a hole.
    explicit SoundWatch(float threshold, std::int64_t minHoleNs = 1'000'000);
    SoundWatch(const SoundWatch&) = delete;
    SoundWatch& operator=(const SoundWatch&) = delete;

    // Audio thread: a block whose first sample sounded at firstNs (CLOCK_MONOTONIC), the
    // others nsPerSample apart.
    void OnBlock(std::span<const float> samples, std::int64_t firstNs, double nsPerSample);

    // Main thread: forget the last onset; the next sound that arrives is the new one.
    void Arm();
    std::optional<std::int64_t> Onset() const;
    // True once blocks covering at least quietNs after the last sound have arrived.
    bool QuietFor(std::int64_t quietNs) const;
    // Whether any block has arrived since the given time: the stream is running.
    bool BlocksSince(std::int64_t ns) const { return lastBlockEndNs_.load() > ns; }

    // Main thread: the runs of exact zeros that overlap [fromNs, toNs] by at least the
    // shortest hole, the run still open at the last block included. Ask once blocks up to toNs
    // have arrived (BlocksSince). Holes beyond the log's room are lost, and counted.
    HoleTally HolesWithin(std::int64_t fromNs, std::int64_t toNs) const;
    std::int64_t HolesLost() const { return lost_.load(); }

  private:
    static constexpr std::size_t kHoleRoom = 1 << 16;

    void CloseZeroRun(std::int64_t endNs);

    const float threshold_;
    const std::int64_t minHoleNs_;
    std::atomic<bool> armed_{false};
    std::atomic<std::int64_t> onsetNs_{0};
    std::atomic<std::int64_t> lastSoundNs_{0};
    std::atomic<std::int64_t> lastBlockEndNs_{0};

    // Written by the audio thread alone; an entry is complete before holeCount_ covers it.
    std::unique_ptr<std::array<Hole, kHoleRoom>> holes_;
    std::atomic<std::size_t> holeCount_{0};
    std::atomic<std::int64_t> lost_{0};
    // The start of the zero run the last block ended in, or -1.
    std::atomic<std::int64_t> openRunStartNs_{-1};
    std::int64_t runStartNs_ = -1;  // the audio thread's own copy
};

}  // namespace vornic::bench
