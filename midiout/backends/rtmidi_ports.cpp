// Placeholder: replaced by the RtMidi backend.
#include "midiout/backends/rtmidi_ports.h"

namespace vornic::midiout {
std::vector<std::unique_ptr<OutputBackend>> MakePortBackends() { return {}; }
}  // namespace vornic::midiout
