// The song's timing through the real event loop: the real MainWindow (offscreen) with its own
// precise Qt timers and the steady clock, playing a song of STEPS note steps from a scratch
// program directory into a platform that stamps every message on CLOCK_MONOTONIC.
// Step k (from 1) falls due at start + k x 150 ms, start being taken just before the click on
// the song button; its error is the stamp of its first message minus that.
//
// Usage: song_timing DATA_DIR STEPS
// Prints "step K ERROR_US" for every step and "drift_us D" (the least-squares slope of the
// error over the steps, times the song's length). Exits 1 when the song did not play as
// written (a box, a wrong number of messages, no end within its length + 10 s).
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench_platform.h"
#include "tools/monotonic_clock.h"
#include "ui/main_window.h"
#include "window_services.h"

namespace vornic::bench {
namespace {

constexpr std::int64_t kStepNs = 150'000'000;
// Every note step stops the key struck last and sounds two keys: off, on, off, on.
constexpr std::size_t kMessagesPerStep = 4;
// The end of the song mutes every key.
constexpr std::size_t kMessagesAtEnd = 65;
constexpr int kHighestValue = 20;

// A program directory of its own: the shipped scale table and instrument names, and a song
// of note steps only (values 0..20 in turn), removed again when the harness ends.
class ScratchProgramDirectory {
  public:
    ScratchProgramDirectory(const std::filesystem::path& dataDir, int steps) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vornic-song.XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        path_ = pattern;
        std::error_code error;
        for (const char* name : {"tdhao.txt", "genmidi.txt"}) {
            std::filesystem::copy_file(dataDir / name, path_ / name, error);
            if (error) {
                std::fprintf(stderr, "song_timing: cannot copy %s: %s\n", name,
                             error.message().c_str());
                return;
            }
        }
        std::ofstream song(path_ / "haap.txt", std::ios::binary);
        for (int k = 0; k < steps; ++k) {
            song << (k % (kHighestValue + 1)) << "\r\n";
        }
        song << "End\r\n";
        ready_ = static_cast<bool>(song);
    }
    ~ScratchProgramDirectory() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScratchProgramDirectory(const ScratchProgramDirectory&) = delete;
    ScratchProgramDirectory& operator=(const ScratchProgramDirectory&) = delete;

    bool Ready() const { return ready_; }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    bool ready_ = false;
};

// Least squares of error over step number, as the change over the whole song.
double DriftUs(const std::vector<double>& errorsUs) {
    const double n = static_cast<double>(errorsUs.size());
    double sumK = 0;
    double sumE = 0;
    double sumKK = 0;
    double sumKE = 0;
    for (std::size_t i = 0; i < errorsUs.size(); ++i) {
        const double k = static_cast<double>(i + 1);
        sumK += k;
        sumE += errorsUs[i];
        sumKK += k * k;
        sumKE += k * errorsUs[i];
    }
    const double denominator = n * sumKK - sumK * sumK;
    if (denominator == 0) {
        return 0;
    }
    return (n * sumKE - sumK * sumE) / denominator * (n - 1);
}

int Run(const char* dataDir, int steps) {
    ScratchProgramDirectory scratch(dataDir, steps);
    if (!scratch.Ready()) {
        std::fprintf(stderr, "song_timing: could not make the song's program directory\n");
        return 1;
    }
    BenchPlatform platform(Stamping::kMonotonic,
                           static_cast<std::size_t>(steps) * kMessagesPerStep + 1024);
    PrintedMessageBox box;
    FixedProgramDirectory directory(scratch.Path());
    // The clock and the tick sources are left to the window: the steady clock, Qt's timers.
    ui::MainWindow window({.platform = platform,
                           .messageBox = &box,
                           .programDirectory = &directory,
                           .onUnloaded = {}});
    if (!ShowReady(window) || box.shown > 0) {
        std::fprintf(stderr, "song_timing: the window did not come up cleanly\n");
        return 1;
    }
    auto* button = static_cast<QPushButton*>(window.Control("Command2"));

    std::int64_t startNs = 0;
    std::size_t firstStepMessage = 0;
    bool finished = false;
    QTimer::singleShot(300, [&] {
        startNs = MonotonicNs();
        button->click();
        firstStepMessage = platform.Count();
    });
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (startNs != 0 && button->isEnabled()) {
            finished = true;
            QCoreApplication::quit();
        }
    });
    watcher.start(20);
    QTimer::singleShot(300 + steps * 150 + 10'000, [] { QCoreApplication::quit(); });
    QApplication::exec();

    const std::size_t expected =
        static_cast<std::size_t>(steps) * kMessagesPerStep + kMessagesAtEnd;
    const std::size_t got = platform.Count() - firstStepMessage;
    if (!finished || box.shown > 0 || !platform.KeptAll() || got != expected) {
        std::fprintf(stderr,
                     "song_timing: the song did not play as written (ended: %s, boxes: %d, "
                     "messages after the click: %zu, expected %zu)\n",
                     finished ? "yes" : "no", box.shown, got, expected);
        return 1;
    }
    std::vector<double> errorsUs;
    const auto sent = platform.Sent();
    for (int k = 1; k <= steps; ++k) {
        const SentMessage& first = sent[firstStepMessage + (k - 1) * kMessagesPerStep];
        const double errorUs = static_cast<double>(first.ns - (startNs + k * kStepNs)) / 1000.0;
        errorsUs.push_back(errorUs);
        std::printf("step %d %.1f\n", k, errorUs);
    }
    std::printf("drift_us %.1f\n", DriftUs(errorsUs));
    return 0;
}

}  // namespace
}  // namespace vornic::bench

int main(int argc, char* argv[]) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: song_timing DATA_DIR STEPS\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vornic::bench::Run(argv[1], std::atoi(argv[2]));
}
