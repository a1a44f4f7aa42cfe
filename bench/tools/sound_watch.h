// What the audio thread tells the main thread: when the first sound after a press began, and
// since when everything has been quiet. The audio side only stores atomics, so it never waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

namespace vornic::bench {

class SoundWatch {
  public:
    // A sample counts as sound when its magnitude exceeds threshold (full scale is 1).
    explicit SoundWatch(float threshold) : threshold_(threshold) {}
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

  private:
    const float threshold_;
    std::atomic<bool> armed_{false};
    std::atomic<std::int64_t> onsetNs_{0};
    std::atomic<std::int64_t> lastSoundNs_{0};
    std::atomic<std::int64_t> lastBlockEndNs_{0};
};

}  // namespace vornic::bench
