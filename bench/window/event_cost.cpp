// The instructions a gesture costs from the window-system event to the platform's send, for
// callgrind: the real MainWindow, offscreen, over BenchPlatform. Each measured event is
// delivered the way a platform plugin delivers it (qt_handleMouseEvent, synchronously), with
// callgrind's instrumentation on for exactly that delivery; releases, painting and timers in
// between run uninstrumented.
//
// Usage: valgrind --tool=callgrind --instr-atstart=no event_cost strike|burst COUNT DATA_DIR
//   strike: a press on a key that is not the one struck last (a note-off and a note-on)
//   burst:  a pointer move over the mute strip with no button held (65 note-offs)
// callgrind's total divided by COUNT is the cost of one event. Prints what each event sent;
// exits 1 when an event did not send what it should, so a count is never of the wrong path.
#include <QtTest/qtestmouse.h>
#include <valgrind/callgrind.h>
#include <QApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "bench_platform.h"
#include "ui/keys_widget.h"
#include "ui/main_window.h"
#include "window_services.h"

namespace vornic::bench {
namespace {

// Uninstrumented events first, so that first-use costs (lazy set-up in Qt or the program)
// stay out of the count.
constexpr int kWarmUp = 5;
constexpr std::size_t kStrikeMessages = 2;
constexpr std::size_t kBurstMessages = 65;
// Two keys far from the window's edges; strikes alternate between them.
constexpr int kStrikeKeys[] = {26, 31};

struct Gesture {
    std::size_t messages;
    std::function<void(int)> before;   // what leads to it, unmeasured
    std::function<void(int)> deliver;  // the measured event, by ordinal
    std::function<void(int)> after;    // what follows it, unmeasured
};

void Mouse(QWindow* window, QPoint at, Qt::MouseButtons state, Qt::MouseButton button,
           QEvent::Type type) {
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), state, button, type, Qt::NoModifier,
                        0);
}

int Run(std::string_view kind, int count, const char* dataDir) {
    BenchPlatform platform(Stamping::kNone, 1 << 16);
    PrintedMessageBox box;
    FixedProgramDirectory directory(dataDir);
    // The clock and the tick sources are left to the window: the steady clock, Qt's timers.
    ui::MainWindow window({.platform = platform,
                           .messageBox = &box,
                           .programDirectory = &directory,
                           .onUnloaded = {}});
    if (!ShowReady(window) || box.shown > 0) {
        std::fprintf(stderr, "event_cost: the window did not come up cleanly\n");
        return 1;
    }
    QWindow* handle = window.windowHandle();
    QWidget* keys = window.Control("Picture1");
    QWidget* strip = window.Control("Label1");
    const auto keyPoint = [&](int key) {
        const QRect r = ui::KeysWidget::KeyPixelRect(key);
        const QPoint inKey = r.height() > 50 ? QPoint(r.center().x(), r.bottom() - 5) : r.center();
        return keys->mapTo(&window, inKey);
    };

    // Places are worked out before the count starts, so only the delivery is counted.
    const QPoint strikeAt[] = {keyPoint(kStrikeKeys[0]), keyPoint(kStrikeKeys[1])};
    Gesture gesture;
    if (kind == "strike") {
        gesture = {kStrikeMessages,
                   // The pointer comes to the key before it presses there, as the window
                   // system reports it. A press at a new place would make Qt send a move of
                   // its own first, and count a move's dispatch into the strike.
                   [&](int i) {
                       Mouse(handle, strikeAt[i % 2], Qt::NoButton, Qt::NoButton,
                             QEvent::MouseMove);
                   },
                   [&](int i) {
                       Mouse(handle, strikeAt[i % 2], Qt::LeftButton, Qt::LeftButton,
                             QEvent::MouseButtonPress);
                   },
                   [&](int i) {
                       Mouse(handle, strikeAt[i % 2], Qt::NoButton, Qt::LeftButton,
                             QEvent::MouseButtonRelease);
                   }};
    } else if (kind == "burst") {
        const QPoint centre = strip->mapTo(&window, strip->rect().center());
        const QPoint moveTo[] = {centre - QPoint(20, 0), centre + QPoint(20, 0)};
        gesture = {kBurstMessages, [](int) {},
                   [&, moveTo](int i) {
                       Mouse(handle, moveTo[i % 2], Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
                   },
                   [](int) {}};
    } else {
        return 2;
    }

    for (int i = 0; i < kWarmUp + count; ++i) {
        const bool measured = i >= kWarmUp;
        gesture.before(i);
        const std::size_t before = platform.Count();
        if (measured) {
            CALLGRIND_START_INSTRUMENTATION;
        }
        gesture.deliver(i);
        if (measured) {
            CALLGRIND_STOP_INSTRUMENTATION;
        }
        const std::size_t sent = platform.Count() - before;
        if (sent != gesture.messages) {
            std::fprintf(stderr, "event_cost: %.*s %d sent %zu messages, not %zu\n",
                         static_cast<int>(kind.size()), kind.data(), i, sent, gesture.messages);
            return 1;
        }
        gesture.after(i);
        QCoreApplication::processEvents();
    }
    std::printf("events %d\nmessages_per_event %zu\n", count, gesture.messages);
    return 0;
}

}  // namespace
}  // namespace vornic::bench

int main(int argc, char* argv[]) {
    if (argc != 4 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: event_cost strike|burst COUNT DATA_DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication app(argc, argv);
    return vornic::bench::Run(argv[1], std::atoi(argv[2]), argv[3]);
}
