// A platform that makes the real one when it is first asked anything. The real one stands on
// the sound libraries, and loading those takes as long as Qt's own start: the program starts
// loading them on a thread of their own, and the first question waits for them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "midiout/platform.h"

namespace vornic::midiout {

// What making the real platform gave: the platform, or why there is none.
struct PlatformLoad {
    std::unique_ptr<Platform> platform;
    std::string failure;  // said when platform is null
};

class DeferredPlatform final : public Platform {
  public:
    explicit DeferredPlatform(std::function<PlatformLoad()> load);
    ~DeferredPlatform() override;

    // Without a real platform there are no devices: listing finds none, opening the mapper
    // is refused with kNoDeviceModule, whose text says why, and every handle is invalid.
    std::int16_t DeviceCount() override;
    MidiResult GetDeviceCaps(std::uint32_t deviceId, DeviceCaps& caps) override;
    MidiResult Open(MidiHandle& handle, std::uint32_t deviceId) override;
    MidiResult Close(MidiHandle handle) override;
    MidiResult Send(MidiHandle handle, std::uint32_t message) override;
    void ErrorText(std::int32_t code, std::span<char> buffer) override;

  private:
    // Made at the first call, once: a failed load is not tried again.
    Platform* Real();

    std::function<PlatformLoad()> load_;
    bool loaded_ = false;
    std::unique_ptr<Platform> real_;
    std::string failure_;
};

}  // namespace vornic::midiout
