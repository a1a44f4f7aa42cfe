// The built-in General MIDI synthesizer as an output backend. Its engine is made at the
// first open and kept until the backend goes: re-opening must not wait for the soundfont to
// load and an audio output to stop and start again.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "midiout/backends/fluid_engine.h"
#include "midiout/output_backend.h"

namespace vornic::midiout {

inline constexpr const char* kBuiltinSynthName = "Built-in GM synthesizer";

enum class SynthAudio {
    kSystem,  // the first audio output that works here
    kNone,    // no output: whoever holds the engine renders it by hand
};

class FluidSynthBackend final : public OutputBackend {
  public:
    FluidSynthBackend(std::filesystem::path soundfontDir, SynthAudio audio,
                      FluidEngineSettings settings = {});
    // Frees the engine, which stops its sound at once.
    ~FluidSynthBackend() override;

    std::vector<std::string> List() override;
    // Every device it opens plays on the one engine; closing a device silences and resets it.
    OpenOutcome Open(const std::string& name) override;

    // Makes the engine, soundfont loaded, ahead of the first open; where that fails, the
    // first open tries again and says why.
    void Prepare();
    // The engine behind the devices, once an open or Prepare has made it; null before.
    FluidEngine* Engine() const { return engine_.get(); }

  private:
    std::filesystem::path soundfontDir_;
    SynthAudio audio_;
    FluidEngineSettings settings_;
    std::shared_ptr<FluidEngine> engine_;  // devices share it so none outlives it
};

}  // namespace vornic::midiout
