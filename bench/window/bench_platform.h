// The platform the window harnesses play into: one device (the built-in synthesizer's place),
// and every packed message kept in a buffer sized in advance, so that a send costs a few
// instructions and never allocates. The song harness also stamps each message on
// CLOCK_MONOTONIC. (The tests' RecordingPlatform formats every message as text, which would
// weigh more than the program's own path in an instruction count.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "midiout/platform.h"

namespace vornic::bench {

struct SentMessage {
    std::int64_t ns = 0;  // 0 when not stamped
    std::uint32_t message = 0;
};

enum class Stamping { kNone, kMonotonic };

class BenchPlatform final : public midiout::Platform {
  public:
    BenchPlatform(Stamping stamping, std::size_t capacity);

    std::int16_t DeviceCount() override { return 0; }
    midiout::MidiResult GetDeviceCaps(std::uint32_t deviceId, midiout::DeviceCaps& caps) override;
    midiout::MidiResult Open(midiout::MidiHandle& handle, std::uint32_t deviceId) override;
    midiout::MidiResult Close(midiout::MidiHandle handle) override;
    midiout::MidiResult Send(midiout::MidiHandle handle, std::uint32_t message) override;
    void ErrorText(std::int32_t code, std::span<char> buffer) override;

    std::size_t Count() const { return count_; }
    // False once a message found the buffer full.
    bool KeptAll() const { return !overflowed_; }
    std::span<const SentMessage> Sent() const { return {sent_.data(), count_}; }

  private:
    const Stamping stamping_;
    std::vector<SentMessage> sent_;
    std::size_t count_ = 0;
    bool overflowed_ = false;
    bool open_ = false;
};

}  // namespace vornic::bench
