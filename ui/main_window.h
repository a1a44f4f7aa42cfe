// The main window: the client area built from the layout table, the menu, the Qt-backed
// toolkit services, the two timers, and the routing of every event to WindowLogic.
#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "midiout/platform.h"
#include "toolkit/message_box.h"
#include "toolkit/program_directory.h"
#include "toolkit/tick_source.h"
#include "toolkit/timer.h"
#include "ui/event_gate.h"
#include "ui/form_builder.h"
#include "ui/gated_timer.h"
#include "ui/key_preview.h"
#include "ui/qt_message_box.h"
#include "ui/qt_tick_source.h"
#include "ui/qt_toolkit.h"
#include "ui/strip_watch.h"
#include "ui/window_logic.h"

namespace vornic::ui {

// Each service left null is the real one; tests hand in their own to record boxes instead of
// waiting on them, and to step time instead of waiting for it.
struct MainWindowOptions {
    midiout::Platform& platform;
    // Null: the modal Qt message box.
    toolkit::MessageBox* messageBox = nullptr;
    // Null: the executable's directory.
    const toolkit::ProgramDirectory* programDirectory = nullptr;
    // Null: the steady clock. The song's schedule is kept against it.
    const toolkit::MonotonicClock* clock = nullptr;
    // Null: precise Qt timers. The ticks of the left-button poll and of the song's steps;
    // the window's event gate stands between them and the handlers either way.
    toolkit::TickSource* pollTicks = nullptr;
    toolkit::TickSource* songTicks = nullptr;
    // The device list entry to open at start-up, by its text; empty: the first entry.
    std::string startDevice{};
    // Runs once the window has unloaded: the program ends there.
    std::function<void()> onUnloaded;
    // Whether the window draws its own title bar instead of taking the frame that the
    // windowing system or Qt gives it. Unset: on Wayland only (see title_bar.h).
    std::optional<bool> ownTitleBar{};
};

class MainWindow final : public QMainWindow {
  public:
    // Creating the window runs start-up; it is then ready to be shown.
    explicit MainWindow(const MainWindowOptions& options);
    ~MainWindow() override;

    const WindowLogic& Logic() const { return *logic_; }
    EventGate& Gate() { return gate_; }
    // A control by its object name in the layout table, or null.
    QWidget* Control(std::string_view name) const;
    QWidget* ClientAreaWidget() const { return clientArea_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenu(bool ownTitleBar);
    void Wire();
    void Unload();

    EventGate gate_;
    ClientArea* clientArea_;
    BuiltControls controls_;
    QtPickList deviceList_;
    QtPickList instrumentList_;
    QtPickList layoutList_;
    QtPickList rangeList_;
    QtScrollBar transpositionBar_;
    QtScrollBar velocityBar_;
    QtCaption noteNameLabel_;
    QtEnabledSwitch songButton_;
    QtTickSource ownPollTicks_;
    QtTickSource ownSongTicks_;
    GatedPoll pollTimer_;
    GatedTimer songTimer_;
    QtLeftButton leftButton_;
    QtProgramDirectory ownDirectory_;
    SteadyClock ownClock_;
    QtMessageBox ownMessageBox_;
    std::unique_ptr<WindowLogic> logic_;
    std::unique_ptr<KeyPreview> keyPreview_;
    std::unique_ptr<StripWatch> stripWatch_;
    std::function<void()> onUnloaded_;
    bool unloading_ = false;
};

}  // namespace vornic::ui
