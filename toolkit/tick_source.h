// A bare timer on the window's thread: it ticks when it falls due and follows no other rule.
// The window puts its event gate between the ticks and the handlers, so a tick that falls due
// under a message box is treated the same whether Qt's timer gave it or a test's.
#pragma once

#include <chrono>
#include <functional>

namespace vornic::toolkit {

class TickSource {
  public:
    virtual ~TickSource() = default;
    TickSource() = default;
    TickSource(const TickSource&) = delete;
    TickSource& operator=(const TickSource&) = delete;

    // Runs for every tick; an empty handler lets the ticks go nowhere.
    virtual void SetTickHandler(std::function<void()> handler) = 0;
    // One tick after delay (0 or negative: as soon as the loop is free), to the nanosecond.
    virtual void StartOnce(std::chrono::nanoseconds delay) = 0;
    // A tick every interval until Stop.
    virtual void StartRepeating(std::chrono::milliseconds interval) = 0;
    // No tick comes after Stop until the next start.
    virtual void Stop() = 0;
};

}  // namespace vornic::toolkit
