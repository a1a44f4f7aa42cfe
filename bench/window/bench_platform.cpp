#include "bench_platform.h"

#include <cstring>

#include "tools/monotonic_clock.h"

namespace vornic::bench {
namespace {

constexpr midiout::MidiResult kBadDeviceId = 2;
constexpr midiout::MidiResult kInvalidHandle = 5;
constexpr midiout::MidiHandle kHandle = 1;

}  // namespace

BenchPlatform::BenchPlatform(Stamping stamping, std::size_t capacity)
    : stamping_(stamping), sent_(capacity) {}

midiout::MidiResult BenchPlatform::GetDeviceCaps(std::uint32_t deviceId,
                                                 midiout::DeviceCaps& caps) {
    if (deviceId != midiout::kMapperDeviceId) {
        return kBadDeviceId;
    }
    caps.name = "Bench synthesizer";
    return 0;
}

midiout::MidiResult BenchPlatform::Open(midiout::MidiHandle& handle, std::uint32_t deviceId) {
    if (deviceId != midiout::kMapperDeviceId) {
        return kBadDeviceId;
    }
    open_ = true;
    handle = kHandle;
    return 0;
}

midiout::MidiResult BenchPlatform::Close(midiout::MidiHandle handle) {
    if (!open_ || handle != kHandle) {
        return kInvalidHandle;
    }
    open_ = false;
    return 0;
}

midiout::MidiResult BenchPlatform::Send(midiout::MidiHandle handle, std::uint32_t message) {
    if (!open_ || handle != kHandle) {
        return kInvalidHandle;
    }
    if (count_ == sent_.size()) {
        overflowed_ = true;
        return 0;
    }
    sent_[count_] = {stamping_ == Stamping::kMonotonic ? MonotonicNs() : 0, message};
    ++count_;
    return 0;
}

void BenchPlatform::ErrorText(std::int32_t code, std::span<char> buffer) {
    const char* text = code == static_cast<std::int32_t>(kBadDeviceId)     ? "bad device id"
                       : code == static_cast<std::int32_t>(kInvalidHandle) ? "invalid handle"
                                                                           : nullptr;
    if (text == nullptr || buffer.empty()) {
        return;
    }
    std::strncpy(buffer.data(), text, buffer.size() - 1);
    buffer[buffer.size() - 1] = '\0';
}

}  // namespace vornic::bench
