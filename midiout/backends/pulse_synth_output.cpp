#include "midiout/backends/pulse_synth_output.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>

#include <sys/eventfd.h>
#include <unistd.h>

#include "midiout/backends/thread_priority.h"

namespace vornic::midiout {
namespace {

constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(float);

// Longer than a breath between phrases, so playing does not cork and uncork at every rest;
// the release and reverb tails have already died away when this starts to count.
constexpr std::chrono::milliseconds kQuietBeforeCork{200};
// What the corked stream asks of the sink. A corked stream still sets the sink's latency, and
// at the few milliseconds it plays with, a sink that is never suspended (a null sink, a server
// without module-suspend-on-idle) wakes the server 2000 times a second, 4-5% of a core; at
// 15 ms, under half a percent. Longer costs the notes after an uncork: the sink renders this
// far ahead at once, so a second note within it waits for its end.
constexpr std::chrono::milliseconds kCorkedSinkLatency{15};
// An underrun this soon after the buffer changed belongs to the stall that changed it: the
// larger buffer has not been filled yet.
constexpr std::chrono::milliseconds kSettle{100};

std::size_t FramesIn(std::chrono::milliseconds span, int sampleRate) {
    return static_cast<std::size_t>(span.count()) * static_cast<std::size_t>(sampleRate) / 1000;
}

// Without PA_STREAM_ADJUST_LATENCY the server asks the sink for a latency of
// tlength - 2 * minreq, at least the sink's shortest.
pa_buffer_attr BufferOf(std::size_t blockFrames, std::size_t lengthFrames) {
    const auto block = static_cast<std::uint32_t>(blockFrames * kFrameBytes);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(lengthFrames * kFrameBytes);
    buffer.prebuf = block;  // after a flush or an underrun, play as soon as a block is there
    buffer.minreq = block;
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    return buffer;
}

// The buffer is rendered in as many blocks at every size.
std::size_t BlockOf(std::size_t bufferFrames, const PulseSynthSettings& settings) {
    const auto periods = static_cast<std::size_t>(
        std::max(settings.bufferFrames / std::max(settings.blockFrames, 1), 1));
    return std::max<std::size_t>(bufferFrames / periods, 1);
}

}  // namespace

PulseSynthOutput::PulseSynthOutput(fluid_synth_t* synth, const PulseSynthSettings& settings)
    : synth_(synth),
      settings_(settings),
      rewindFrames_(FramesIn(kCorkedSinkLatency, settings.sampleRate)),
      // Asks the sink for kCorkedSinkLatency.
      corkedBuffer_(BufferOf(static_cast<std::size_t>(settings.blockFrames),
                             2 * static_cast<std::size_t>(settings.blockFrames) + rewindFrames_)),
      ladder_(static_cast<std::size_t>(settings.bufferFrames),
              static_cast<std::size_t>(settings.growth.largestFrames),
              settings.growth.calmBeforeShrink, kSettle, LatencyLadder::Time{0}),
      reports_(settings.sampleRate),
      playingBuffer_(BufferOf(BlockOf(ladder_.Frames(), settings), ladder_.Frames())),
      blockFrames_(BlockOf(ladder_.Frames(), settings)),
      gate_(FramesIn(kQuietBeforeCork, settings.sampleRate)),
      // The clock's ticks come a block apart, or later: a buffer more keeps the sink fed.
      catchUp_(2 * ladder_.Frames()),
      block_(BlockOf(std::max(ladder_.Frames(),
                              static_cast<std::size_t>(settings.growth.largestFrames)),
                     settings) *
             kChannels),
      wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PulseSynthOutput::~PulseSynthOutput() {
    // No callback may run while the stream and the context are freed.
    if (mainloop_) {
        pa_threaded_mainloop_stop(mainloop_.get());
    }
    stream_.reset();
    context_.reset();
    reports_.Say();
}

PulseSynthStart PulseSynthOutput::Start(fluid_synth_t* synth, const PulseSynthSettings& settings) {
    PulseSynthStart start;
    std::unique_ptr<PulseSynthOutput> output(new PulseSynthOutput(synth, settings));
    start.reason = output->Connect(start.refused);
    if (start.reason.empty()) {
        start.output = std::move(output);
    }
    return start;
}

std::string PulseSynthOutput::Connect(bool& refused) {
    mainloop_.reset(pa_threaded_mainloop_new());
    if (!mainloop_) {
        return "no mainloop";
    }
    // The name tells this thread from libpulse's others, as in a list of the process's threads.
    pa_threaded_mainloop_set_name(mainloop_.get(), "synth-audio");
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_.get());
    context_.reset(pa_context_new(api, "vornic"));
    if (!context_) {
        return "no context";
    }
    const auto failure = [this, &refused] {
        const int error = pa_context_errno(context_.get());
        refused = error == PA_ERR_CONNECTIONREFUSED;
        return std::string(pa_strerror(error));
    };
    pa_context_set_state_callback(context_.get(), &OnContextState, this);
    // A server that is not running stays so: starting one is the desktop's business.
    if (pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return failure();
    }
    if (pa_threaded_mainloop_start(mainloop_.get()) < 0) {
        return "no mainloop thread";
    }

    const PulseLock lock(mainloop_.get());
    pa_mainloop_api_once(api, &RaisePriority, this);
    if (wake_.Get() < 0 ||
        api->io_new(api, wake_.Get(), PA_IO_EVENT_INPUT, &OnWake, this) == nullptr) {
        return "no eventfd";
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_.get());
        if (state == PA_CONTEXT_READY) {
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state)) {
            return failure();
        }
        pa_threaded_mainloop_wait(mainloop_.get());
    }

    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE,
                                static_cast<std::uint32_t>(settings_.sampleRate), kChannels};
    stream_.reset(pa_stream_new(context_.get(), "synthesizer", &format, nullptr));
    if (!stream_) {
        return failure();
    }
    pa_stream_set_state_callback(stream_.get(), &OnStreamState, this);
    pa_stream_set_write_callback(stream_.get(), &OnWritable, this);
    pa_stream_set_underflow_callback(stream_.get(), &OnUnderflow, this);
    if (pa_stream_connect_playback(stream_.get(), nullptr, &playingBuffer_, PA_STREAM_NOFLAGS,
                                   nullptr, nullptr) < 0) {
        return failure();
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_.get());
        if (state == PA_STREAM_READY) {
            TakeGrantedBuffer();
            return {};
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            return failure();
        }
        pa_threaded_mainloop_wait(mainloop_.get());
    }
}

void PulseSynthOutput::TakeGrantedBuffer() {
    // PipeWire's PulseAudio server gives a stream no less than its quantum, whatever it asks
    // (768 frames for 128 here); paced by a smaller buffer than the server holds, the stream
    // runs dry at once. PulseAudio only rounds what is asked (152 for 128): that stays.
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_.get());
    if (granted == nullptr || granted->tlength / kFrameBytes < 2 * ladder_.Frames()) {
        return;
    }
    ladder_.RaiseFloor(granted->tlength / kFrameBytes);
    blockFrames_ = BlockOf(ladder_.Frames(), settings_);
    playingBuffer_ = BufferOf(blockFrames_, ladder_.Frames());
    catchUp_.SetLead(2 * ladder_.Frames());
    // Not yet rendering: the room for the largest block may still be made.
    const std::size_t largest =
        BlockOf(
            std::max(ladder_.Frames(), static_cast<std::size_t>(settings_.growth.largestFrames)),
            settings_) *
        kChannels;
    if (block_.size() < largest) {
        block_.resize(largest);
    }
    Forget(pa_stream_set_buffer_attr(stream_.get(), &playingBuffer_, nullptr, nullptr));
}

void PulseSynthOutput::OnMessage() {
    reports_.Say();
    if (gate_.OnMessage()) {
        // Only the first message after a cork comes here. The uncork runs on the rendering
        // thread, which has the real-time priority and renders the first blocks.
        // It fails only with a counter near 2^64: the loop has woken long before.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wake_.Get(), &one, sizeof one);
    }
}

void PulseSynthOutput::RenderAndWrite(std::size_t frames) {
    while (frames > 0 && !corked_) {
        const std::size_t count = std::min(frames, blockFrames_);
        float* samples = block_.data();
        fluid_synth_write_float(synth_, static_cast<int>(count), samples, 0, kChannels, samples, 1,
                                kChannels);
        pa_stream_write(stream_.get(), samples, count * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        frames -= count;
        playedFrames_ += count;
        Apply(ladder_.OnTick(PlayedTime()));
        if (gate_.OnBlock(std::span<const float>(samples, count * kChannels), count,
                          fluid_synth_get_active_voice_count(synth_))) {
            Cork();
        }
    }
}

void PulseSynthOutput::Cork() {
    corked_ = true;
    catchUp_.Stop();
    Forget(pa_stream_cork(stream_.get(), 1, nullptr, nullptr));
    // What the server still holds is silence, and would play before the next note.
    Forget(pa_stream_flush(stream_.get(), nullptr, nullptr));
    Forget(pa_stream_set_buffer_attr(stream_.get(), &corkedBuffer_, nullptr, nullptr));
}

void PulseSynthOutput::Uncork() {
    if (!corked_ || pa_stream_get_state(stream_.get()) != PA_STREAM_READY) {
        return;
    }
    corked_ = false;
    uncorkedAt_ = pa_rtclock_now();
    // Uncorking rewinds the sink by as much as it had rendered ahead, up to its corked latency,
    // and has it render that far again at once: audio must be there for all of it, or the
    // stream underruns at once.
    RenderAndWrite(rewindFrames_);
    // The server asks again on its own once the sink has played that, and then as much as
    // the corked buffer holds more than the playing one; until then, and a request's round
    // more, the clock writes. The stream then plays out what the clock wrote ahead before
    // the server asks again. A playing buffer as long as the corked one needs none of this:
    // what the server asks for at once is what it holds while playing anyway.
    if (playingBuffer_.tlength < corkedBuffer_.tlength) {
        catchUp_.Begin(rewindFrames_,
                       rewindFrames_ +
                           (corkedBuffer_.tlength - playingBuffer_.tlength) / kFrameBytes +
                           2 * blockFrames_);
    }
    Forget(pa_stream_cork(stream_.get(), 0, nullptr, nullptr));
    // The sink processes one message of the server at a time and takes the uncork's rewind
    // before this: had the short latency come first, the sink would rewind only that far and
    // play the note up to its corked latency late.
    Forget(pa_stream_set_buffer_attr(stream_.get(), &playingBuffer_, nullptr, nullptr));
    CatchUp();
}

void PulseSynthOutput::CatchUp() {
    RenderAndWrite(catchUp_.Step(FramesSince(uncorkedAt_)));
    if (!catchUp_.Active()) {
        return;
    }
    const pa_usec_t next = pa_rtclock_now() + static_cast<pa_usec_t>(blockFrames_) *
                                                  PA_USEC_PER_SEC /
                                                  static_cast<pa_usec_t>(settings_.sampleRate);
    if (catchUpTimer_ == nullptr) {
        catchUpTimer_ = pa_context_rttime_new(context_.get(), next, &OnCatchUpTime, this);
    } else {
        pa_context_rttime_restart(context_.get(), catchUpTimer_, next);
    }
}

void PulseSynthOutput::Apply(const std::optional<LatencyLadder::Change>& change) {
    if (!change) {
        return;
    }
    blockFrames_ = BlockOf(change->frames, settings_);
    playingBuffer_ = BufferOf(blockFrames_, change->frames);
    catchUp_.SetLead(2 * change->frames);
    if (!corked_) {
        Forget(pa_stream_set_buffer_attr(stream_.get(), &playingBuffer_, nullptr, nullptr));
    }
    reports_.Note(*change);
}

LatencyLadder::Time PulseSynthOutput::PlayedTime() const {
    return std::chrono::duration_cast<LatencyLadder::Time>(
        std::chrono::duration<double>(static_cast<double>(playedFrames_) / settings_.sampleRate));
}

std::size_t PulseSynthOutput::FramesSince(pa_usec_t time) const {
    return static_cast<std::size_t>((pa_rtclock_now() - time) *
                                    static_cast<pa_usec_t>(settings_.sampleRate) / PA_USEC_PER_SEC);
}

void PulseSynthOutput::OnContextState(pa_context* context, void* self) {
    auto& output = *static_cast<PulseSynthOutput*>(self);
    // A context that failed or ended never connects again: the server is gone.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
        output.lost_.store(true, std::memory_order_release);
    }
    pa_threaded_mainloop_signal(output.mainloop_.get(), 0);
}

void PulseSynthOutput::OnStreamState(pa_stream* stream, void* self) {
    auto& output = *static_cast<PulseSynthOutput*>(self);
    // The server may also end the stream alone, as when its sink goes away.
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        output.lost_.store(true, std::memory_order_release);
    }
    pa_threaded_mainloop_signal(output.mainloop_.get(), 0);
}

void PulseSynthOutput::OnWritable(pa_stream* /*stream*/, std::size_t bytes, void* self) {
    auto& output = *static_cast<PulseSynthOutput*>(self);
    const std::size_t frames = bytes / kFrameBytes;
    if (output.corked_) {
        // A corked stream is still asked to fill its buffer; it stays silent until a message.
        return;
    }
    if (output.catchUp_.Answers(output.FramesSince(output.uncorkedAt_))) {
        output.RenderAndWrite(frames);
    }
}

void PulseSynthOutput::OnUnderflow(pa_stream* /*stream*/, void* self) {
    auto& output = *static_cast<PulseSynthOutput*>(self);
    // A corked stream is not played, so what it holds does not matter.
    if (!output.corked_) {
        output.Apply(output.ladder_.OnUnderrun(output.PlayedTime()));
    }
}

void PulseSynthOutput::OnCatchUpTime(pa_mainloop_api* /*api*/, pa_time_event* /*event*/,
                                     const timeval* /*time*/, void* self) {
    auto& output = *static_cast<PulseSynthOutput*>(self);
    if (!output.corked_) {
        output.CatchUp();
    }
}

void PulseSynthOutput::RaisePriority(pa_mainloop_api* /*api*/, void* self) {
    const int priority = static_cast<PulseSynthOutput*>(self)->settings_.realtimePriority;
    if (priority > 0) {
        RaiseCallingThread(priority);
    }
}

void PulseSynthOutput::OnWake(pa_mainloop_api* /*api*/, pa_io_event* /*event*/, int fd,
                              pa_io_event_flags_t /*flags*/, void* self) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(fd, &count, sizeof count);
    static_cast<PulseSynthOutput*>(self)->Uncork();
}

}  // namespace vornic::midiout
