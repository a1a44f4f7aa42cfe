// A one-shot precise QTimer for the song's steps. A tick that falls due while a message box
// is open is taken once, after the box has closed.
#pragma once

#include <QTimer>

#include <functional>

#include "toolkit/timer.h"
#include "ui/event_gate.h"

namespace vornic::ui {

class QtTimer final : public toolkit::Timer {
  public:
    explicit QtTimer(EventGate& gate);

    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

    void StartOnce(std::chrono::milliseconds delay) override;
    void Stop() override;
    // True from StartOnce until the tick has run or Stop, also while a tick waits on a box.
    bool IsRunning() const override { return armed_; }

  private:
    void Tick();

    EventGate& gate_;
    QTimer timer_;
    std::function<void()> handler_;
    bool armed_ = false;
    // Counts starts and stops: a tick that waited on a box belongs to the start it was
    // armed by, and a later Stop or StartOnce makes it stale.
    unsigned generation_ = 0;
};

}  // namespace vornic::ui
