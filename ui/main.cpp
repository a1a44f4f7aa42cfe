// vornic: a one-window electronic keyboard. Builds the system's MIDI platform, the window,
// and runs until the window unloads.
#include <QApplication>
#include <QIcon>

#include <memory>

#include "midiout/system_platform.h"
#include "ui/command_line.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
    // The message boxes take this as their title; no display name is set, since Qt would
    // append it to the window's caption.
    QCoreApplication::setApplicationName("Vornic");
    QCoreApplication::setApplicationVersion(VORNIC_VERSION);
    vornic::ui::AnswerInformationOptions(argc, argv);

    // Every pointer movement reaches the keys as it happened, not merged with the next.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication app(argc, argv);
    QApplication::setDesktopFileName("vornic");
    QApplication::setWindowIcon(QIcon(":/vornic/vornic.png"));
    const vornic::ui::CommandLine commandLine = vornic::ui::ReadCommandLine();

    // Outlives the window: the window closes the device, then the platform goes.
    std::unique_ptr<vornic::midiout::Platform> platform = vornic::midiout::MakeSystemPlatform();
    int exitCode = 0;
    {
        vornic::ui::MainWindow window({.platform = *platform,
                                       .startDevice = commandLine.device,
                                       .onUnloaded = [] { QCoreApplication::quit(); }});
        window.show();
        exitCode = QApplication::exec();
    }
    return exitCode;
}
