// Ticks from a kernel timer that the Qt event loop watches as a file descriptor. A QTimer
// counts whole milliseconds, and the loop sleeps in whole milliseconds while it waits for
// one, which left song steps up to 2.5 ms off their time; a timer descriptor's readiness
// wakes the loop at the kernel's precision, with nothing rounded.
#pragma once

#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>

#include "toolkit/tick_source.h"

namespace vornic::ui {

class QtTickSource final : public toolkit::TickSource {
  public:
    QtTickSource();
    ~QtTickSource() override;

    void SetTickHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void StartOnce(std::chrono::nanoseconds delay) override;
    void StartRepeating(std::chrono::milliseconds interval) override;
    void Stop() override;

  private:
    // Arms the descriptor: the first tick after first, then one every interval (0: none).
    void Arm(std::chrono::nanoseconds first, std::chrono::nanoseconds interval);
    void OnReadable();
    void Tick();

    int fd_ = -1;  // the timer descriptor; -1 when the system gave none, and fallback_ ticks
    std::unique_ptr<QSocketNotifier> notifier_;
    // Only for a system that refuses a timer descriptor: a precise QTimer, armed for the
    // millisecond at or after each due time.
    QTimer fallback_;
    std::function<void()> handler_;
};

}  // namespace vornic::ui
