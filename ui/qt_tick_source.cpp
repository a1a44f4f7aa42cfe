#include "ui/qt_tick_source.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace vornic::ui {
namespace {

timespec ToTimespec(std::chrono::nanoseconds span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((span - seconds).count())};
}

}  // namespace

QtTickSource::QtTickSource() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { OnReadable(); });
    }
    fallback_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fallback_, &QTimer::timeout, &fallback_, [this] { Tick(); });
}

QtTickSource::~QtTickSource() {
    notifier_.reset();  // before the descriptor it watches
    if (fd_ >= 0) {
        close(fd_);
    }
}

void QtTickSource::StartOnce(std::chrono::nanoseconds delay) {
    // A zero time would disarm the timer: "now" is the shortest time there is.
    Arm(std::max(delay, std::chrono::nanoseconds(1)), std::chrono::nanoseconds(0));
}

void QtTickSource::StartRepeating(std::chrono::milliseconds interval) {
    const std::chrono::nanoseconds every =
        std::max<std::chrono::nanoseconds>(interval, std::chrono::nanoseconds(1));
    Arm(every, every);
}

void QtTickSource::Stop() {
    Arm(std::chrono::nanoseconds(0), std::chrono::nanoseconds(0));
}

void QtTickSource::Arm(std::chrono::nanoseconds first, std::chrono::nanoseconds interval) {
    if (fd_ < 0) {
        if (first.count() == 0) {
            fallback_.stop();
            return;
        }
        fallback_.setSingleShot(interval.count() == 0);
        fallback_.start(
            std::chrono::ceil<std::chrono::milliseconds>(interval.count() == 0 ? first : interval));
        return;
    }
    // Setting the timer also clears any expiry not yet read, so a tick the loop has not
    // handled yet cannot come after a Stop or a new start.
    const itimerspec setting{ToTimespec(interval), ToTimespec(first)};
    timerfd_settime(fd_, 0, &setting, nullptr);
}

void QtTickSource::OnReadable() {
    std::uint64_t expiries = 0;
    // Nothing to read: the timer was set again after the loop saw it ready.
    if (read(fd_, &expiries, sizeof expiries) != static_cast<ssize_t>(sizeof expiries)) {
        return;
    }
    Tick();
}

void QtTickSource::Tick() {
    if (handler_) {
        handler_();
    }
}

}  // namespace vornic::ui
