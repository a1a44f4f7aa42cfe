// The one clock every bench tool stamps its events on, so that stamps taken in different
// processes (the pointer's press, the audio that follows) can be subtracted.
#pragma once

#include <time.h>

#include <cstdint>

namespace vornic::bench {

inline std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace vornic::bench
