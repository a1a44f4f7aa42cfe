// vornic: a one-window electronic keyboard. Builds the system's MIDI platform, the window,
// and runs until the window unloads.
#include <QApplication>
#include <QFile>
#include <QIcon>

#include <filesystem>
#include <future>
#include <string>
#include <system_error>

#include "midiout/deferred_platform.h"
#include "midiout/device_module.h"
#include "ui/command_line.h"
#include "ui/font_warm_up.h"
#include "ui/main_window.h"
#include "ui/qt_string.h"

namespace {

// The module lies beside the executable, found through the kernel's link to it, as Qt finds
// the program's directory, so that it can be loaded before Qt has started.
std::string DeviceModulePath() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string{}
                 : (executable.parent_path() / vornic::midiout::kDeviceModuleFile).string();
}

}  // namespace

int main(int argc, char* argv[]) {
    // The message boxes take this as their title; no display name is set, since Qt would
    // append it to the window's caption.
    QCoreApplication::setApplicationName("Vornic");
    QCoreApplication::setApplicationVersion(VORNIC_VERSION);
    vornic::ui::AnswerInformationOptions(argc, argv);

    // The sound module and the libraries under it load while Qt starts: start-up lists the
    // devices and opens one before the window first shows, and would otherwise wait for them.
    std::string modulePath = DeviceModulePath();
    std::future<vornic::midiout::PlatformLoad> loading;
    if (!modulePath.empty()) {
        loading = std::async(std::launch::async, [modulePath] {
            return vornic::midiout::LoadDeviceModule(modulePath);
        });
    }
    vornic::ui::FontWarmUp fontWarmUp;
    // Every pointer movement reaches the keys as it happened, not merged with the next.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication app(argc, argv);
    QApplication::setDesktopFileName("vornic");
    QApplication::setWindowIcon(QIcon(":/vornic/vornic.png"));
    const vornic::ui::CommandLine commandLine = vornic::ui::ReadCommandLine();

    // Outlives the window: the window closes the device, then the platform goes. Start-up's
    // first question to it waits for the module's loading, where that has not ended yet.
    if (modulePath.empty()) {
        modulePath = QFile::encodeName(QCoreApplication::applicationDirPath() + '/' +
                                       vornic::ui::ToQString(vornic::midiout::kDeviceModuleFile))
                         .toStdString();
    }
    vornic::midiout::DeferredPlatform platform([&loading, modulePath] {
        return loading.valid() ? loading.get() : vornic::midiout::LoadDeviceModule(modulePath);
    });
    int exitCode = 0;
    {
        vornic::ui::MainWindow window({.platform = platform,
                                       .startDevice = commandLine.device,
                                       .onUnloaded = [] { QCoreApplication::quit(); }});
        // Qt measures the window's texts as it shows it.
        fontWarmUp.Wait();
        window.show();
        exitCode = QApplication::exec();
    }
    return exitCode;
}
