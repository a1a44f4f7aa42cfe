#include "midiout/deferred_platform.h"

#include <utility>

#include "midiout/error_codes.h"

namespace vornic::midiout {

DeferredPlatform::DeferredPlatform(std::function<PlatformLoad()> load) : load_(std::move(load)) {}

DeferredPlatform::~DeferredPlatform() = default;

Platform* DeferredPlatform::Real() {
    if (!loaded_) {
        loaded_ = true;
        PlatformLoad load = load_();
        real_ = std::move(load.platform);
        failure_ = real_ ? std::string() : std::move(load.failure);
    }
    return real_.get();
}

std::int16_t DeferredPlatform::DeviceCount() {
    Platform* real = Real();
    return real != nullptr ? real->DeviceCount() : 0;
}

MidiResult DeferredPlatform::GetDeviceCaps(std::uint32_t deviceId, DeviceCaps& caps) {
    Platform* real = Real();
    return real != nullptr ? real->GetDeviceCaps(deviceId, caps)
                           : ToResult(ErrorCode::kNoDeviceModule);
}

MidiResult DeferredPlatform::Open(MidiHandle& handle, std::uint32_t deviceId) {
    Platform* real = Real();
    return real != nullptr ? real->Open(handle, deviceId) : ToResult(ErrorCode::kNoDeviceModule);
}

MidiResult DeferredPlatform::Close(MidiHandle handle) {
    Platform* real = Real();
    return real != nullptr ? real->Close(handle) : ToResult(ErrorCode::kInvalidHandle);
}

MidiResult DeferredPlatform::Send(MidiHandle handle, std::uint32_t message) {
    Platform* real = Real();
    return real != nullptr ? real->Send(handle, message) : ToResult(ErrorCode::kInvalidHandle);
}

void DeferredPlatform::ErrorText(std::int32_t code, std::span<char> buffer) {
    Platform* real = Real();
    if (real != nullptr) {
        real->ErrorText(code, buffer);
    } else if (code > 0) {
        const auto errorCode = static_cast<ErrorCode>(code);
        WriteErrorText(errorCode, errorCode == ErrorCode::kNoDeviceModule ? failure_ : "", buffer);
    }
}

}  // namespace vornic::midiout
