#include "midiout/backends/fluid_synth_backend.h"

#include "midiout/backends/fluid_soundfont.h"

namespace vornic::midiout {
namespace {

class FluidDevice final : public OutputDevice {
  public:
    explicit FluidDevice(std::shared_ptr<FluidEngine> engine) : engine_(std::move(engine)) {}
    // The engine outlives the device, so the next open must find it as a fresh device would
    // be: no note left sounding, programs and controllers at their defaults.
    ~FluidDevice() override { engine_->Reset(); }

    ErrorCode Send(std::span<const std::uint8_t> bytes) override { return engine_->Send(bytes); }

  private:
    std::shared_ptr<FluidEngine> engine_;
};

}  // namespace

FluidSynthBackend::FluidSynthBackend(std::filesystem::path soundfontDir, SynthAudio audio,
                                     FluidEngineSettings settings)
    : soundfontDir_(std::move(soundfontDir)), audio_(audio), settings_(settings) {}

FluidSynthBackend::~FluidSynthBackend() = default;

void FluidSynthBackend::Prepare() {
    if (engine_) {
        return;
    }
    if (const auto soundfont = FindGmSoundfont(soundfontDir_)) {
        engine_ = FluidEngine::Create(*soundfont, settings_).engine;
    }
}

std::vector<std::string> FluidSynthBackend::List() {
    if (engine_ || FindGmSoundfont(soundfontDir_)) {
        return {kBuiltinSynthName};
    }
    return {};
}

OpenOutcome FluidSynthBackend::Open(const std::string& name) {
    const auto soundfont = engine_ ? std::nullopt : FindGmSoundfont(soundfontDir_);
    if (!engine_ && !soundfont) {
        // The fixed text already names the package; say where we looked.
        return {nullptr, ErrorCode::kNoSoundfont, "none in " + soundfontDir_.string()};
    }
    if (name != kBuiltinSynthName) {
        return {nullptr, ErrorCode::kDeviceGone, name};
    }
    if (!engine_) {
        auto made = FluidEngine::Create(*soundfont, settings_);
        if (!made.engine) {
            return {nullptr, made.code, std::move(made.detail)};
        }
        engine_ = std::move(made.engine);
    }
    if (audio_ == SynthAudio::kSystem) {
        // An output that failed before is tried again: a sound server may have started since.
        std::string detail;
        const ErrorCode code = engine_->StartAudio(detail);
        if (code != ErrorCode::kNone) {
            return {nullptr, code, std::move(detail)};
        }
    }
    return {std::make_unique<FluidDevice>(engine_), ErrorCode::kNone, {}};
}

}  // namespace vornic::midiout
