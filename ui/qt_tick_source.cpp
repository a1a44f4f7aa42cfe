#include "ui/qt_tick_source.h"

#include <algorithm>

namespace vornic::ui {

QtTickSource::QtTickSource() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (handler_) {
            handler_();
        }
    });
}

void QtTickSource::StartOnce(std::chrono::milliseconds delay) {
    timer_.setSingleShot(true);
    timer_.start(std::max(delay, std::chrono::milliseconds(0)));
}

void QtTickSource::StartRepeating(std::chrono::milliseconds interval) {
    timer_.setSingleShot(false);
    timer_.start(interval);
}

}  // namespace vornic::ui
