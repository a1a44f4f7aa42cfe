#include "midiout/backends/jack_synth_output.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <span>

#include "midiout/backends/jack_server_watch.h"

namespace vornic::midiout {
namespace {

constexpr const char* kClientName = "vornic";

// As long as the PulseAudio stream waits before it corks: a breath between phrases renders on.
constexpr std::chrono::milliseconds kQuietBeforeCork{200};

struct PortsFree {
    void operator()(const char** ports) const { jack_free(static_cast<void*>(ports)); }
};

}  // namespace

JackSynthOutput::JackSynthOutput(fluid_synth_t* synth, int sampleRate)
    : synth_(synth),
      sampleRate_(sampleRate),
      gate_(static_cast<std::size_t>(kQuietBeforeCork.count()) *
            static_cast<std::size_t>(sampleRate) / 1000) {}

std::unique_ptr<JackSynthOutput> JackSynthOutput::Start(fluid_synth_t* synth, int sampleRate,
                                                        std::string& reason) {
    std::unique_ptr<JackSynthOutput> output(new JackSynthOutput(synth, sampleRate));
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
    jack_set_process_callback(client_.get(), &OnProcess, this);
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
    if (gate_.OnMessage()) {
        wake_.store(true, std::memory_order_release);
    }
}

int JackSynthOutput::OnProcess(jack_nframes_t frames, void* self) {
    auto& output = *static_cast<JackSynthOutput*>(self);
    auto* left = static_cast<float*>(jack_port_get_buffer(output.left_, frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(output.right_, frames));
    if (output.corked_ && !output.wake_.exchange(false, std::memory_order_acq_rel)) {
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
        return 0;
    }
    output.corked_ = false;
    fluid_synth_write_float(output.synth_, static_cast<int>(frames), left, 0, 1, right, 0, 1);
    output.corked_ = output.gate_.OnBlock(std::span<const float>(left, frames),
                                          std::span<const float>(right, frames),
                                          fluid_synth_get_active_voice_count(output.synth_));
    return 0;
}

void JackSynthOutput::OnShutdown(void* self) {
    static_cast<JackSynthOutput*>(self)->gone_.store(true, std::memory_order_release);
}

}  // namespace vornic::midiout
