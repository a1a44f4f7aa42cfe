// What the system platform asks of each kind of output: list its devices by name, open one
// by that name, and send raw bytes to what it opened.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "midiout/error_codes.h"

namespace vornic::midiout {

class OutputDevice {
  public:
    virtual ~OutputDevice() = default;  // closing is destroying
    OutputDevice() = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // One complete channel message (2 or 3 bytes).
    virtual ErrorCode Send(std::span<const std::uint8_t> bytes) = 0;
};

struct OpenOutcome {
    std::unique_ptr<OutputDevice> device;  // set exactly when code is kNone
    ErrorCode code = ErrorCode::kNone;
    std::string detail;  // what was tried and what failed, for the error box
};

class OutputBackend {
  public:
    virtual ~OutputBackend() = default;
    OutputBackend() = default;
    OutputBackend(const OutputBackend&) = delete;
    OutputBackend& operator=(const OutputBackend&) = delete;

    // The names of the devices it can open now; quietly empty when the service is missing.
    virtual std::vector<std::string> List() = 0;
    // Opens the device listed under name; a device that has gone away fails with kDeviceGone.
    virtual OpenOutcome Open(const std::string& name) = 0;
};

}  // namespace vornic::midiout
