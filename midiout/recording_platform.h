// A platform that records every call, for exact message tests. Its devices, answers and
// error texts are set by the test.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "midiout/platform.h"

namespace vornic::midiout {

class RecordingPlatform final : public Platform {
  public:
    // The codes this fake answers with, unless a test sets others.
    static constexpr MidiResult kInvalidHandle = 5;
    static constexpr MidiResult kBadDeviceId = 2;

    std::int16_t DeviceCount() override;
    MidiResult GetDeviceCaps(std::uint32_t deviceId, DeviceCaps& caps) override;
    MidiResult Open(MidiHandle& handle, std::uint32_t deviceId) override;
    MidiResult Close(MidiHandle handle) override;
    MidiResult Send(MidiHandle handle, std::uint32_t message) override;
    void ErrorText(std::int32_t code, std::span<char> buffer) override;

    // What happened, one line per open, close and message, in order:
    // "open -1", "open 2", "close", and messages as hex bytes "90 3C 64" (2 bytes for C0/D0).
    std::vector<std::string> events;
    // Every packed message handed to Send, accepted or not.
    std::vector<std::uint32_t> shortMessages;
    std::vector<std::uint32_t> openedIds;  // as passed, 0xFFFFFFFF for the mapper
    int closeCalls = 0;

    // Set-up by the test.
    std::optional<std::string> mapperName = "Test mapper";
    std::vector<std::optional<std::string>> devices;  // nullopt: that device does not answer
    MidiResult openResult = 0;
    MidiResult closeResult = 0;
    MidiResult sendResult = 0;  // answer for a send to an open handle
    std::map<std::int32_t, std::string> errorTexts = {{5, "invalid handle"}, {2, "bad device id"}};

    // Messages only, in the events' hex form.
    std::vector<std::string> Messages() const;
    void ClearRecord();

  private:
    MidiHandle nextHandle_ = 0x100;
    MidiHandle openHandle_ = 0;
};

}  // namespace vornic::midiout
