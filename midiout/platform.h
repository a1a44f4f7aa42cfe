// The six operations of the operating system's MIDI output service that MidiOut stands on.
// Results are 0 for success, else a small positive failure code whose text ErrorText gives.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vornic::midiout {

using MidiHandle = std::uint32_t;  // 0: no device open
using MidiResult = std::uint32_t;  // 0: success

// The platform's id of the built-in synthesizer, which plays the role of the MIDI mapper.
inline constexpr std::uint32_t kMapperDeviceId = 0xFFFFFFFFu;

struct DeviceCaps {
    std::string name;  // the product name shown in the device list
};

class Platform {
  public:
    virtual ~Platform() = default;
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Number of output devices (not counting the mapper).
    virtual std::int16_t DeviceCount() = 0;
    // Fills caps for a device id (kMapperDeviceId for the mapper); 0 when the device answers.
    virtual MidiResult GetDeviceCaps(std::uint32_t deviceId, DeviceCaps& caps) = 0;
    // On success stores a non-zero handle straight into handle; on failure leaves it alone.
    virtual MidiResult Open(MidiHandle& handle, std::uint32_t deviceId) = 0;
    virtual MidiResult Close(MidiHandle handle) = 0;
    // A packed short message: status in bits 0-7, data bytes in bits 8-15 and 16-23.
    virtual MidiResult Send(MidiHandle handle, std::uint32_t message) = 0;
    // Writes the text for code into buffer, NUL-terminated; writes nothing for an unknown code.
    virtual void ErrorText(std::int32_t code, std::span<char> buffer) = 0;
};

}  // namespace vornic::midiout
