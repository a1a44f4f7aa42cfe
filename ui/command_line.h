// The program's options: --help and --version answer and end the program before any window
// or sound device is touched; --device names the output to open at start-up.
#pragma once

#include <string>

namespace vornic::ui {

struct CommandLine {
    std::string device;  // a device list entry's text; empty: the first entry
};

// Call before the QApplication exists. Prints and exits for --help and --version, so they
// work without a display.
void AnswerInformationOptions(int argc, char* argv[]);

// Call once the QApplication exists (it has taken its own options, like -platform, out of
// the arguments). Whatever else is there is named in one line on standard error and left.
CommandLine ReadCommandLine();

}  // namespace vornic::ui
