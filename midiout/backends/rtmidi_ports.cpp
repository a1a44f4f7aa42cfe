// The port backends in the order their ports are numbered: ALSA sequencer, then JACK.
#include "midiout/backends/rtmidi_ports.h"

#include "midiout/backends/rtmidi_alsa_ports.h"
#include "midiout/backends/rtmidi_jack_ports.h"

namespace vornic::midiout {

std::vector<std::unique_ptr<OutputBackend>> MakePortBackends() {
    std::vector<std::unique_ptr<OutputBackend>> backends;
    backends.push_back(MakeAlsaPortBackend());
    backends.push_back(MakeJackPortBackend());
    return backends;
}

}  // namespace vornic::midiout
