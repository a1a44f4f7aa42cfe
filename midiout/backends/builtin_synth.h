// The built-in General MIDI synthesizer (FluidSynth), offered as the mapper.
#pragma once

#include <memory>

#include "midiout/backends/output_backend.h"

namespace vornic::midiout {

std::unique_ptr<OutputBackend> MakeBuiltinSynth();

}  // namespace vornic::midiout
