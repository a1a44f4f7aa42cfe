#include "sound_watch.h"

#include <algorithm>
#include <cmath>

namespace vornic::bench {

SoundWatch::SoundWatch(float threshold, std::int64_t minHoleNs)
    : threshold_(threshold),
      minHoleNs_(minHoleNs),
      holes_(std::make_unique<std::array<Hole, kHoleRoom>>()) {}

void SoundWatch::OnBlock(std::span<const float> samples, std::int64_t firstNs, double nsPerSample) {
    const auto at = [firstNs, nsPerSample](std::size_t i) {
        return firstNs + static_cast<std::int64_t>(std::llround(nsPerSample * i));
    };
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0.0f) {
            if (runStartNs_ < 0) {
                runStartNs_ = at(i);
            }
            continue;
        }
        if (runStartNs_ >= 0) {
            CloseZeroRun(at(i));
        }
        if (std::fabs(samples[i]) > threshold_) {
            if (!first) {
                first = i;
            }
            last = i;
        }
    }
    openRunStartNs_.store(runStartNs_);
    if (last) {
        lastSoundNs_.store(at(*last));
    }
    if (first && armed_.exchange(false)) {
        onsetNs_.store(at(*first));
    }
    lastBlockEndNs_.store(at(samples.size()));
}

// Every zero run long enough is logged; only the main thread knows which lay inside sound.
void SoundWatch::CloseZeroRun(std::int64_t endNs) {
    if (endNs - runStartNs_ >= minHoleNs_) {
        const std::size_t count = holeCount_.load(std::memory_order_relaxed);
        if (count < kHoleRoom) {
            (*holes_)[count] = Hole{runStartNs_, endNs};
            holeCount_.store(count + 1, std::memory_order_release);
        } else {
            lost_.fetch_add(1);
        }
    }
    runStartNs_ = -1;
}

void SoundWatch::Arm() {
    onsetNs_.store(0);
    armed_.store(true);
}

std::optional<std::int64_t> SoundWatch::Onset() const {
    const std::int64_t onset = onsetNs_.load();
    return onset == 0 ? std::nullopt : std::optional<std::int64_t>(onset);
}

bool SoundWatch::QuietFor(std::int64_t quietNs) const {
    return lastBlockEndNs_.load() - lastSoundNs_.load() >= quietNs;
}

HoleTally SoundWatch::HolesWithin(std::int64_t fromNs, std::int64_t toNs) const {
    HoleTally tally;
    const auto add = [&](std::int64_t start, std::int64_t end) {
        const std::int64_t inside = std::min(end, toNs) - std::max(start, fromNs);
        if (inside >= minHoleNs_) {
            ++tally.count;
            tally.silenceNs += inside;
            tally.holes.push_back(Hole{std::max(start, fromNs), std::min(end, toNs)});
        }
    };
    // Read before the log: a run that closes meanwhile is then found logged, not counted twice.
    const std::int64_t open = openRunStartNs_.load();
    const std::int64_t openUntil = lastBlockEndNs_.load();
    bool openLogged = false;
    // The log is in time order: runs ending before the stretch are skipped from the back.
    const std::size_t count = holeCount_.load(std::memory_order_acquire);
    for (std::size_t i = count; i > 0; --i) {
        const Hole& hole = (*holes_)[i - 1];
        if (hole.endNs <= fromNs) {
            break;
        }
        openLogged = openLogged || hole.startNs == open;
        add(hole.startNs, hole.endNs);
    }
    if (open >= 0 && !openLogged) {
        add(open, openUntil);
    }
    std::sort(tally.holes.begin(), tally.holes.end(),
              [](const Hole& a, const Hole& b) { return a.startNs < b.startNs; });
    return tally;
}

}  // namespace vornic::bench
