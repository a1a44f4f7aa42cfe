#include "midiout/backends/rtmidi_alsa_ports.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "midiout/backends/rtmidi_session.h"

namespace vornic::midiout {
namespace {

class AlsaPortBackend final : public OutputBackend {
  public:
    explicit AlsaPortBackend(std::filesystem::path sequencerDevice)
        : sequencerDevice_(std::move(sequencerDevice)) {}

    std::vector<std::string> List() override {
        if (!SequencerReachable()) {
            return {};
        }
        return ListRtMidiPorts(RtMidiSystem::kAlsaSequencer);
    }

    OpenOutcome Open(const std::string& name) override {
        if (!SequencerReachable()) {
            OpenOutcome outcome;
            outcome.code = ErrorCode::kDeviceGone;
            outcome.detail = name;
            return outcome;
        }
        return OpenRtMidiPort(RtMidiSystem::kAlsaSequencer, name);
    }

  private:
    // RtMidi prints to stderr and throws when it cannot open the sequencer, so it is asked
    // only when the device node is there for us to use.
    bool SequencerReachable() const { return ::access(sequencerDevice_.c_str(), R_OK | W_OK) == 0; }

    std::filesystem::path sequencerDevice_;
};

}  // namespace

std::unique_ptr<OutputBackend> MakeAlsaPortBackend(std::filesystem::path sequencerDevice) {
    return std::make_unique<AlsaPortBackend>(std::move(sequencerDevice));
}

}  // namespace vornic::midiout
