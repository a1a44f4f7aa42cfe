// Exec to playable: what a player feels of start-up. Starts a program as first_frame does
// and, the moment its window maps, puts the pointer over one of its keys and presses there
// through XTEST every 5 ms (4 ms down, 1 ms up) until the first sample above the threshold
// reaches the listener (JACK, or a PulseAudio monitor) that was listening before the exec.
// Presses that the program cannot take yet wait in its X queue, as a player's would.
//
// The key is given against the mapped window's size, so one figure serves windows of any
// placement: --key FX:DX,FY:DY presses at (width * FX + DX, height * FY + DY) from the
// window's top-left corner; "0:272,1:-75" is 272 pixels from the left, 75 up from the bottom.
//
// Usage: exec_to_playable --audio jack|pulse:SOURCE --key FX:DX,FY:DY [--timeout S]
//                         [--threshold T] -- PROGRAM [ARGS...]
// Prints "map_ms N.NNN" and "playable_ms N.NNN" and exits 0; exits 1 when the display, the
// listener, the window or the sound does not come within the time limit (30 s by default),
// 2 on bad arguments.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "audio_tap.h"
#include "map_watch.h"
#include "monotonic_clock.h"
#include "sound_watch.h"
#include "xtest_pointer.h"

namespace vornic::bench {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kPressDownNs = 4 * kMs;
constexpr std::int64_t kPressUpNs = 1 * kMs;

// One coordinate of the key: a fraction of the window's extent plus pixels.
struct Place {
    double fraction = 0;
    int pixels = 0;

    int Within(unsigned extent) const {
        return static_cast<int>(fraction * static_cast<double>(extent)) + pixels;
    }
};

struct Options {
    std::string audio;
    Place keyX;
    Place keyY;
    int timeoutSeconds = 30;
    float threshold = 2e-4f;
    char** program = nullptr;
};

std::optional<Place> ParsePlace(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string fraction(text.substr(0, colon));
    const std::string pixels(text.substr(colon + 1));
    char* end = nullptr;
    Place place;
    place.fraction = std::strtod(fraction.c_str(), &end);
    if (fraction.empty() || *end != '\0') {
        return std::nullopt;
    }
    place.pixels = static_cast<int>(std::strtol(pixels.c_str(), &end, 10));
    if (pixels.empty() || *end != '\0') {
        return std::nullopt;
    }
    return place;
}

std::optional<Options> ParseOptions(int argc, char* argv[]) {
    Options options;
    bool haveKey = false;
    int i = 1;
    for (; i + 1 < argc && std::string_view(argv[i]) != "--"; i += 2) {
        const std::string_view name = argv[i];
        const std::string_view value = argv[i + 1];
        if (name == "--audio") {
            options.audio = value;
        } else if (name == "--key") {
            const auto comma = value.find(',');
            if (comma == std::string_view::npos) {
                return std::nullopt;
            }
            const auto x = ParsePlace(value.substr(0, comma));
            const auto y = ParsePlace(value.substr(comma + 1));
            if (!x || !y) {
                return std::nullopt;
            }
            options.keyX = *x;
            options.keyY = *y;
            haveKey = true;
        } else if (name == "--timeout") {
            options.timeoutSeconds = std::atoi(std::string(value).c_str());
        } else if (name == "--threshold") {
            options.threshold = std::strtof(std::string(value).c_str(), nullptr);
        } else {
            return std::nullopt;
        }
    }
    if (i + 1 >= argc || std::string_view(argv[i]) != "--" || !haveKey ||
        options.timeoutSeconds <= 0 ||
        (options.audio != "jack" && options.audio.rfind("pulse:", 0) != 0)) {
        return std::nullopt;
    }
    options.program = argv + i + 1;
    return options;
}

void SleepUntil(std::int64_t ns) {
    const std::int64_t left = ns - MonotonicNs();
    if (left > 0) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    }
}

// The window's top-left corner on the screen and its size.
struct Frame {
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;

    bool operator==(const Frame&) const = default;
};

std::optional<Frame> FrameOf(Display* display, Window window) {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) {
        return std::nullopt;
    }
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    return Frame{x, y, width, height};
}

int Run(const Options& options) {
    std::string error;
    auto pointer = OpenXTestPointer(error);
    const DisplayHandle display = pointer ? OpenMapWatch(error) : nullptr;
    if (!display) {
        std::fprintf(stderr, "exec_to_playable: %s\n", error.c_str());
        return 1;
    }
    SoundWatch watch(options.threshold);
    auto tap = options.audio == "jack" ? OpenJackTap(watch, error)
                                       : OpenPulseTap(watch, options.audio.substr(6), error);
    if (!tap) {
        std::fprintf(stderr, "exec_to_playable: %s\n", error.c_str());
        return 1;
    }
    watch.Arm();

    std::int64_t started = 0;
    const auto child = StartProgram(options.program, started, error);
    if (!child) {
        std::fprintf(stderr, "exec_to_playable: %s\n", error.c_str());
        return 1;
    }
    const std::int64_t deadline =
        started + static_cast<std::int64_t>(options.timeoutSeconds) * 1000 * kMs;
    const auto mapped = AwaitMap(display.get(), *child, deadline);
    if (!mapped) {
        std::fprintf(stderr, "exec_to_playable: %s mapped no window within %d s\n",
                     options.program[0], options.timeoutSeconds);
        return 1;
    }
    // A window may still be sized or placed after its first map (one that restores its last
    // geometry does), or come after another: the key is found again before every press.
    Window window = mapped->window;
    std::optional<Frame> placed;
    int presses = 0;
    std::int64_t next = MonotonicNs();
    while (!watch.Onset()) {
        if (MonotonicNs() > deadline || child->Exited() || !tap->Maintain()) {
            std::fprintf(stderr, "exec_to_playable: %d presses over %s and no sound within %d s\n",
                         presses, options.program[0], options.timeoutSeconds);
            return 1;
        }
        // A program may map its main window after another one (VMPK does): the latest wins.
        if (const auto later = TakeMaps(display.get(), *child)) {
            window = later->window;
        }
        const auto frame = FrameOf(display.get(), window);
        if (!frame) {
            std::fprintf(stderr, "exec_to_playable: the mapped window went away\n");
            return 1;
        }
        if (!placed || *placed != *frame) {
            placed = frame;
            const int x = frame->x + options.keyX.Within(frame->width);
            const int y = frame->y + options.keyY.Within(frame->height);
            std::fprintf(stderr, "exec_to_playable: pressing at %d,%d in a %ux%u window at %d,%d\n",
                         x, y, frame->width, frame->height, frame->x, frame->y);
            pointer->MoveTo(x, y);
        }
        pointer->Press();
        ++presses;
        SleepUntil(next += kPressDownNs);
        pointer->Release();
        SleepUntil(next += kPressUpNs);
    }
    const std::int64_t sounded = *watch.Onset();
    child->Stop();
    std::fprintf(stderr, "exec_to_playable: %s; %d presses\n", tap->Describe().c_str(), presses);
    std::printf("map_ms %.3f\n",
                static_cast<double>(mapped->mappedNs - started) / static_cast<double>(kMs));
    std::printf("playable_ms %.3f\n",
                static_cast<double>(sounded - started) / static_cast<double>(kMs));
    return 0;
}

}  // namespace
}  // namespace vornic::bench

int main(int argc, char* argv[]) {
    const auto options = vornic::bench::ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: exec_to_playable --audio jack|pulse:SOURCE --key FX:DX,FY:DY "
                     "[--timeout S] [--threshold T] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    return vornic::bench::Run(*options);
}
