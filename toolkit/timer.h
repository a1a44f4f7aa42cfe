// A one-shot precise timer on the window's thread, and the monotonic clock it is armed against.
// Repeating ticks are made by re-arming from the tick handler, which lets a caller keep
// an absolute schedule instead of drifting by each tick's lateness.
#pragma once

#include <chrono>

namespace vornic::toolkit {

using Clock = std::chrono::steady_clock;

class MonotonicClock {
  public:
    virtual ~MonotonicClock() = default;
    MonotonicClock() = default;
    MonotonicClock(const MonotonicClock&) = delete;
    MonotonicClock& operator=(const MonotonicClock&) = delete;

    virtual Clock::time_point Now() const = 0;
};

class Timer {
  public:
    virtual ~Timer() = default;
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Arms the timer to tick once after delay (0 or negative: as soon as the loop is free),
    // to the clock's own precision.
    virtual void StartOnce(Clock::duration delay) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

}  // namespace vornic::toolkit
