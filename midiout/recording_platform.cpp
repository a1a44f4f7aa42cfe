#include "midiout/recording_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "midiout/short_message.h"

namespace vornic::midiout {

std::int16_t RecordingPlatform::DeviceCount() {
    return static_cast<std::int16_t>(devices.size());
}

MidiResult RecordingPlatform::GetDeviceCaps(std::uint32_t deviceId, DeviceCaps& caps) {
    if (deviceId == kMapperDeviceId) {
        if (!mapperName) {
            return kBadDeviceId;
        }
        caps.name = *mapperName;
        return 0;
    }
    if (deviceId >= devices.size() || !devices[deviceId]) {
        return kBadDeviceId;
    }
    caps.name = *devices[deviceId];
    return 0;
}

MidiResult RecordingPlatform::Open(MidiHandle& handle, std::uint32_t deviceId) {
    openedIds.push_back(deviceId);
    events.push_back("open " + std::to_string(static_cast<std::int32_t>(deviceId)));
    if (openResult != 0) {
        return openResult;
    }
    openHandle_ = nextHandle_++;
    handle = openHandle_;
    return 0;
}

MidiResult RecordingPlatform::Close(MidiHandle handle) {
    ++closeCalls;
    events.push_back("close");
    if (handle == 0 || handle != openHandle_) {
        return kInvalidHandle;
    }
    openHandle_ = 0;
    return closeResult;
}

MidiResult RecordingPlatform::Send(MidiHandle handle, std::uint32_t message) {
    shortMessages.push_back(message);
    const UnpackedMessage unpacked = UnpackShortMessage(message);
    std::string line;
    for (std::size_t i = 0; i < unpacked.length; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", unpacked.bytes[i]);
        line += byte;
    }
    events.push_back(line);
    if (handle == 0 || handle != openHandle_) {
        return kInvalidHandle;
    }
    return sendResult;
}

void RecordingPlatform::ErrorText(std::int32_t code, std::span<char> buffer) {
    const auto found = errorTexts.find(code);
    if (found == errorTexts.end() || buffer.empty()) {
        return;
    }
    const std::size_t length = std::min(found->second.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), found->second.data(), length);
    buffer[length] = '\0';
}

std::vector<std::string> RecordingPlatform::Messages() const {
    std::vector<std::string> messages;
    std::copy_if(events.begin(), events.end(), std::back_inserter(messages),
                 [](const std::string& e) { return e.rfind("open", 0) != 0 && e != "close"; });
    return messages;
}

void RecordingPlatform::ClearRecord() {
    events.clear();
    shortMessages.clear();
    openedIds.clear();
    closeCalls = 0;
}

}  // namespace vornic::midiout
