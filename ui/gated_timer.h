// The window's two timers, each a tick source behind the event gate. The song's one-shot
// timer: a tick that falls due while a message box is open is taken once, after the box has
// closed, unless the timer was stopped or started again meanwhile. The left-button poll: a
// repeating tick that falls due while a box is open is dropped, since the next one follows.
// Either detaches from its tick source when it goes, so a source that outlives the window
// (a test's) never calls into a window that is gone.
#pragma once

#include <chrono>
#include <functional>

#include "toolkit/tick_source.h"
#include "toolkit/timer.h"
#include "ui/event_gate.h"

namespace vornic::ui {

class GatedTimer final : public toolkit::Timer {
  public:
    GatedTimer(EventGate& gate, toolkit::TickSource& ticks);
    ~GatedTimer() override;

    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

    void StartOnce(toolkit::Clock::duration delay) override;
    void Stop() override;
    // True from StartOnce until the tick has run or Stop, also while a tick waits on a box.
    bool IsRunning() const override { return armed_; }

  private:
    void Tick();

    EventGate& gate_;
    toolkit::TickSource& ticks_;
    std::function<void()> handler_;
    bool armed_ = false;
    // Counts starts and stops: a tick that waited on a box belongs to the start it was
    // armed by, and a later Stop or StartOnce makes it stale.
    unsigned generation_ = 0;
};

class GatedPoll {
  public:
    GatedPoll(EventGate& gate, toolkit::TickSource& ticks);
    ~GatedPoll();
    GatedPoll(const GatedPoll&) = delete;
    GatedPoll& operator=(const GatedPoll&) = delete;

    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    void Start(std::chrono::milliseconds interval) { ticks_.StartRepeating(interval); }
    void Stop() { ticks_.Stop(); }

  private:
    toolkit::TickSource& ticks_;
    std::function<void()> handler_;
};

}  // namespace vornic::ui
