// Starts the synthesizer's audio output on the first one that works here: PulseAudio (which
// PipeWire also serves) through a stream of our own, then, when a JACK server already runs, a
// JACK client of our own (or FluidSynth's JACK driver, where the server's rate differs from
// the synthesizer's), then FluidSynth's ALSA driver.
#pragma once

#include <fluidsynth.h>

#include <memory>
#include <string>
#include <vector>

#include "midiout/backends/fluid_log.h"
#include "midiout/backends/latency_ladder.h"

namespace vornic::midiout {

// A running audio output of the synthesizer. Freeing it stops the sound.
class SynthAudioOutput {
  public:
    virtual ~SynthAudioOutput() = default;
    SynthAudioOutput(const SynthAudioOutput&) = delete;
    SynthAudioOutput& operator=(const SynthAudioOutput&) = delete;

    // On the sending thread, each time the synthesizer has taken a message: an output that
    // stopped while nothing sounded starts again. Cheap when it runs.
    virtual void OnMessage() = 0;
    // True once the sound server it plays to has gone (killed, crashed, restarted): it will
    // never sound again, and another output must be started in its place. Any thread.
    virtual bool Lost() const = 0;

  protected:
    SynthAudioOutput() = default;
};

struct AudioOutputStart {
    std::unique_ptr<SynthAudioOutput> output;  // null when none would start
    std::string driverName;  // FluidSynth's name of the driver that runs ("pulseaudio", ...)
    std::string detail;      // when none runs: what was tried, short enough for the error box
    std::vector<std::string> messages;  // the error texts of the failed tries
};

// settings must already ask for the sample rate and buffer size; the driver setting is
// chosen here. Our own outputs grow that buffer as `growth` allows where the machine cannot
// keep it full.
AudioOutputStart StartAudioOutput(fluid_settings_t* settings, fluid_synth_t* synth,
                                  FluidLogCapture& log, const AudioBufferPolicy& growth);

}  // namespace vornic::midiout
