// What waits for an open message box, and what does not: a close of the window asked for
// while the box is open waits; a song tick that fell due under the box but was stopped
// before it closed is never taken, on Qt's own timer; a left-button poll is dropped; of two
// calls put off under one key, the later is the one taken.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ui/event_gate.h"
#include "ui/gated_timer.h"
#include "ui/qt_tick_source.h"
#include "window_fixture.h"

using vornic::testing::RunQueuedCalls;
using vornic::testing::ShownWindow;

namespace {

QStringList ToQt(const std::vector<std::string>& lines) {
    QStringList list;
    for (const auto& line : lines) {
        list << QString::fromStdString(line);
    }
    return list;
}

void RequestClose(ShownWindow& shown, const QString& path) {
    if (path == "close()") {
        shown.window->close();
    } else if (path == "menu item") {
        shown.window->findChild<QAction*>("mnu_Close")->trigger();
    } else if (path == "Power") {
        qobject_cast<QPushButton*>(shown.window->Control("Command1"))->click();
    } else if (path == "close box") {
        QCloseEvent close;
        QApplication::sendEvent(shown.Handle(), &close);
    } else {
        qFatal("unknown close path %s", qPrintable(path));
    }
}

}  // namespace

class BoxTest : public QObject {
    Q_OBJECT

  private slots:
    void closeWhileABoxIsOpen_data();
    void closeWhileABoxIsOpen();
    void stoppedTickWaitingForABox_data();
    void stoppedTickWaitingForABox();
    void pollUnderABoxIsDropped();
    void laterDeferralReplacesAnEarlierOne();
};

void BoxTest::closeWhileABoxIsOpen_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("close()") << QStringList{"close()"};
    QTest::newRow("every path, one after another")
        << QStringList{"menu item", "Power", "close box", "close()"};
}

void BoxTest::closeWhileABoxIsOpen() {
    QFETCH(QStringList, paths);
    ShownWindow shown(false);  // the window's own modal Qt box
    shown.platform.ClearRecord();

    struct Seen {
        int unloaded = -1;
        int closeCalls = -1;
        bool windowVisible = false;
        bool boxVisible = false;
    } whileOpen;
    int boxes = 0;
    QPointer<QMessageBox> current;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == current) {
            return;
        }
        current = box;
        if (++boxes > 1) {
            box->accept();  // a box too many fails below; it must not hold the test up
            return;
        }
        shown.platform.sendResult = 0;
        for (const QString& path : paths) {
            QMetaObject::invokeMethod(
                shown.window.get(), [&shown, path] { RequestClose(shown, path); },
                Qt::QueuedConnection);
        }
        // Queued behind the closes, so it looks once they have all been handled.
        QMetaObject::invokeMethod(
            box,
            [&, box] {
                whileOpen = {shown.unloaded, shown.platform.closeCalls, shown.window->isVisible(),
                             box->isVisible()};
                box->accept();
            },
            Qt::QueuedConnection);
    });
    closer.start();

    // A typed note that the device refuses raises the box inside the key's handler.
    shown.platform.sendResult = vornic::midiout::RecordingPlatform::kInvalidHandle;
    QTest::keyClick(shown.Handle(), Qt::Key_5);
    QVERIFY(whileOpen.boxVisible);
    QCOMPARE(whileOpen.unloaded, 0);
    QCOMPARE(whileOpen.closeCalls, 0);
    QVERIFY(whileOpen.windowVisible);
    QCOMPARE(boxes, 1);

    QTRY_COMPARE(shown.unloaded, 1);
    QVERIFY(!shown.window->isVisible());
    QVERIFY(RunQueuedCalls());
    QCOMPARE(shown.unloaded, 1);
    QCOMPARE(shown.platform.closeCalls, 1);
    QCOMPARE(boxes, 1);
    // The refused note-off raised the box; the key's handler went on after it with its
    // note-on (entry 7 of the table, 24, at the transposition of 36); the device closed
    // only after that handler had ended.
    QCOMPARE(ToQt(shown.platform.events), ToQt({"80 24 00", "90 3C 3F", "close"}));
}

void BoxTest::stoppedTickWaitingForABox_data() {
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("restart");
    QTest::newRow("stopped") << true << false;
    // Armed again for much later: the waiting tick belongs to the earlier start.
    QTest::newRow("stopped and restarted") << true << true;
    QTest::newRow("left running") << false << false;
}

void BoxTest::stoppedTickWaitingForABox() {
    QFETCH(bool, stop);
    QFETCH(bool, restart);
    vornic::ui::EventGate gate;
    vornic::ui::QtTickSource qtTimer;
    vornic::ui::GatedTimer timer(gate, qtTimer);
    int ticks = 0;
    timer.SetHandler([&ticks] { ++ticks; });
    {
        vornic::ui::ModalScope box(gate);
        timer.StartOnce(std::chrono::milliseconds(0));
        // Timers fire in the order they fall due: once this later one has fired, the
        // tick has come and is waiting for the box.
        bool later = false;
        QTimer::singleShot(10, Qt::PreciseTimer, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(ticks, 0);
        QVERIFY(timer.IsRunning());
        if (stop) {
            timer.Stop();
        }
        if (restart) {
            timer.StartOnce(std::chrono::minutes(1));
        }
    }
    QVERIFY(RunQueuedCalls());
    QCOMPARE(ticks, stop ? 0 : 1);
    QCOMPARE(timer.IsRunning(), restart);
}

void BoxTest::pollUnderABoxIsDropped() {
    ShownWindow shown(false);  // the window's own modal Qt box
    const auto& state = shown.window->Logic().State();
    // A typed note leaves re-striking off until a poll sees the button up.
    QTest::keyClick(shown.Handle(), Qt::Key_5);
    QVERIFY(!state.retrigger);

    struct Seen {
        bool boxVisible = false;
        bool ticked = false;
        bool retrigger = true;
    } inTheBox;
    int boxes = 0;
    QPointer<QMessageBox> current;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == current) {
            return;
        }
        current = box;
        ++boxes;
        inTheBox = {box->isVisible(), shown.pollTicks.Tick(), state.retrigger};
        shown.platform.sendResult = 0;
        box->accept();
    });
    watcher.start();

    // The next typed note, refused by the device, raises the box inside the key's handler.
    shown.platform.sendResult = vornic::midiout::RecordingPlatform::kInvalidHandle;
    QTest::keyClick(shown.Handle(), Qt::Key_6);
    QCOMPARE(boxes, 1);
    QVERIFY(inTheBox.boxVisible);
    QVERIFY(inTheBox.ticked);
    QVERIFY(!inTheBox.retrigger);
    // Dropped, not put off: once the box and the key's handler are over, it still has not run.
    QVERIFY(RunQueuedCalls());
    QVERIFY(!state.retrigger);
    // The next poll runs as usual.
    QVERIFY(shown.pollTicks.Tick());
    QVERIFY(state.retrigger);
}

// Under a box, a second deferral under one key replaces the first, and another key's waits
// beside it. A song timer restarted under the box relies on it: kept, its stale first tick
// would be the one taken, and run nothing, and the song would wait for a tick that never comes.
void BoxTest::laterDeferralReplacesAnEarlierOne() {
    vornic::ui::EventGate gate;
    vornic::testing::FakeTickSource songTicks;
    vornic::ui::GatedTimer timer(gate, songTicks);
    int ticks = 0;
    timer.SetHandler([&ticks] { ++ticks; });
    std::vector<std::string> ran;
    const int one = 1, other = 2;
    {
        vornic::ui::ModalScope box(gate);
        gate.RunOrDefer(&one, [&ran] { ran.push_back("one, earlier"); });
        gate.RunOrDefer(&other, [&ran] { ran.push_back("other"); });
        gate.RunOrDefer(&one, [&ran] { ran.push_back("one, later"); });

        timer.StartOnce(std::chrono::milliseconds(150));
        QVERIFY(songTicks.Tick());
        timer.StartOnce(std::chrono::milliseconds(150));
        QVERIFY(songTicks.Tick());
        QVERIFY(ran.empty());
        QCOMPARE(ticks, 0);
    }
    QVERIFY(RunQueuedCalls());
    std::sort(ran.begin(), ran.end());
    QCOMPARE(ToQt(ran), ToQt({"one, later", "other"}));
    QCOMPARE(ticks, 1);
    QVERIFY(!timer.IsRunning());
}

QTEST_MAIN(BoxTest)
#include "box_test.moc"
