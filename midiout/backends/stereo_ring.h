// Stereo audio handed from a thread that renders ahead to JACK's process thread, which only
// copies it out. Single producer, single consumer, lock-free (JACK's own ring), and sized once
// for the longest lead, so that neither side ever allocates or waits.
#pragma once

#include <jack/ringbuffer.h>

#include <cstddef>
#include <memory>
#include <span>

namespace vornic::midiout {

class StereoRing {
  public:
    explicit StereoRing(std::size_t frames);
    StereoRing(const StereoRing&) = delete;
    StereoRing& operator=(const StereoRing&) = delete;

    std::size_t ReadableFrames() const;
    std::size_t WritableFrames() const;
    // Producer: as many frames of the two channels as there is room for; returns how many.
    std::size_t Write(std::span<const float> left, std::span<const float> right);
    // Consumer: up to left.size() frames; returns how many were there.
    std::size_t Read(std::span<float> left, std::span<float> right);

  private:
    struct Free {
        void operator()(jack_ringbuffer_t* ring) const { jack_ringbuffer_free(ring); }
    };
    std::unique_ptr<jack_ringbuffer_t, Free> ring_;
};

}  // namespace vornic::midiout
