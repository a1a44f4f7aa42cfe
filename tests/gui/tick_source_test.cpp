// The window's tick source on a real Qt event loop: a one-shot start ticks once and never
// before its time, a repeating one ticks until stopped, and a stop or a new start cancels a
// tick that had fallen due but that the loop had not yet handled.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

#include "ui/qt_tick_source.h"

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

namespace {

// Runs the loop until a QTimer started now, later than any tick the test expects, has fired:
// what has not ticked by then is not coming.
bool RunPast(std::chrono::milliseconds span) {
    bool passed = false;
    QTimer::singleShot(span, Qt::PreciseTimer, [&passed] { passed = true; });
    return QTest::qWaitFor([&passed] { return passed; }, 10'000);
}

}  // namespace

class TickSourceTest : public QObject {
    Q_OBJECT
  private slots:
    void oneShotTicksOnceAndNeverEarly();
    void stopOrRestartCancelsADueTick_data();
    void stopOrRestartCancelsADueTick();
    void repeatingTicksUntilStopped();
};

void TickSourceTest::oneShotTicksOnceAndNeverEarly() {
    vornic::ui::QtTickSource ticks;
    int count = 0;
    Steady::time_point tickedAt;
    ticks.SetTickHandler([&] {
        ++count;
        tickedAt = Steady::now();
    });
    // Not a whole number of milliseconds: a timer that rounds to the nearest one is early.
    const auto delay = 20ms + 600us;
    const auto start = Steady::now();
    ticks.StartOnce(delay);
    QTRY_COMPARE_WITH_TIMEOUT(count, 1, 10'000);
    QVERIFY2(tickedAt - start >= delay,
             qPrintable(QString("ticked after %1 us").arg((tickedAt - start) / 1us)));
    QVERIFY(RunPast(50ms));
    QCOMPARE(count, 1);
}

void TickSourceTest::stopOrRestartCancelsADueTick_data() {
    QTest::addColumn<bool>("restart");
    QTest::newRow("stopped") << false;
    QTest::newRow("started again for later") << true;
}

void TickSourceTest::stopOrRestartCancelsADueTick() {
    QFETCH(bool, restart);
    vornic::ui::QtTickSource ticks;
    int count = 0;
    ticks.SetTickHandler([&count] { ++count; });
    ticks.StartOnce(0ns);
    // The tick falls due while the loop is not running, so it waits to be handled.
    std::this_thread::sleep_for(5ms);
    if (restart) {
        ticks.StartOnce(1min);
    } else {
        ticks.Stop();
    }
    QVERIFY(RunPast(50ms));
    QCOMPARE(count, 0);
}

void TickSourceTest::repeatingTicksUntilStopped() {
    vornic::ui::QtTickSource ticks;
    int count = 0;
    ticks.SetTickHandler([&count] { ++count; });
    ticks.StartRepeating(2ms);
    QTRY_VERIFY_WITH_TIMEOUT(count >= 3, 10'000);
    ticks.Stop();
    const int stoppedAt = count;
    QVERIFY(RunPast(50ms));
    QCOMPARE(count, stoppedAt);
}

QTEST_MAIN(TickSourceTest)
#include "tick_source_test.moc"
