// The window's services that the harnesses hand in: the data files from a directory of their
// choosing, and message boxes printed to stderr instead of waiting for a click.
#pragma once

#include <QCoreApplication>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "toolkit/message_box.h"
#include "toolkit/program_directory.h"
#include "ui/main_window.h"

namespace vornic::bench {

class FixedProgramDirectory final : public toolkit::ProgramDirectory {
  public:
    explicit FixedProgramDirectory(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path Path() const override { return path_; }

  private:
    std::filesystem::path path_;
};

// A box would mean the measured path is not the normal one; the harness reports it.
class PrintedMessageBox final : public toolkit::MessageBox {
  public:
    void Show(std::string_view text) override {
        std::fprintf(stderr, "message box: %.*s\n", static_cast<int>(text.size()), text.data());
        ++shown;
    }
    int shown = 0;
};

// Shows the window and lets the loop run until the platform has exposed it and the window
// has finished its start-up, which it does after its first frame (5 s at most). Until then
// the window drops every gesture.
inline bool ShowReady(ui::MainWindow& window) {
    window.show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed() ||
           !window.Gate().IsOpen()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace vornic::bench
