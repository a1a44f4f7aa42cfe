// Starts FluidSynth's audio output on the first driver that works here: PulseAudio (which
// PipeWire also serves), then JACK when a server already runs, then ALSA.
#pragma once

#include <string>
#include <vector>

#include "midiout/backends/fluid_handles.h"
#include "midiout/backends/fluid_log.h"

namespace vornic::midiout {

struct AudioOutputStart {
    FluidDriverPtr driver;   // null when no driver would start
    std::string driverName;  // FluidSynth's name of the driver that runs
    std::string detail;      // when none runs: what was tried, short enough for the error box
    std::vector<std::string> messages;  // FluidSynth's own error texts from the failed tries
};

// settings must already ask for the buffer size; the driver setting is chosen here.
AudioOutputStart StartAudioOutput(fluid_settings_t* settings, fluid_synth_t* synth,
                                  FluidLogCapture& log);

}  // namespace vornic::midiout
