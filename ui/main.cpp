// vornic: a one-window electronic keyboard. Builds the system's MIDI platform, the window,
// and runs until the window unloads.
#include <QApplication>
#include <QFile>
#include <QIcon>

#include <string>

#include "midiout/deferred_platform.h"
#include "midiout/device_module.h"
#include "ui/command_line.h"
#include "ui/font_warm_up.h"
#include "ui/main_window.h"
#include "ui/qt_string.h"

int main(int argc, char* argv[]) {
    // The message boxes take this as their title; no display name is set, since Qt would
    // append it to the window's caption.
    QCoreApplication::setApplicationName("Vornic");
    QCoreApplication::setApplicationVersion(VORNIC_VERSION);
    vornic::ui::AnswerInformationOptions(argc, argv);

    vornic::ui::FontWarmUp fontWarmUp;
    // Every pointer movement reaches the keys as it happened, not merged with the next.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication app(argc, argv);
    QApplication::setDesktopFileName("vornic");
    QApplication::setWindowIcon(QIcon(":/vornic/vornic.png"));
    const vornic::ui::CommandLine commandLine = vornic::ui::ReadCommandLine();

    // Outlives the window: the window closes the device, then the platform goes. The sound
    // module is loaded when the window first lists the devices, once its first frame is out.
    const std::string modulePath =
        QFile::encodeName(QCoreApplication::applicationDirPath() + '/' +
                          vornic::ui::ToQString(vornic::midiout::kDeviceModuleFile))
            .toStdString();
    vornic::midiout::DeferredPlatform platform(
        [modulePath] { return vornic::midiout::LoadDeviceModule(modulePath); });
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
