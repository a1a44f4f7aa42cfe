#include "midiout/backends/jack_synth_output.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <span>

#include "midiout/backends/jack_server_watch.h"

namespace vornic::midiout {
namespace {

constexpr const char* kClientName = "vornic";

// As long as the PulseAudio stream waits before it corks: a breath between phrases renders on.
constexpr std::chrono::milliseconds kQuietBeforeCork{200};
// An xrun this soon after the lead changed belongs to the stall that changed it.
constexpr std::chrono::milliseconds kSettle{100};
// JACK reports an xrun when its graph changes (a client comes or goes, ports are connected),
// whatever the clients do: an xrun this many cycles from a change is the change's, and no
// lead would have kept it from being heard. Its notices may come in either order.
constexpr std::uint64_t kGraphCycles = 4;

struct PortsFree {
    void operator()(const char** ports) const { jack_free(static_cast<void*>(ports)); }
};

}  // namespace

void JackSynthOutput::Semaphore::Wait() {
    while (sem_wait(&sem_) != 0 && errno == EINTR) {
    }
}

JackSynthOutput::JackSynthOutput(fluid_synth_t* synth, int sampleRate,
                                 const AudioBufferPolicy& growth)
    : synth_(synth),
      sampleRate_(sampleRate),
      growth_(growth),
      gate_(static_cast<std::size_t>(kQuietBeforeCork.count()) *
            static_cast<std::size_t>(sampleRate) / 1000) {}

JackSynthOutput::~JackSynthOutput() {
    if (aheadThread_) {
        stopping_.store(true, std::memory_order_release);
        refill_.Post();
        pthread_join(*aheadThread_, nullptr);
    }
    if (reports_) {
        reports_->Say();
    }
}

std::unique_ptr<JackSynthOutput> JackSynthOutput::Start(fluid_synth_t* synth, int sampleRate,
                                                        const AudioBufferPolicy& growth,
                                                        std::string& reason) {
    std::unique_ptr<JackSynthOutput> output(new JackSynthOutput(synth, sampleRate, growth));
    reason = output->Open();
    if (!reason.empty()) {
        return nullptr;
    }
    return output;
}

std::string JackSynthOutput::Open() {
    SilenceJackMessages();
    jack_status_t status{};
    client_.reset(jack_client_open(kClientName, JackNoStartServer, &status));
    if (!client_) {
        return "JACK refused the client";
    }
    const auto serverRate = jack_get_sample_rate(client_.get());
    if (serverRate != static_cast<jack_nframes_t>(sampleRate_)) {
        return "JACK runs at " + std::to_string(serverRate) + " Hz";
    }
    left_ = jack_port_register(client_.get(), "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    right_ =
        jack_port_register(client_.get(), "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (left_ == nullptr || right_ == nullptr) {
        return "JACK refused the ports";
    }
    // Everything the cycles use is made before they start, for the longest lead at once.
    period_ = jack_get_buffer_size(client_.get());
    const std::size_t largest =
        std::max(period_, static_cast<std::size_t>(std::max(growth_.largestFrames, 0)));
    ladder_.emplace(period_, largest, growth_.calmBeforeShrink, kSettle, LatencyLadder::Time{0});
    reports_.emplace(sampleRate_);
    ring_.emplace(largest + period_);
    scratchLeft_.resize(period_);
    scratchRight_.resize(period_);
    const int priority = jack_client_real_time_priority(client_.get());
    jack_native_thread_t thread{};
    if (jack_client_create_thread(client_.get(), &thread, std::max(priority - 1, 1),
                                  jack_is_realtime(client_.get()) != 0, &RenderAhead, this) != 0) {
        return "no thread to render ahead";
    }
    aheadThread_ = thread;

    jack_set_process_callback(client_.get(), &OnProcess, this);
    jack_set_xrun_callback(client_.get(), &OnXrun, this);
    jack_set_graph_order_callback(client_.get(), &OnGraphOrder, this);
    jack_on_shutdown(client_.get(), &OnShutdown, this);
    if (jack_activate(client_.get()) != 0) {
        return "JACK did not start the client";
    }
    ConnectToPlayback();
    return {};
}

void JackSynthOutput::ConnectToPlayback() {
    // A client nobody connects is never heard; the player has no patchbay at hand.
    const std::unique_ptr<const char*, PortsFree> playback(jack_get_ports(
        client_.get(), nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput));
    if (!playback || playback.get()[0] == nullptr) {
        return;
    }
    const char* first = playback.get()[0];
    const char* second = playback.get()[1] != nullptr ? playback.get()[1] : first;
    jack_connect(client_.get(), jack_port_name(left_), first);
    jack_connect(client_.get(), jack_port_name(right_), second);
}

void JackSynthOutput::OnMessage() {
    reports_->Say();
    if (gate_.OnMessage()) {
        wake_.store(true, std::memory_order_release);
        if (aheadFrames_.load(std::memory_order_acquire) > 0) {
            refill_.Post();
        }
    }
}

bool JackSynthOutput::Claim(Renderer who) {
    Renderer expected = Renderer::kNone;
    return renderer_.compare_exchange_strong(expected, who, std::memory_order_acquire);
}

void JackSynthOutput::Release() {
    renderer_.store(Renderer::kNone, std::memory_order_release);
}

void JackSynthOutput::RenderOrSilence(float* left, float* right, std::size_t frames) {
    if (corked_.load(std::memory_order_relaxed) &&
        !wake_.exchange(false, std::memory_order_acq_rel)) {
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
        return;
    }
    fluid_synth_write_float(synth_, static_cast<int>(frames), left, 0, 1, right, 0, 1);
    corked_.store(
        gate_.OnBlock(std::span<const float>(left, frames), std::span<const float>(right, frames),
                      fluid_synth_get_active_voice_count(synth_)),
        std::memory_order_relaxed);
}

int JackSynthOutput::OnProcess(jack_nframes_t frames, void* self) {
    auto& output = *static_cast<JackSynthOutput*>(self);
    output.Process(static_cast<float*>(jack_port_get_buffer(output.left_, frames)),
                   static_cast<float*>(jack_port_get_buffer(output.right_, frames)), frames);
    return 0;
}

void JackSynthOutput::Process(float* left, float* right, std::size_t frames) {
    const bool sounding = !corked_.load(std::memory_order_relaxed);
    bool underrun = XrunHeard();

    // What was rendered ahead plays first, also while the lead is being given up.
    const std::size_t ready =
        ring_->Read(std::span<float>(left, frames), std::span<float>(right, frames));
    const std::size_t ahead = aheadFrames_.load(std::memory_order_relaxed);
    if (ready < frames) {
        if (ahead == 0 && Claim(Renderer::kCycle)) {
            RenderOrSilence(left + ready, right + ready, frames - ready);
            Release();
        } else {
            std::fill_n(left + ready, frames - ready, 0.0f);
            std::fill_n(right + ready, frames - ready, 0.0f);
            // Ahead and sounding, the ring should have held the cycle: it ran dry.
            underrun = underrun || (ahead > 0 && sounding);
        }
    }
    if (ahead > 0) {
        refill_.Post();
    }
    // Silence cannot run dry: only the time that sounds counts towards a calm.
    if (sounding) {
        playedFrames_ += frames;
    }
    Apply(underrun ? ladder_->OnUnderrun(PlayedTime()) : ladder_->OnTick(PlayedTime()));
}

bool JackSynthOutput::XrunHeard() {
    ++cycle_;
    const unsigned graphChanges = graphChanges_.load(std::memory_order_acquire);
    if (graphChanges != graphChangesSeen_) {
        graphChangesSeen_ = graphChanges;
        graphChangedAt_ = cycle_;
    }
    const unsigned xruns = xruns_.load(std::memory_order_acquire);
    if (xruns != xrunsSeen_) {
        xrunsSeen_ = xruns;
        // Judged once a change that came with it has had time to be told too.
        if (!xrunAt_) {
            xrunAt_ = cycle_;
        }
    }
    if (!xrunAt_ || cycle_ - *xrunAt_ < kGraphCycles) {
        return false;
    }
    const std::uint64_t at = *xrunAt_;
    xrunAt_.reset();
    const bool nearChange =
        graphChangedAt_ &&
        (at > *graphChangedAt_ ? at - *graphChangedAt_ : *graphChangedAt_ - at) <= kGraphCycles;
    return !nearChange && !corked_.load(std::memory_order_relaxed);
}

void JackSynthOutput::Apply(const std::optional<LatencyLadder::Change>& change) {
    if (!change) {
        return;
    }
    aheadFrames_.store(change->frames - period_, std::memory_order_release);
    refill_.Post();
    reports_->Note(*change);
}

LatencyLadder::Time JackSynthOutput::PlayedTime() const {
    return std::chrono::duration_cast<LatencyLadder::Time>(
        std::chrono::duration<double>(static_cast<double>(playedFrames_) / sampleRate_));
}

int JackSynthOutput::OnXrun(void* self) {
    static_cast<JackSynthOutput*>(self)->xruns_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

int JackSynthOutput::OnGraphOrder(void* self) {
    static_cast<JackSynthOutput*>(self)->graphChanges_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

void JackSynthOutput::OnShutdown(void* self) {
    static_cast<JackSynthOutput*>(self)->gone_.store(true, std::memory_order_release);
}

void* JackSynthOutput::RenderAhead(void* self) {
    auto& output = *static_cast<JackSynthOutput*>(self);
    for (;;) {
        output.refill_.Wait();
        if (output.stopping_.load(std::memory_order_acquire)) {
            return nullptr;
        }
        output.FillAhead();
    }
}

void JackSynthOutput::FillAhead() {
    // The next cycle takes a period; the lead is what lies beyond it.
    for (;;) {
        const std::size_t ahead = aheadFrames_.load(std::memory_order_acquire);
        if (ahead == 0 || ring_->ReadableFrames() >= ahead + period_) {
            return;
        }
        if (!Claim(Renderer::kAhead)) {
            return;  // the cycle renders itself; the next one posts again
        }
        const bool wasCorked = corked_.load(std::memory_order_relaxed);
        RenderOrSilence(scratchLeft_.data(), scratchRight_.data(), period_);
        // Silence rendered while corked need not wait in the ring before a note.
        const bool silent = wasCorked && corked_.load(std::memory_order_relaxed);
        Release();
        if (silent) {
            return;
        }
        ring_->Write(scratchLeft_, scratchRight_);
    }
}

}  // namespace vornic::midiout
