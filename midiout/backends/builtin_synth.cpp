// Placeholder: replaced by the FluidSynth backend.
#include "midiout/backends/builtin_synth.h"

namespace vornic::midiout {
std::unique_ptr<OutputBackend> MakeBuiltinSynth() { return nullptr; }
}  // namespace vornic::midiout
