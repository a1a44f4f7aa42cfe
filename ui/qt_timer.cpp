#include "ui/qt_timer.h"

#include <algorithm>

namespace vornic::ui {

QtTimer::QtTimer(EventGate& gate) : gate_(gate) {
    timer_.setSingleShot(true);
    // The coarse default may move a tick by 5% of its interval.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        gate_.RunOrDefer(this, [this, armedBy = generation_] {
            if (armedBy == generation_) {
                Tick();
            }
        });
    });
}

void QtTimer::StartOnce(std::chrono::milliseconds delay) {
    armed_ = true;
    ++generation_;
    timer_.start(std::max(delay, std::chrono::milliseconds(0)));
}

void QtTimer::Stop() {
    armed_ = false;
    ++generation_;
    timer_.stop();
}

void QtTimer::Tick() {
    // Stopped while the tick waited on a box: it is not taken.
    if (!armed_) {
        return;
    }
    armed_ = false;
    if (handler_) {
        handler_();
    }
}

}  // namespace vornic::ui
