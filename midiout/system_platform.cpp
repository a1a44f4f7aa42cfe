#include "midiout/system_platform.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "midiout/short_message.h"

namespace vornic::midiout {

SystemPlatform::SystemPlatform(std::unique_ptr<OutputBackend> mapper,
                               std::vector<std::unique_ptr<OutputBackend>> ports)
    : mapper_(std::move(mapper)), portBackends_(std::move(ports)) {}

// Devices close before the backends that made them.
SystemPlatform::~SystemPlatform() {
    open_.clear();
}

std::int16_t SystemPlatform::DeviceCount() {
    listed_.clear();
    for (const auto& backend : portBackends_) {
        for (auto& name : backend->List()) {
            if (listed_.size() == std::numeric_limits<std::int16_t>::max()) {
                break;
            }
            listed_.push_back({backend.get(), std::move(name)});
        }
    }
    return static_cast<std::int16_t>(listed_.size());
}

MidiResult SystemPlatform::GetDeviceCaps(std::uint32_t deviceId, DeviceCaps& caps) {
    if (deviceId == kMapperDeviceId) {
        if (!mapper_) {
            return Fail(ErrorCode::kBadDeviceId);
        }
        const auto names = mapper_->List();
        if (names.empty()) {
            return Fail(ErrorCode::kNoSoundfont);
        }
        caps.name = names.front();
        return 0;
    }
    if (deviceId >= listed_.size()) {
        return Fail(ErrorCode::kBadDeviceId);
    }
    caps.name = listed_[deviceId].name;
    return 0;
}

MidiResult SystemPlatform::Open(MidiHandle& handle, std::uint32_t deviceId) {
    OpenOutcome outcome;
    if (deviceId == kMapperDeviceId) {
        if (!mapper_) {
            return Fail(ErrorCode::kBadDeviceId, "no built-in synthesizer in this build");
        }
        const auto names = mapper_->List();
        outcome = mapper_->Open(names.empty() ? std::string() : names.front());
    } else if (deviceId < listed_.size()) {
        outcome = listed_[deviceId].backend->Open(listed_[deviceId].name);
    } else {
        return Fail(ErrorCode::kBadDeviceId, "device " + std::to_string(deviceId));
    }
    if (outcome.code != ErrorCode::kNone || !outcome.device) {
        return Fail(outcome.code == ErrorCode::kNone ? ErrorCode::kPortOpenFailed : outcome.code,
                    std::move(outcome.detail));
    }
    const MidiHandle newHandle = nextHandle_++;
    open_.emplace(newHandle, std::move(outcome.device));
    handle = newHandle;
    return 0;
}

MidiResult SystemPlatform::Close(MidiHandle handle) {
    const auto found = open_.find(handle);
    if (found == open_.end()) {
        return Fail(ErrorCode::kInvalidHandle);
    }
    open_.erase(found);
    return 0;
}

MidiResult SystemPlatform::Send(MidiHandle handle, std::uint32_t message) {
    const auto found = open_.find(handle);
    if (found == open_.end()) {
        return Fail(ErrorCode::kInvalidHandle);
    }
    const UnpackedMessage unpacked = UnpackShortMessage(message);
    const ErrorCode code = found->second->Send(std::span(unpacked.bytes.data(), unpacked.length));
    return code == ErrorCode::kNone ? 0 : Fail(code);
}

void SystemPlatform::ErrorText(std::int32_t code, std::span<char> buffer) {
    if (code <= 0) {
        return;
    }
    const auto errorCode = static_cast<ErrorCode>(code);
    const std::string_view detail =
        lastFailure_.code == errorCode ? std::string_view(lastFailure_.detail) : std::string_view();
    WriteErrorText(errorCode, detail, buffer);
}

MidiResult SystemPlatform::Fail(ErrorCode code, std::string detail) {
    lastFailure_ = {code, std::move(detail)};
    return ToResult(code);
}

}  // namespace vornic::midiout
