// The main window: the client area built from the layout table, the menu, the Qt-backed
// toolkit services, the two timers, and the routing of every event to FormLogic.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <string_view>

#include "midiout/platform.h"
#include "toolkit/message_box.h"
#include "toolkit/program_directory.h"
#include "ui/event_gate.h"
#include "ui/form_builder.h"
#include "ui/form_logic.h"
#include "ui/key_preview.h"
#include "ui/qt_message_box.h"
#include "ui/qt_timer.h"
#include "ui/qt_toolkit.h"

namespace vornic::ui {

struct Form1Options {
    midiout::Platform& platform;
    // Null: the Qt message box. Tests hand in one that records instead of waiting.
    toolkit::MessageBox* messageBox = nullptr;
    // Null: the executable's directory.
    const toolkit::ProgramDirectory* programDirectory = nullptr;
    // Runs once the window has unloaded: the program ends there.
    std::function<void()> onUnloaded;
};

class Form1 final : public QMainWindow {
  public:
    // Creating the window runs start-up; it is then ready to be shown.
    explicit Form1(const Form1Options& options);
    ~Form1() override;

    const FormLogic& Logic() const { return *logic_; }
    EventGate& Gate() { return gate_; }
    // A control by its name ("ComDevies", "Picture1", ...), or null.
    QWidget* Control(std::string_view name) const;
    QWidget* ClientAreaWidget() const { return clientArea_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenu();
    void Wire();
    void Unload();

    EventGate gate_;
    ClientArea* clientArea_;
    BuiltControls controls_;
    QtPickList comDevies_;
    QtPickList comSounds_;
    QtPickList combo2_;
    QtPickList combo1_;
    QtScrollBar hScroll1_;
    QtScrollBar hScroll2_;
    QtCaption label2_;
    QtEnabledSwitch command2_;
    QtTimer timer2_;
    QTimer timer1_;
    QtLeftButton leftButton_;
    QtProgramDirectory ownDirectory_;
    SteadyClock clock_;
    QtMessageBox ownMessageBox_;
    std::unique_ptr<FormLogic> logic_;
    std::unique_ptr<KeyPreview> keyPreview_;
    std::function<void()> onUnloaded_;
    bool unloading_ = false;
};

}  // namespace vornic::ui
