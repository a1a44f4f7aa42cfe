// The one place that knows which backends this program has, and in which order the ports of
// each are numbered: a backend added to the program is added here and nowhere else.
#include "midiout/backends/fluid_soundfont.h"
#include "midiout/backends/fluid_synth_backend.h"
#include "midiout/backends/rtmidi_alsa_ports.h"
#include "midiout/backends/rtmidi_jack_ports.h"
#include "midiout/system_platform.h"

namespace vornic::midiout {

std::vector<std::unique_ptr<OutputBackend>> MakePortBackends() {
    std::vector<std::unique_ptr<OutputBackend>> backends;
    backends.push_back(MakeAlsaPortBackend());
    backends.push_back(MakeJackPortBackend());
    return backends;
}

std::unique_ptr<Platform> MakeSystemPlatform(SynthLoad load) {
    // The program's synthesizer is heard through the system's audio; tests render theirs by hand.
    auto synth = std::make_unique<FluidSynthBackend>(kSystemSoundfontDir, SynthAudio::kSystem);
    if (load == SynthLoad::kNow) {
        synth->Prepare();
    }
    return std::make_unique<SystemPlatform>(std::move(synth), MakePortBackends());
}

}  // namespace vornic::midiout
