// The JACK side of the listener. A block's time is the start of the cycle that carries it,
// from jack_get_cycle_times, moved onto CLOCK_MONOTONIC by an offset measured against
// jack_get_time. JACK's clock need not be the monotonic one (here it stood 250 ms apart),
// and nothing promises that the two keep one rate, so the offset is measured again every
// tenth of a second and its movement reported.
#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "audio_tap.h"
#include "monotonic_clock.h"

namespace vornic::bench {
namespace {

constexpr const char* kClientName = "vornic-bench-ear";
constexpr int kOffsetSamples = 200;
constexpr std::int64_t kRescanNs = 200'000'000;
constexpr std::int64_t kOffsetRefreshNs = 100'000'000;

void Quiet(const char* /*message*/) {}

struct ClientCloser {
    void operator()(jack_client_t* client) const { jack_client_close(client); }
};
struct PortsFree {
    void operator()(const char** ports) const { jack_free(ports); }
};

// JACK's clock minus CLOCK_MONOTONIC, in ns, from the reading pair with the narrowest bracket.
std::int64_t MeasureClockOffset(std::int64_t& bracketNs) {
    std::int64_t best = 0;
    bracketNs = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < kOffsetSamples; ++i) {
        const std::int64_t before = MonotonicNs();
        const auto jackUs = static_cast<std::int64_t>(jack_get_time());
        const std::int64_t after = MonotonicNs();
        if (after - before < bracketNs) {
            bracketNs = after - before;
            best = jackUs * 1000 - (before + after) / 2;
        }
    }
    return best;
}

class JackTap final : public AudioTap {
  public:
    JackTap(SoundWatch& watch, jack_client_t* client, jack_port_t* port)
        : watch_(watch), client_(client), port_(port) {
        RefreshOffset();
        firstOffsetNs_ = offsetNs_.load();
        jack_on_shutdown(client_.get(), &JackTap::OnShutdown, this);
    }

    bool Activate() {
        jack_set_process_callback(client_.get(), &JackTap::Process, this);
        return jack_activate(client_.get()) == 0;
    }

    bool Maintain() override {
        if (serverGone_) {
            return false;
        }
        const std::int64_t now = MonotonicNs();
        if (now - lastOffsetNs_ >= kOffsetRefreshNs) {
            RefreshOffset();
        }
        // A rescan costs server round trips; the main loop polls far more often than ports
        // come and go, and must not disturb the timing it waits on.
        if (now - lastScanNs_ < kRescanNs) {
            return true;
        }
        lastScanNs_ = now;
        std::unique_ptr<const char*, PortsFree> ports(
            jack_get_ports(client_.get(), nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput));
        const std::string own = std::string(kClientName) + ":";
        const std::string input = jack_port_name(port_);
        for (const char** name = ports.get(); name != nullptr && *name != nullptr; ++name) {
            const std::string source = *name;
            if (source.rfind("system:", 0) == 0 || source.rfind(own, 0) == 0 ||
                connected_.count(source) != 0) {
                continue;
            }
            const int result = jack_connect(client_.get(), source.c_str(), input.c_str());
            if (result == 0 || result == EEXIST) {
                connected_.insert(source);
            }
        }
        return true;
    }

    bool HearsSource() const override { return !connected_.empty(); }

    std::string Describe() const override {
        std::string sources;
        for (const auto& name : connected_) {
            sources += (sources.empty() ? "" : " ") + name;
        }
        return "JACK " + std::to_string(jack_get_buffer_size(client_.get())) + " frames at " +
               std::to_string(jack_get_sample_rate(client_.get())) +
               " Hz; time = start of the cycle carrying the sample + its place in the "
               "period; JACK clock - CLOCK_MONOTONIC = " +
               std::to_string(offsetNs_.load() / 1000) + " us (bracket " +
               std::to_string(offsetBracketNs_) + " ns, moved " +
               std::to_string((offsetNs_.load() - firstOffsetNs_) / 1000) +
               " us since the start); sources: " + sources;
    }

  private:
    static int Process(jack_nframes_t frames, void* arg) {
        auto& self = *static_cast<JackTap*>(arg);
        jack_nframes_t currentFrames = 0;
        jack_time_t currentUs = 0;
        jack_time_t nextUs = 0;
        float periodUs = 0;
        if (jack_get_cycle_times(self.client_.get(), &currentFrames, &currentUs, &nextUs,
                                 &periodUs) != 0 ||
            frames == 0) {
            return 0;
        }
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(self.port_, frames));
        const std::int64_t firstNs =
            static_cast<std::int64_t>(currentUs) * 1000 - self.offsetNs_.load();
        const double nsPerSample = (static_cast<double>(nextUs) - currentUs) * 1000.0 / frames;
        self.watch_.OnBlock({samples, frames}, firstNs, nsPerSample);
        return 0;
    }

    void RefreshOffset() {
        offsetNs_.store(MeasureClockOffset(offsetBracketNs_));
        lastOffsetNs_ = MonotonicNs();
    }

    static void OnShutdown(void* arg) { static_cast<JackTap*>(arg)->serverGone_ = true; }

    SoundWatch& watch_;
    std::unique_ptr<jack_client_t, ClientCloser> client_;
    jack_port_t* port_;
    // Read by the process thread, written by the main thread.
    std::atomic<std::int64_t> offsetNs_{0};
    std::int64_t firstOffsetNs_ = 0;
    std::int64_t offsetBracketNs_ = 0;
    std::int64_t lastOffsetNs_ = 0;
    std::set<std::string> connected_;
    std::int64_t lastScanNs_ = 0;
    std::atomic<bool> serverGone_{false};
};

}  // namespace

std::unique_ptr<AudioTap> OpenJackTap(SoundWatch& watch, std::string& error) {
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
    jack_status_t status{};
    jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
    if (client == nullptr) {
        error = "no JACK server answered (status " + std::to_string(status) + ")";
        return nullptr;
    }
    jack_port_t* port =
        jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (port == nullptr) {
        jack_client_close(client);
        error = "JACK refused the input port";
        return nullptr;
    }
    auto tap = std::make_unique<JackTap>(watch, client, port);
    if (!tap->Activate()) {
        error = "JACK would not activate the listening client";
        return nullptr;
    }
    return tap;
}

}  // namespace vornic::bench
