#include "midiout/backends/latency_reports.h"

#include <chrono>
#include <cstdio>

namespace vornic::midiout {

std::string DescribeLatencyChange(const LatencyLadder::Change& change, int sampleRate) {
    char line[160];
    const double ms = 1000.0 * static_cast<double>(change.frames) / sampleRate;
    const bool up = change.reason == LatencyLadder::Reason::kUnderrun;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(change.calm).count();
    if (up) {
        std::snprintf(line, sizeof line,
                      "the synthesizer's buffer is now %zu frames (%.1f ms), up from %zu: the "
                      "sound server found it empty",
                      change.frames, ms, change.fromFrames);
    } else {
        std::snprintf(line, sizeof line,
                      "the synthesizer's buffer is now %zu frames (%.1f ms), down from %zu: it "
                      "did not run empty in %lld s of playing",
                      change.frames, ms, change.fromFrames, static_cast<long long>(seconds));
    }
    return line;
}

LatencyReports::LatencyReports(int sampleRate) : sampleRate_(sampleRate) {}

void LatencyReports::Note(const LatencyLadder::Change& change) {
    const std::size_t at = noted_.load(std::memory_order_relaxed);
    changes_[at % kRing] = change;
    noted_.store(at + 1, std::memory_order_release);
}

void LatencyReports::Say() {
    const std::size_t noted = noted_.load(std::memory_order_acquire);
    if (noted == said_) {
        return;
    }
    if (noted - said_ > kRing) {
        said_ = noted - kRing;
    }
    for (; said_ < noted; ++said_) {
        const std::string line = DescribeLatencyChange(changes_[said_ % kRing], sampleRate_);
        std::fprintf(stderr, "vornic: %s\n", line.c_str());
    }
}

}  // namespace vornic::midiout
