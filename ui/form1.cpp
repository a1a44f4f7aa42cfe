#include "ui/form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

#include "ui/form_layout.h"
#include "ui/keys_widget.h"
#include "ui/mute_strip.h"

namespace vornic::ui {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Title bar with minimize and close boxes, no maximize box.
constexpr Qt::WindowFlags kFormFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowCloseButtonHint;

ClientArea* MakeClientArea(QMainWindow& window) {
    InstallFontSubstitutes();
    auto* area = new ClientArea(&window);
    window.setCentralWidget(area);
    return area;
}

}  // namespace

Form1::Form1(const Form1Options& options)
    : QMainWindow(nullptr, kFormFlags),
      clientArea_(MakeClientArea(*this)),
      controls_(BuildControls(*clientArea_)),
      comDevies_(controls_.Get<QComboBox>("ComDevies"), gate_),
      comSounds_(controls_.Get<QComboBox>("ComSounds"), gate_),
      combo2_(controls_.Get<QComboBox>("Combo2"), gate_),
      combo1_(controls_.Get<QComboBox>("Combo1"), gate_),
      hScroll1_(controls_.Get<QScrollBar>("HScroll1"), gate_),
      hScroll2_(controls_.Get<QScrollBar>("HScroll2"), gate_),
      label2_(controls_.Get<QLabel>("Label2")),
      command2_(controls_.Get<QWidget>("Command2")),
      timer2_(gate_),
      ownMessageBox_(gate_, this),
      onUnloaded_(options.onUnloaded) {
    setObjectName(Text(kFormName));
    setWindowTitle(Text(kFormCaption));
    BuildMenu();
    // The client area has a fixed size, and so has the window around it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    const FormControls formControls{comDevies_, comSounds_, combo2_,   combo1_, hScroll1_,
                                    hScroll2_,  label2_,    command2_, timer2_};
    const FormServices services{
        options.platform,
        options.messageBox != nullptr ? *options.messageBox : ownMessageBox_,
        leftButton_,
        options.programDirectory != nullptr ? *options.programDirectory : ownDirectory_,
        clock_,
    };
    logic_ = std::make_unique<FormLogic>(formControls, services);
    Wire();

    timer1_.setTimerType(Qt::PreciseTimer);
    timer1_.start(kTimer1IntervalMs);
    logic_->FormLoad();
    // The keys hold the focus when the window opens.
    controls_.keys->setFocus(Qt::OtherFocusReason);
}

Form1::~Form1() = default;

QWidget* Form1::Control(std::string_view name) const {
    const auto found = controls_.byName.find(name);
    return found == controls_.byName.end() ? nullptr : found->second;
}

void Form1::BuildMenu() {
    // No '&' in either caption: neither has an access key, and the item has no shortcut.
    QMenu* file = menuBar()->addMenu(Text(kFileMenuCaption));
    file->setObjectName(Text(kFileMenuName));
    QAction* close = file->addAction(Text(kCloseItemCaption));
    close->setObjectName(Text(kCloseItemName));
    connect(close, &QAction::triggered, this, [this] { this->close(); });
}

void Form1::Wire() {
    FormLogic& logic = *logic_;
    comDevies_.SetHandler([&logic] { logic.ComDeviesClick(); });
    comSounds_.SetHandler([&logic] { logic.ComSoundsClick(); });
    hScroll1_.SetHandler([&logic] { logic.HScroll1Change(); });
    hScroll2_.SetHandler([&logic] { logic.HScroll2Change(); });
    timer2_.SetHandler([&logic] { logic.Timer2Timer(); });
    // A poll that falls due while a box is open is simply skipped.
    connect(&timer1_, &QTimer::timeout, this,
            [this, &logic] { gate_.RunOrDrop([&logic] { logic.Timer1Timer(); }); });
    controls_.keys->SetKeyHandler([this, &logic](int key) {
        gate_.RunOrDrop([&logic, key] { logic.Picture1DragOver(key); });
    });
    controls_.muteStrip->SetMoveHandler(
        [this, &logic] { gate_.RunOrDrop([&logic] { logic.Label1MouseMove(); }); });
    connect(&controls_.Get<QPushButton>("Command2"), &QPushButton::clicked, this,
            [this, &logic] { gate_.RunOrDrop([&logic] { logic.Command2Click(); }); });
    connect(&controls_.Get<QPushButton>("Command1"), &QPushButton::clicked, this,
            [this] { close(); });
    keyPreview_ = std::make_unique<KeyPreview>(*this, [this, &logic](std::int16_t character) {
        gate_.RunOrDrop([&logic, character] { logic.FormKeyPress(character); });
    });
}

void Form1::closeEvent(QCloseEvent* event) {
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

void Form1::Unload() {
    if (unloading_) {
        return;
    }
    unloading_ = true;
    gate_.ShutDown();
    timer1_.stop();
    // Closing the built-in synthesizer may wait on the audio server for a second or more:
    // take the window off the screen first, so the user never sees it hang.
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    logic_->FormUnload();
    if (onUnloaded_) {
        onUnloaded_();
    }
}

}  // namespace vornic::ui
