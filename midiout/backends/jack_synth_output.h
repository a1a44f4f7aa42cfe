// The synthesizer played through a JACK client of our own. Unlike FluidSynth's JACK driver,
// which renders every cycle, it writes zeros once nothing has sounded for a while (SilenceGate)
// and renders again from the cycle after the next message: the server's cycle is not ours to
// stop, but rendering silence need not cost anything. It renders inside each cycle while the
// machine keeps up; after an xrun, or a cycle that found nothing ready, a thread of its own
// renders a step further ahead of the cycles (LatencyLadder), and a long calm brings it back.
#pragma once

#include <fluidsynth.h>
#include <jack/jack.h>
#include <jack/thread.h>
#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midiout/backends/fluid_audio_output.h"
#include "midiout/backends/latency_ladder.h"
#include "midiout/backends/latency_reports.h"
#include "midiout/backends/silence_gate.h"
#include "midiout/backends/stereo_ring.h"

namespace vornic::midiout {

class JackSynthOutput final : public SynthAudioOutput {
  public:
    // A client named after the program, its two outputs connected to the first two playback
    // ports. Null, with the reason, when no server takes the client, or when the server runs
    // at another rate than the synthesizer (FluidSynth's own driver adapts the synthesizer).
    static std::unique_ptr<JackSynthOutput> Start(fluid_synth_t* synth, int sampleRate,
                                                  const AudioBufferPolicy& growth,
                                                  std::string& reason);
    ~JackSynthOutput() override;

    void OnMessage() override;
    bool Lost() const override { return gone_.load(std::memory_order_acquire); }

  private:
    struct ClientCloser {
        void operator()(jack_client_t* client) const { jack_client_close(client); }
    };
    class Semaphore {
      public:
        Semaphore() { sem_init(&sem_, 0, 0); }
        ~Semaphore() { sem_destroy(&sem_); }
        Semaphore(const Semaphore&) = delete;
        Semaphore& operator=(const Semaphore&) = delete;
        void Post() { sem_post(&sem_); }
        void Wait();

      private:
        sem_t sem_;
    };
    // Who renders now: FluidSynth's renderer must run on one thread at a time.
    enum class Renderer : std::uint8_t { kNone, kCycle, kAhead };

    JackSynthOutput(fluid_synth_t* synth, int sampleRate, const AudioBufferPolicy& growth);
    std::string Open();
    void ConnectToPlayback();

    // With the rendering claimed: renders the frames, or zeros while corked.
    void RenderOrSilence(float* left, float* right, std::size_t frames);
    bool Claim(Renderer who);
    void Release();

    // On JACK's process thread.
    static int OnProcess(jack_nframes_t frames, void* self);
    void Process(float* left, float* right, std::size_t frames);
    // Whether an xrun has been reported that the output's sound may have suffered from.
    bool XrunHeard();
    void Apply(const std::optional<LatencyLadder::Change>& change);
    LatencyLadder::Time PlayedTime() const;
    static int OnXrun(void* self);
    static int OnGraphOrder(void* self);
    static void OnShutdown(void* self);

    // On the thread that renders ahead.
    static void* RenderAhead(void* self);
    void FillAhead();

    fluid_synth_t* synth_;
    const int sampleRate_;
    const AudioBufferPolicy growth_;
    SilenceGate gate_;
    std::atomic<Renderer> renderer_{Renderer::kNone};
    std::atomic<bool> corked_{false};  // written by the renderer of the moment
    std::atomic<bool> wake_{false};    // a message found the output corked
    std::atomic<bool> gone_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<unsigned> xruns_{0};
    std::atomic<unsigned> graphChanges_{0};
    std::atomic<std::size_t> aheadFrames_{0};  // the renderer's target beyond the cycle
    Semaphore refill_;

    // The process thread's alone, once the client is active.
    std::optional<LatencyLadder> ladder_;
    std::optional<LatencyReports> reports_;
    std::size_t period_ = 0;
    std::size_t playedFrames_ = 0;
    std::uint64_t cycle_ = 0;
    unsigned xrunsSeen_ = 0;
    unsigned graphChangesSeen_ = 0;
    std::optional<std::uint64_t> xrunAt_;  // the cycle that saw an xrun not yet judged
    std::optional<std::uint64_t> graphChangedAt_;
    std::optional<StereoRing> ring_;
    std::vector<float> scratchLeft_;  // the ahead-renderer's
    std::vector<float> scratchRight_;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    std::optional<jack_native_thread_t> aheadThread_;
    // Closed first: closing ends the callbacks, which use everything above.
    std::unique_ptr<jack_client_t, ClientCloser> client_;
};

}  // namespace vornic::midiout
