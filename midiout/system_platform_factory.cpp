// The one place that knows which backends this program has.
#include "midiout/backends/builtin_synth.h"
#include "midiout/backends/rtmidi_ports.h"
#include "midiout/system_platform.h"

namespace vornic::midiout {

std::unique_ptr<Platform> MakeSystemPlatform() {
    return std::make_unique<SystemPlatform>(MakeBuiltinSynth(), MakePortBackends());
}

}  // namespace vornic::midiout
