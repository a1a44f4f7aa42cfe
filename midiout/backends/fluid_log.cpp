#include "midiout/backends/fluid_log.h"

#include <fluidsynth.h>

namespace vornic::midiout {
namespace {

// A broken driver can log on every audio cycle; the first texts say what went wrong.
constexpr std::size_t kMaxTexts = 32;

}  // namespace

FluidLogCapture::FluidLogCapture() {
    fluid_set_log_function(FLUID_PANIC, &FluidLogCapture::Collect, this);
    fluid_set_log_function(FLUID_ERR, &FluidLogCapture::Collect, this);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

FluidLogCapture::~FluidLogCapture() {
    fluid_set_log_function(FLUID_PANIC, nullptr, nullptr);
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
}

std::vector<std::string> FluidLogCapture::Take() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> taken;
    taken.swap(texts_);
    return taken;
}

void FluidLogCapture::Collect(int /*level*/, const char* message, void* self) {
    auto& capture = *static_cast<FluidLogCapture*>(self);
    const std::lock_guard lock(capture.mutex_);
    if (message != nullptr && capture.texts_.size() < kMaxTexts) {
        capture.texts_.emplace_back(message);
    }
}

}  // namespace vornic::midiout
