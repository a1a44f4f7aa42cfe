#include "midiout/backends/stereo_ring.h"

#include <algorithm>

namespace vornic::midiout {
namespace {

constexpr std::size_t kFrameBytes = 2 * sizeof(float);

}  // namespace

StereoRing::StereoRing(std::size_t frames)
    // The ring keeps one byte free to tell full from empty.
    : ring_(jack_ringbuffer_create(frames * kFrameBytes + 1)) {}

std::size_t StereoRing::ReadableFrames() const {
    return ring_ ? jack_ringbuffer_read_space(ring_.get()) / kFrameBytes : 0;
}

std::size_t StereoRing::WritableFrames() const {
    return ring_ ? jack_ringbuffer_write_space(ring_.get()) / kFrameBytes : 0;
}

std::size_t StereoRing::Write(std::span<const float> left, std::span<const float> right) {
    const std::size_t frames = std::min({left.size(), right.size(), WritableFrames()});
    for (std::size_t i = 0; i < frames; ++i) {
        const float frame[2] = {left[i], right[i]};
        jack_ringbuffer_write(ring_.get(), reinterpret_cast<const char*>(frame), kFrameBytes);
    }
    return frames;
}

std::size_t StereoRing::Read(std::span<float> left, std::span<float> right) {
    const std::size_t frames = std::min({left.size(), right.size(), ReadableFrames()});
    for (std::size_t i = 0; i < frames; ++i) {
        float frame[2];
        jack_ringbuffer_read(ring_.get(), reinterpret_cast<char*>(frame), kFrameBytes);
        left[i] = frame[0];
        right[i] = frame[1];
    }
    return frames;
}

}  // namespace vornic::midiout
