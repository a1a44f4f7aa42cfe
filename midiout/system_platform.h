// The platform of a running program: the built-in synthesizer as the mapper (id -1), then
// the ports of every port backend (ids 0..n-1), numbered at the time of the last count.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "midiout/backends/output_backend.h"
#include "midiout/platform.h"

namespace vornic::midiout {

class SystemPlatform final : public Platform {
  public:
    // mapper may be null when no built-in synthesizer is compiled in.
    SystemPlatform(std::unique_ptr<OutputBackend> mapper,
                   std::vector<std::unique_ptr<OutputBackend>> ports);
    ~SystemPlatform() override;

    std::int16_t GetNumDevs() override;
    MidiResult GetDevCaps(std::uint32_t deviceId, MidiOutCaps& caps) override;
    MidiResult Open(MidiHandle& handle, std::uint32_t deviceId) override;
    MidiResult Close(MidiHandle handle) override;
    MidiResult ShortMsg(MidiHandle handle, std::uint32_t message) override;
    void GetErrorText(std::int32_t code, std::span<char> buffer) override;

  private:
    struct ListedPort {
        OutputBackend* backend;
        std::string name;
    };

    MidiResult Fail(ErrorCode code, std::string detail);

    std::unique_ptr<OutputBackend> mapper_;
    std::vector<std::unique_ptr<OutputBackend>> portBackends_;
    std::vector<ListedPort> listed_;  // the ports as numbered by the last GetNumDevs
    std::map<MidiHandle, std::unique_ptr<OutputDevice>> open_;
    MidiHandle nextHandle_ = 1;
    std::map<ErrorCode, std::string> lastDetail_;  // what the last failure of each code said
};

// Builds the platform with every backend compiled into this program.
std::unique_ptr<Platform> MakeSystemPlatform();

}  // namespace vornic::midiout
