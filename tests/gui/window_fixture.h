// A MainWindow on a recording platform with two ports, a recording message box, the shipped
// data files, a fake clock and fake tick sources for the poll and the song, shown and
// exposed; the places of keys in the window's coordinates; and a way to let queued calls run.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

#include <memory>

#include "midiout/recording_platform.h"
#include "support/fake_toolkit.h"
#include "ui/keys_widget.h"
#include "ui/main_window.h"

namespace vornic::testing {

struct ShownWindow {
    midiout::RecordingPlatform platform;
    RecordingMessageBox box;
    FakeProgramDirectory directory;
    FakeClock clock;
    FakeTickSource pollTicks;
    FakeTickSource songTicks;
    int unloaded = 0;
    std::unique_ptr<ui::MainWindow> window;

    // Without recorded boxes the window uses its own modal Qt box. The data files come
    // from dataDir, the shipped ones by default. With ownTitleBar the window draws its title
    // bar, as on Wayland.
    explicit ShownWindow(bool recordBoxes = true,
                         const std::filesystem::path& dataDir = VORNIC_DATA_DIR,
                         bool ownTitleBar = false)
        : directory(dataDir) {
        platform.devices = {"Port A", "Port B"};
        window = std::make_unique<ui::MainWindow>(ui::MainWindowOptions{
            .platform = platform,
            .messageBox = recordBoxes ? &box : nullptr,
            .programDirectory = &directory,
            .clock = &clock,
            .pollTicks = &pollTicks,
            .songTicks = &songTicks,
            .onUnloaded = [this] { ++unloaded; },
            .ownTitleBar = ownTitleBar,
        });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qFatal("the window was never exposed");
        }
    }

    // The song's next step falls due now; false, with no step taken, when none was armed.
    bool StepSong() {
        clock.Advance(songTicks.Delay());
        return songTicks.Tick();
    }

    QWindow* Handle() const { return window->windowHandle(); }
    QWidget* Keys() const { return window->Control("Picture1"); }
    // A point of a key that no other key covers, in the window's coordinates.
    QPoint KeyPoint(int key) const {
        const QRect r = ui::KeysWidget::KeyPixelRect(key);
        const QPoint inKey = r.height() > 50 ? QPoint(r.center().x(), r.bottom() - 5) : r.center();
        return Keys()->mapTo(window.get(), inKey);
    }
    // A control's point, in the window's coordinates.
    QPoint At(const char* control, QPoint local) const {
        return window->Control(control)->mapTo(window.get(), local);
    }
};

// True once every call queued before it has run: posted events are delivered in order.
inline bool RunQueuedCalls() {
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; });
}

}  // namespace vornic::testing
