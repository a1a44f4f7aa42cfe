#include "midiout/backends/fluid_audio_output.h"

#include <set>
#include <string_view>
#include <vector>

#include "midiout/backends/jack_server_watch.h"
#include "midiout/backends/thread_priority.h"

namespace vornic::midiout {
namespace {

// The box shows the fixed text, ": ", this detail and a full stop within 127 bytes.
constexpr std::size_t kMaxDetail = 75;
constexpr std::size_t kMaxReason = 36;

bool Mentions(const std::vector<std::string>& texts, std::string_view part) {
    for (const auto& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// PulseAudio's own reason ("Connection refused", "Access denied", ...) is the useful part.
std::string PulseReason(const std::vector<std::string>& texts) {
    static constexpr std::string_view kMarker = "failed with error: ";
    if (Mentions(texts, "Connection refused")) {
        return "PulseAudio refused the connection";
    }
    for (const auto& text : texts) {
        const auto at = text.find(kMarker);
        if (at != std::string::npos) {
            return "PulseAudio: " + text.substr(at + kMarker.size(), kMaxReason);
        }
    }
    return "PulseAudio failed";
}

std::string AlsaReason(const std::vector<std::string>& texts) {
    return Mentions(texts, "Failed to open the") ? "no ALSA device" : "ALSA failed";
}

FluidDriverPtr TryDriver(fluid_settings_t* settings, fluid_synth_t* synth, const char* name) {
    if (fluid_settings_setstr(settings, "audio.driver", name) != FLUID_OK) {
        return nullptr;
    }
    return FluidDriverPtr(new_fluid_audio_driver(settings, synth));
}

}  // namespace

AudioOutputStart StartAudioOutput(fluid_settings_t* settings, fluid_synth_t* synth,
                                  FluidLogCapture& log) {
    AudioOutputStart start;
    std::vector<std::string> reasons;
    log.Take();
    const auto takeLog = [&log, &start] {
        auto texts = log.Take();
        start.messages.insert(start.messages.end(), texts.begin(), texts.end());
        return texts;
    };

    const std::set<pid_t> threadsBefore = ProcessThreads();
    if (auto driver = TryDriver(settings, synth, "pulseaudio")) {
        // FluidSynth renders on a real-time thread, but hands each block to PulseAudio's
        // client thread, which libpulse starts at normal priority: on a busy machine that
        // thread comes too late for a buffer of a few milliseconds, and the sound tears.
        // It gets the renderer's priority; where real-time scheduling is not allowed,
        // neither thread has it and nothing changes.
        int priority = 0;
        if (fluid_settings_getint(settings, "audio.realtime-prio", &priority) == FLUID_OK &&
            priority > 0) {
            RaiseNewThreads(threadsBefore, "threaded-ml", priority);
        }
        start.driver = std::move(driver);
        start.driverName = "pulseaudio";
        return start;
    }
    reasons.push_back(PulseReason(takeLog()));

    // FluidSynth's JACK driver would otherwise try to start a server and wait seconds for it.
    if (JackServerRunning()) {
        if (auto driver = TryDriver(settings, synth, "jack")) {
            start.driver = std::move(driver);
            start.driverName = "jack";
            return start;
        }
        takeLog();
        reasons.emplace_back("JACK refused the client");
    } else {
        reasons.emplace_back("no JACK server");
    }

    if (auto driver = TryDriver(settings, synth, "alsa")) {
        start.driver = std::move(driver);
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
