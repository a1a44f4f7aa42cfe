// The platform of a running program: the built-in synthesizer as the mapper (id -1), then
// the ports of every port backend (ids 0..n-1), numbered at the time of the last count.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "midiout/error_codes.h"
#include "midiout/output_backend.h"
#include "midiout/platform.h"

namespace vornic::midiout {

class SystemPlatform final : public Platform {
  public:
    // mapper may be null when no built-in synthesizer is compiled in.
    SystemPlatform(std::unique_ptr<OutputBackend> mapper,
                   std::vector<std::unique_ptr<OutputBackend>> ports);
    ~SystemPlatform() override;

    std::int16_t DeviceCount() override;
    MidiResult GetDeviceCaps(std::uint32_t deviceId, DeviceCaps& caps) override;
    MidiResult Open(MidiHandle& handle, std::uint32_t deviceId) override;
    MidiResult Close(MidiHandle handle) override;
    MidiResult Send(MidiHandle handle, std::uint32_t message) override;
    // The detail of the last failure joins the fixed text only when the code is that
    // failure's: a detail belongs to one failure, not to every later one of its code.
    void ErrorText(std::int32_t code, std::span<char> buffer) override;

  private:
    struct ListedPort {
        OutputBackend* backend;
        std::string name;
    };
    struct Failure {
        ErrorCode code = ErrorCode::kNone;
        std::string detail;  // empty when the failure said nothing beyond its code
    };

    // Every failing answer goes through here, so the last failure is always the one kept.
    MidiResult Fail(ErrorCode code, std::string detail = {});

    std::unique_ptr<OutputBackend> mapper_;
    std::vector<std::unique_ptr<OutputBackend>> portBackends_;
    std::vector<ListedPort> listed_;  // the ports as numbered by the last DeviceCount
    std::map<MidiHandle, std::unique_ptr<OutputDevice>> open_;
    MidiHandle nextHandle_ = 1;
    Failure lastFailure_;
};

// When the built-in synthesizer loads its soundfont: at its first open, or as the platform is
// made, which the program does on a thread of its own while its window is being made.
enum class SynthLoad { kAtFirstOpen, kNow };

// The platform with every backend this program has; the one list of them is in
// system_platform_factory.cpp.
std::unique_ptr<Platform> MakeSystemPlatform(SynthLoad load = SynthLoad::kAtFirstOpen);
// The port backends alone, in the order their ports are numbered, for a platform without
// the built-in synthesizer.
std::vector<std::unique_ptr<OutputBackend>> MakePortBackends();

}  // namespace vornic::midiout
