// The synthesizer played through a JACK client of our own, rendered in its process callback.
// Unlike FluidSynth's JACK driver, which renders every cycle, it writes zeros once nothing has
// sounded for a while (SilenceGate) and renders again from the cycle after the next message:
// the server's cycle is not ours to stop, but rendering silence need not cost anything.
#pragma once

#include <fluidsynth.h>
#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <string>

#include "midiout/backends/fluid_audio_output.h"
#include "midiout/backends/silence_gate.h"

namespace vornic::midiout {

class JackSynthOutput final : public SynthAudioOutput {
  public:
    // A client named after the program, its two outputs connected to the first two playback
    // ports. Null, with the reason, when no server takes the client, or when the server runs
    // at another rate than the synthesizer (FluidSynth's own driver adapts the synthesizer).
    static std::unique_ptr<JackSynthOutput> Start(fluid_synth_t* synth, int sampleRate,
                                                  std::string& reason);
    ~JackSynthOutput() override = default;

    void OnMessage() override;
    bool Lost() const override { return gone_.load(std::memory_order_acquire); }

  private:
    struct ClientCloser {
        void operator()(jack_client_t* client) const { jack_client_close(client); }
    };

    JackSynthOutput(fluid_synth_t* synth, int sampleRate);
    std::string Open();
    void ConnectToPlayback();

    // On JACK's process thread.
    static int OnProcess(jack_nframes_t frames, void* self);
    static void OnShutdown(void* self);

    fluid_synth_t* synth_;
    const int sampleRate_;
    SilenceGate gate_;
    bool corked_ = false;            // the process thread's alone
    std::atomic<bool> wake_{false};  // a message found the output corked
    std::atomic<bool> gone_{false};
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    // Closed first: closing ends the callbacks, which use everything above.
    std::unique_ptr<jack_client_t, ClientCloser> client_;
};

}  // namespace vornic::midiout
