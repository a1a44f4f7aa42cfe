#include "ui/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "performance/pointer_player.h"
#include "ui/form_layout.h"
#include "ui/keys_widget.h"
#include "ui/mute_strip.h"
#include "ui/qt_string.h"
#include "ui/title_bar.h"

namespace vornic::ui {
namespace {

// Title bar with minimize and close boxes, no maximize box.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

bool HasOwnTitleBar(const MainWindowOptions& options) {
    return options.ownTitleBar.value_or(QGuiApplication::platformName().startsWith("wayland"));
}

// No frame from Qt or the compositor where the window's own title bar stands for it. The
// button hints go with it: Qt takes a minimise button hint for a frame and drops
// FramelessWindowHint again.
Qt::WindowFlags WindowFlags(const MainWindowOptions& options) {
    return HasOwnTitleBar(options) ? Qt::Window | Qt::FramelessWindowHint : kWindowFlags;
}

ClientArea* MakeClientArea(QMainWindow& window) {
    InstallFontSubstitutes();
    auto* area = new ClientArea(&window);
    window.setCentralWidget(area);
    return area;
}

}  // namespace

MainWindow::MainWindow(const MainWindowOptions& options)
    : QMainWindow(nullptr, WindowFlags(options)),
      clientArea_(MakeClientArea(*this)),
      controls_(BuildControls(*clientArea_)),
      deviceList_(controls_.Get<QComboBox>(ControlRole::DeviceList), gate_),
      instrumentList_(controls_.Get<QComboBox>(ControlRole::InstrumentList), gate_),
      layoutList_(controls_.Get<QComboBox>(ControlRole::LayoutList), gate_),
      rangeList_(controls_.Get<QComboBox>(ControlRole::RangeList), gate_),
      transpositionBar_(controls_.Get<QScrollBar>(ControlRole::TranspositionBar), gate_),
      velocityBar_(controls_.Get<QScrollBar>(ControlRole::VelocityBar), gate_),
      noteNameLabel_(controls_.Get<QLabel>(ControlRole::NoteNameLabel)),
      songButton_(controls_.Get<QWidget>(ControlRole::SongButton)),
      pollTimer_(gate_, options.pollTicks != nullptr ? *options.pollTicks : ownPollTicks_),
      songTimer_(gate_, options.songTicks != nullptr ? *options.songTicks : ownSongTicks_),
      ownMessageBox_(gate_, this),
      onUnloaded_(options.onUnloaded) {
    setObjectName(ToQString(kWindowName));
    setWindowTitle(ToQString(kWindowCaption));
    BuildMenu(HasOwnTitleBar(options));
    // The client area has a fixed size, and so has the window around it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    const WindowControls windowControls{
        deviceList_,  instrumentList_, layoutList_, rangeList_, transpositionBar_,
        velocityBar_, noteNameLabel_,  songButton_, songTimer_,
    };
    const WindowServices services{
        options.platform,
        options.messageBox != nullptr ? *options.messageBox : ownMessageBox_,
        leftButton_,
        options.programDirectory != nullptr ? *options.programDirectory : ownDirectory_,
        options.clock != nullptr ? *options.clock : ownClock_,
    };
    logic_ = std::make_unique<WindowLogic>(windowControls, services);
    Wire();

    pollTimer_.Start(performance::kPollInterval);
    logic_->OnLoad(options.startDevice);
    // The keys hold the focus when the window opens.
    controls_.Get<KeysWidget>(ControlRole::Keys).setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::Control(std::string_view name) const {
    const auto found = controls_.byName.find(name);
    return found == controls_.byName.end() ? nullptr : found->second;
}

void MainWindow::BuildMenu(bool ownTitleBar) {
    auto* bar = new QMenuBar;
    // No '&' in either caption: neither has an access key, and the item has no shortcut.
    QMenu* file = bar->addMenu(ToQString(kFileMenuCaption));
    file->setObjectName(ToQString(kFileMenuName));
    QAction* close = file->addAction(ToQString(kCloseItemCaption));
    close->setObjectName(ToQString(kCloseItemName));
    connect(close, &QAction::triggered, this, [this] { this->close(); });
    if (!ownTitleBar) {
        setMenuBar(bar);
        return;
    }
    // The title bar above the menu bar, where a frame's would be.
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TitleBar(*this));
    column->addWidget(bar);
    setMenuWidget(top);
}

void MainWindow::Wire() {
    WindowLogic& logic = *logic_;
    deviceList_.SetHandler([&logic] { logic.OnDeviceChosen(); });
    instrumentList_.SetHandler([&logic] { logic.OnInstrumentChosen(); });
    transpositionBar_.SetHandler([&logic] { logic.OnTranspositionChanged(); });
    velocityBar_.SetHandler([&logic] { logic.OnVelocityChanged(); });
    songTimer_.SetHandler([&logic] { logic.OnSongTick(); });
    pollTimer_.SetHandler([&logic] { logic.OnPollTick(); });
    controls_.Get<KeysWidget>(ControlRole::Keys).SetKeyHandler([this, &logic](int key) {
        gate_.RunOrDrop([&logic, key] { logic.OnKeyReached(key); });
    });
    auto& strip = controls_.Get<MuteStrip>(ControlRole::MuteStrip);
    const auto muteAll = [this, &logic] { gate_.RunOrDrop([&logic] { logic.OnMuteStripMove(); }); };
    strip.SetMoveHandler(muteAll);
    stripWatch_ = std::make_unique<StripWatch>(*this, *clientArea_, strip, muteAll);
    connect(&controls_.Get<QPushButton>(ControlRole::SongButton), &QPushButton::clicked, this,
            [this, &logic] { gate_.RunOrDrop([&logic] { logic.OnSongButton(); }); });
    connect(&controls_.Get<QPushButton>(ControlRole::PowerButton), &QPushButton::clicked, this,
            [this] { close(); });
    keyPreview_ = std::make_unique<KeyPreview>(*this, [this, &logic](std::int16_t character) {
        gate_.RunOrDrop([&logic, character] { logic.OnCharacterTyped(character); });
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every close path (menu item, Power, the close box) arrives here; it never refuses.
    // A close asked for while a box is open waits for the box, like any other handler.
    if (!unloading_ && gate_.IsOpen()) {
        event->accept();
        Unload();
        return;
    }
    if (!unloading_) {
        gate_.RunOrDefer(this, [this] { close(); });
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::Unload() {
    if (unloading_) {
        return;
    }
    unloading_ = true;
    gate_.ShutDown();
    pollTimer_.Stop();
    // Closing the built-in synthesizer may wait on the audio server for a second or more:
    // take the window off the screen first, so the user never sees it hang.
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    logic_->OnUnload();
    if (onUnloaded_) {
        onUnloaded_();
    }
}

}  // namespace vornic::ui
