// Ticks from a precise QTimer: the coarse default may move a tick by 5% of its interval.
#pragma once

#include <QTimer>

#include <functional>

#include "toolkit/tick_source.h"

namespace vornic::ui {

class QtTickSource final : public toolkit::TickSource {
  public:
    QtTickSource();

    void SetTickHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void StartOnce(std::chrono::milliseconds delay) override;
    void StartRepeating(std::chrono::milliseconds interval) override;
    void Stop() override { timer_.stop(); }

  private:
    QTimer timer_;
    std::function<void()> handler_;
};

}  // namespace vornic::ui
