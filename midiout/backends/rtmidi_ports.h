// MIDI ports of other programs and devices through RtMidi: the ALSA sequencer first,
// then JACK when a server runs.
#pragma once

#include <memory>
#include <vector>

#include "midiout/backends/output_backend.h"

namespace vornic::midiout {

std::vector<std::unique_ptr<OutputBackend>> MakePortBackends();

}  // namespace vornic::midiout
