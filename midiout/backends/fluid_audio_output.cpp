#include "midiout/backends/fluid_audio_output.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "midiout/backends/fluid_handles.h"
#include "midiout/backends/jack_server_watch.h"
#include "midiout/backends/jack_synth_output.h"
#include "midiout/backends/pulse_synth_output.h"

namespace vornic::midiout {
namespace {

// The box shows the fixed text, ": ", this detail and a full stop within 127 bytes.
constexpr std::size_t kMaxDetail = 75;
constexpr std::size_t kMaxReason = 36;

// FluidSynth's own drivers render without pause, whatever the synthesizer does.
class FluidDriverOutput final : public SynthAudioOutput {
  public:
    // A JACK driver comes with a watch on its server: FluidSynth's driver only logs its loss.
    FluidDriverOutput(FluidDriverPtr driver, std::unique_ptr<JackServerWatch> watch)
        : watch_(std::move(watch)), driver_(std::move(driver)) {}
    void OnMessage() override {}
    bool Lost() const override { return watch_ && watch_->ServerGone(); }

  private:
    std::unique_ptr<JackServerWatch> watch_;
    FluidDriverPtr driver_;  // freed first: its client goes before the watch's
};

bool Mentions(const std::vector<std::string>& texts, std::string_view part) {
    for (const auto& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// PulseAudio's own reason ("Access denied", ...) is the useful part.
std::string PulseReason(const PulseSynthStart& start) {
    if (start.refused) {
        return "PulseAudio refused the connection";
    }
    if (!start.reason.empty()) {
        return "PulseAudio: " + start.reason.substr(0, kMaxReason);
    }
    return "PulseAudio failed";
}

std::string AlsaReason(const std::vector<std::string>& texts) {
    return Mentions(texts, "Failed to open the") ? "no ALSA device" : "ALSA failed";
}

int IntSetting(fluid_settings_t* settings, const char* name, int fallback) {
    int value = 0;
    return fluid_settings_getint(settings, name, &value) == FLUID_OK ? value : fallback;
}

int SampleRateOf(fluid_settings_t* settings, int fallback) {
    double rate = 0;
    return fluid_settings_getnum(settings, "synth.sample-rate", &rate) == FLUID_OK
               ? static_cast<int>(rate)
               : fallback;
}

PulseSynthSettings PulseSettingsFrom(fluid_settings_t* settings, const AudioBufferPolicy& growth) {
    PulseSynthSettings pulse;
    pulse.growth = growth;
    pulse.sampleRate = SampleRateOf(settings, pulse.sampleRate);
    // FluidSynth's own PulseAudio driver asked the server to hold one period and wrote a
    // period at a time; the stream holds as much, in smaller blocks, so that a note waits
    // less for its turn to be rendered.
    const int period = IntSetting(settings, "audio.period-size", pulse.bufferFrames);
    const int periods = IntSetting(settings, "audio.periods", 2);
    pulse.bufferFrames = period;
    pulse.blockFrames = std::max(period / std::max(periods, 1), 1);
    // The priority FluidSynth gives its own audio threads.
    pulse.realtimePriority = IntSetting(settings, "audio.realtime-prio", 0);
    return pulse;
}

std::unique_ptr<SynthAudioOutput> TryDriver(fluid_settings_t* settings, fluid_synth_t* synth,
                                            const char* name,
                                            std::unique_ptr<JackServerWatch> watch = nullptr) {
    if (fluid_settings_setstr(settings, "audio.driver", name) != FLUID_OK) {
        return nullptr;
    }
    FluidDriverPtr driver(new_fluid_audio_driver(settings, synth));
    if (!driver) {
        return nullptr;
    }
    return std::make_unique<FluidDriverOutput>(std::move(driver), std::move(watch));
}

}  // namespace

AudioOutputStart StartAudioOutput(fluid_settings_t* settings, fluid_synth_t* synth,
                                  FluidLogCapture& log, const AudioBufferPolicy& growth) {
    AudioOutputStart start;
    std::vector<std::string> reasons;
    log.Take();
    const auto takeLog = [&log, &start] {
        auto texts = log.Take();
        start.messages.insert(start.messages.end(), texts.begin(), texts.end());
        return texts;
    };

    auto pulse = PulseSynthOutput::Start(synth, PulseSettingsFrom(settings, growth));
    if (pulse.output) {
        start.output = std::move(pulse.output);
        start.driverName = "pulseaudio";
        return start;
    }
    start.messages.push_back("PulseAudio: " + pulse.reason);
    reasons.push_back(PulseReason(pulse));

    // FluidSynth's JACK driver would otherwise try to start a server and wait seconds for it.
    if (auto watch = JackServerWatch::Connect()) {
        std::string jackReason;
        if (auto output =
                JackSynthOutput::Start(synth, SampleRateOf(settings, 48000), growth, jackReason)) {
            start.output = std::move(output);
            start.driverName = "jack";
            return start;
        }
        start.messages.push_back(jackReason);
        if (auto output = TryDriver(settings, synth, "jack", std::move(watch))) {
            start.output = std::move(output);
            start.driverName = "jack";
            return start;
        }
        takeLog();
        reasons.emplace_back("JACK refused the client");
    } else {
        reasons.emplace_back("no JACK server");
    }

    if (auto output = TryDriver(settings, synth, "alsa")) {
        start.output = std::move(output);
        start.driverName = "alsa";
        return start;
    }
    reasons.push_back(AlsaReason(takeLog()));

    for (const auto& reason : reasons) {
        start.detail += (start.detail.empty() ? "" : ", ") + reason;
    }
    if (start.detail.size() > kMaxDetail) {
        start.detail.resize(kMaxDetail);
    }
    return start;
}

}  // namespace vornic::midiout
