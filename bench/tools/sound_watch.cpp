#include "sound_watch.h"

#include <cmath>

namespace vornic::bench {

void SoundWatch::OnBlock(std::span<const float> samples, std::int64_t firstNs, double nsPerSample) {
    const auto at = [firstNs, nsPerSample](std::size_t i) {
        return firstNs + static_cast<std::int64_t>(std::llround(nsPerSample * i));
    };
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > threshold_) {
            if (!first) {
                first = i;
            }
            last = i;
        }
    }
    if (last) {
        lastSoundNs_.store(at(*last));
    }
    if (first && armed_.exchange(false)) {
        onsetNs_.store(at(*first));
    }
    lastBlockEndNs_.store(at(samples.size()));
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

}  // namespace vornic::bench
