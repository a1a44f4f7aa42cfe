// Reads fontconfig's configuration on a second thread while Qt connects to the display.
#pragma once

#include <thread>

namespace vornic::ui {

// Fontconfig parses its configuration (some seventy XML files on a desktop system) the first
// time any text is measured, which Qt does while it shows the window: a quarter of the work
// before the first frame, 4-5 ms here. Parsed beside Qt's own start, it is ready when Qt
// asks. Fontconfig is thread-safe: should Qt ask first, both parse and one result is kept.
// Made before QApplication, waited for before the window is shown.
class FontWarmUp {
  public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    void Wait();

  private:
    std::thread thread_;
};

}  // namespace vornic::ui
