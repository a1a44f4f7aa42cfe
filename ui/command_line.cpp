#include "ui/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace vornic::ui {
namespace {

const QString kDeviceOption = QStringLiteral("device");

void DescribeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "A one-window electronic keyboard: drag across the keys, type on the top row of the "
        "computer keyboard, or let it play its song. Every note goes to a MIDI output: the "
        "built-in General MIDI synthesizer or an ALSA or JACK MIDI port."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        kDeviceOption,
        QStringLiteral("Open the output device NAME at start-up, as the device list names it "
                       "(for example \"Built-in GM synthesizer\"). An unknown name is reported "
                       "and the list's first device is used."),
        QStringLiteral("NAME")));
}

}  // namespace

void AnswerInformationOptions(int argc, char* argv[]) {
    // A core application needs no display; it only lends the parser the program's name.
    QCoreApplication early(argc, argv);
    QCommandLineParser parser;
    DescribeOptions(parser);
    // Options only the window's application knows (-platform, -display, ...) are not errors
    // yet: they are checked once that application has taken its own out.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(0);
    }
    if (parser.isSet(QStringLiteral("help-all"))) {
        parser.process(early);  // only the parser itself can list Qt's own options
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    }
}

CommandLine ReadCommandLine() {
    QCommandLineParser parser;
    DescribeOptions(parser);
    // A launcher or a desktop may pass arguments of its own (a file, a flag of another
    // program): what the program does not know is named, and the program starts as without it.
    const bool understood = parser.parse(QCoreApplication::arguments());
    QStringList ignored;
    for (const QString& name : parser.unknownOptionNames()) {
        ignored << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    ignored << parser.positionalArguments();
    if (!ignored.isEmpty()) {
        std::fprintf(stderr, "vornic: ignoring what it does not know: %s\n",
                     qUtf8Printable(ignored.join(QStringLiteral(" "))));
    } else if (!understood) {
        std::fprintf(stderr, "vornic: ignoring the arguments: %s\n",
                     qUtf8Printable(parser.errorText()));
    }
    return CommandLine{parser.value(kDeviceOption).toStdString()};
}

}  // namespace vornic::ui
