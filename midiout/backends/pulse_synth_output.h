// The synthesizer played through a PulseAudio stream of our own, rendered on the stream's
// real-time thread. Unlike FluidSynth's PulseAudio driver, which writes without pause, it
// corks the stream once nothing has sounded for a while (SilenceGate) and uncorks it at the
// next message, so that a silent keyboard does not keep the program and the sound server busy;
// for a moment after the uncork the clock paces the stream (PulseCatchUp). The buffer grows
// each time the server finds it empty and shrinks after a long stretch without that
// (LatencyLadder), so that it stays as short as the machine can keep full.
#pragma once

#include <fluidsynth.h>
#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midiout/backends/fluid_audio_output.h"
#include "midiout/backends/latency_ladder.h"
#include "midiout/backends/latency_reports.h"
#include "midiout/backends/pulse_catch_up.h"
#include "midiout/backends/pulse_handles.h"
#include "midiout/backends/silence_gate.h"

namespace vornic::midiout {

struct PulseSynthSettings {
    int sampleRate = 48000;
    // A note waits for the next block to be rendered, then for what the server holds ahead of
    // it (up to the buffer less that block), then for the sink.
    int bufferFrames = 128;  // what the server holds while the stream plays, at first
    int blockFrames = 64;    // rendered at a time, each time the server has room for it
    // The buffer doubles, block and all, each time the server finds it empty.
    AudioBufferPolicy growth;
    int realtimePriority = 0;  // SCHED_FIFO for the rendering thread where allowed; 0: none
};

class PulseSynthOutput;

struct PulseSynthStart {
    std::unique_ptr<PulseSynthOutput> output;  // null when no stream could be opened
    bool refused = false;  // nothing listened at the server's socket: no server runs
    std::string reason;    // PulseAudio's text for the failure ("Access denied", ...)
};

class PulseSynthOutput final : public SynthAudioOutput {
  public:
    // Connects to the server and opens a running stream; blocks until the server answered.
    static PulseSynthStart Start(fluid_synth_t* synth, const PulseSynthSettings& settings);
    // Closes the stream at once; what the server still holds is not played out.
    ~PulseSynthOutput() override;

    void OnMessage() override;
    bool Lost() const override { return lost_.load(std::memory_order_acquire); }

  private:
    PulseSynthOutput(fluid_synth_t* synth, const PulseSynthSettings& settings);

    // pa_strerror's text for the context's last error; empty when it has none.
    std::string Connect(bool& refused);

    // The rest runs on the mainloop's thread with its lock held.
    void RenderAndWrite(std::size_t frames);
    void Cork();
    void Uncork();
    void CatchUp();
    void Apply(const std::optional<LatencyLadder::Change>& change);
    LatencyLadder::Time PlayedTime() const;
    std::size_t FramesSince(pa_usec_t time) const;
    static void OnContextState(pa_context* context, void* self);
    // Takes the buffer the server granted as the first step, where it is more than asked.
    void TakeGrantedBuffer();
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnCatchUpTime(pa_mainloop_api* api, pa_time_event* event, const timeval* time,
                              void* self);
    static void RaisePriority(pa_mainloop_api* api, void* self);
    static void OnWake(pa_mainloop_api* api, pa_io_event* event, int fd, pa_io_event_flags_t flags,
                       void* self);

    fluid_synth_t* synth_;
    const PulseSynthSettings settings_;
    const std::size_t rewindFrames_;
    const pa_buffer_attr corkedBuffer_;
    LatencyLadder ladder_;
    LatencyReports reports_;
    pa_buffer_attr playingBuffer_;  // as the ladder has it now
    std::size_t blockFrames_;
    std::size_t playedFrames_ = 0;  // rendered for the running stream: the ladder's clock
    SilenceGate gate_;
    PulseCatchUp catchUp_;
    std::vector<float> block_;  // as long as the largest block, so that growing allocates nothing
    bool corked_ = false;       // the mainloop thread's view; the gate holds the senders'
    pa_usec_t uncorkedAt_ = 0;
    pa_time_event* catchUpTimer_ = nullptr;  // the mainloop frees it
    std::atomic<bool> lost_{false};

    // A message that finds the stream corked wakes the mainloop through this eventfd: the
    // sender must not take the mainloop's lock, which the rendering thread holds while it
    // renders, nor make the rendering thread wait for it. Closed after the mainloop is freed.
    UniqueFd wake_;
    // Freed in reverse: stream and context once the loop has stopped (see the destructor).
    PulseMainloopPtr mainloop_;
    PulseContextPtr context_;
    PulseStreamPtr stream_;
};

}  // namespace vornic::midiout
