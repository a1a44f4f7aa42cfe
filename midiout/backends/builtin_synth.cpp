// The built-in synthesizer of a running program: the system's soundfont, the system's audio.
#include "midiout/backends/builtin_synth.h"

#include "midiout/backends/fluid_soundfont.h"
#include "midiout/backends/fluid_synth_backend.h"

namespace vornic::midiout {

std::unique_ptr<OutputBackend> MakeBuiltinSynth() {
    return std::make_unique<FluidSynthBackend>(kSystemSoundfontDir, SynthAudio::kSystem);
}

}  // namespace vornic::midiout
