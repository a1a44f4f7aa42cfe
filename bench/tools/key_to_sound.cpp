// Key to first sound: presses the left button on a key of a real program's window through
// XTEST, stamping CLOCK_MONOTONIC just before the press leaves, and listens for the first
// sample above the threshold at JACK or at a PulseAudio monitor, stamped on the same clock.
// Between presses the button is released, the pointer rests where the program falls silent
// (a mute strip; no rest for a program that stops the note on release), and the output must
// stay quiet for a while before the pointer goes back to the key and presses again.
//
// With --hold-ms the button is held that long from the press, and the note's held part (from
// its first sound to the release) is searched for holes: runs of exact zeros of 1 ms or more,
// which a synthesizer does not make inside a held note but a stream the server found empty
// does. With --log, the lines of the program's log that contain --log-match and were written
// by the end of each note (and after the one before) are counted with it, so that holes can
// be told apart by whether the program had changed its buffer by then.
//
// Usage: key_to_sound --audio jack|pulse:SOURCE --key X,Y [--rest X,Y] [--presses N]
//                     [--quiet-ms MS] [--threshold T]
//                     [--hold-ms MS [--log FILE --log-match TEXT]]
// Prints "latency_us N" per press heard and "miss" per press not heard within 2 s, and with
// --hold-ms after each press "note HOLES SILENCE_US LOG_MATCHES" and a line "hole AT_US
// LENGTH_US" per hole (AT_US from the note's first sound); what the listener did goes to
// stderr. Exits 1 when the display, the server or the program's audio cannot be reached
// within their time limits, 2 on bad arguments.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "audio_tap.h"
#include "monotonic_clock.h"
#include "sound_watch.h"
#include "xtest_pointer.h"

namespace vornic::bench {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kOnsetTimeoutNs = 2000 * kMs;
constexpr std::int64_t kQuietTimeoutNs = 15000 * kMs;
constexpr std::int64_t kStartTimeoutNs = 15000 * kMs;
constexpr std::int64_t kNudgeNs = 2000 * kMs;

struct Point {
    int x = 0;
    int y = 0;
};

struct Options {
    std::string audio;
    Point key;
    std::optional<Point> rest;
    int presses = 100;
    std::int64_t quietNs = 250 * kMs;
    float threshold = 2e-4f;
    std::int64_t holdNs = 0;
    std::string log;
    std::string logMatch;
};

// Counts the lines that contain a text and were appended to a file since the last call.
class LogLines {
  public:
    LogLines(std::string path, std::string match)
        : path_(std::move(path)), match_(std::move(match)) {}

    int CountNew() {
        if (path_.empty()) {
            return 0;
        }
        std::ifstream file(path_);
        file.seekg(offset_);
        int count = 0;
        std::string line;
        // A line still being written (no newline yet) is left for the next call.
        while (std::getline(file, line) && !file.eof()) {
            offset_ += static_cast<std::streamoff>(line.size()) + 1;
            if (line.find(match_) != std::string::npos) {
                ++count;
            }
        }
        return count;
    }

  private:
    const std::string path_;
    const std::string match_;
    std::streamoff offset_ = 0;
};

std::optional<Point> ParsePoint(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    return Point{std::atoi(std::string(text.substr(0, comma)).c_str()),
                 std::atoi(std::string(text.substr(comma + 1)).c_str())};
}

std::optional<Options> ParseOptions(int argc, char* argv[]) {
    Options options;
    bool haveKey = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--audio") {
            options.audio = value;
        } else if (name == "--key") {
            const auto point = ParsePoint(value);
            if (!point) {
                return std::nullopt;
            }
            options.key = *point;
            haveKey = true;
        } else if (name == "--rest") {
            options.rest = ParsePoint(value);
            if (!options.rest) {
                return std::nullopt;
            }
        } else if (name == "--presses") {
            options.presses = std::atoi(value.c_str());
        } else if (name == "--quiet-ms") {
            options.quietNs = std::atoll(value.c_str()) * kMs;
        } else if (name == "--threshold") {
            options.threshold = std::strtof(value.c_str(), nullptr);
        } else if (name == "--hold-ms") {
            options.holdNs = std::atoll(value.c_str()) * kMs;
        } else if (name == "--log") {
            options.log = value;
        } else if (name == "--log-match") {
            options.logMatch = value;
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || !haveKey || options.presses <= 0 || options.holdNs < 0 ||
        options.log.empty() != options.logMatch.empty() ||
        (options.audio != "jack" && options.audio.rfind("pulse:", 0) != 0)) {
        return std::nullopt;
    }
    return options;
}

void Sleep(std::int64_t ns) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

// Polls condition until it holds or the deadline passes, keeping the tap's sources current.
template <typename Condition>
bool WaitUntil(AudioTap& tap, std::int64_t deadline, std::int64_t pollNs, Condition condition) {
    while (!condition()) {
        if (MonotonicNs() > deadline || !tap.Maintain()) {
            return false;
        }
        Sleep(pollNs);
    }
    return true;
}

int Run(const Options& options) {
    std::string error;
    auto pointer = OpenXTestPointer(error);
    if (!pointer) {
        std::fprintf(stderr, "key_to_sound: %s\n", error.c_str());
        return 1;
    }
    SoundWatch watch(options.threshold);
    auto tap = options.audio == "jack" ? OpenJackTap(watch, error)
                                       : OpenPulseTap(watch, options.audio.substr(6), error);
    if (!tap) {
        std::fprintf(stderr, "key_to_sound: %s\n", error.c_str());
        return 1;
    }
    const std::int64_t start = MonotonicNs();
    if (!WaitUntil(*tap, start + kStartTimeoutNs, 20 * kMs,
                   [&] { return tap->HearsSource() && watch.BlocksSince(start); })) {
        std::fprintf(stderr, "key_to_sound: no audio from the program within %lld s\n",
                     static_cast<long long>(kStartTimeoutNs / 1'000'000'000));
        return 1;
    }
    std::fprintf(stderr, "key_to_sound: %s\n", tap->Describe().c_str());

    // A random wait before each press keeps the presses from locking onto the audio period.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::int64_t> jitter(0, 10 * kMs);
    int heard = 0;
    int nudges = 0;
    LogLines logLines(options.log, options.logMatch);
    logLines.CountNew();  // what the program wrote before the first note is not a note's
    // Waits, resting where the program falls silent, until the output has been quiet long
    // enough. A move that does not silence the program (one can be lost right after a
    // release) is followed by another small one within the rest area every 2 s, longer
    // than a note's tail takes to fade.
    const auto awaitQuiet = [&] {
        const std::int64_t deadline = MonotonicNs() + kQuietTimeoutNs;
        std::int64_t nextNudge = MonotonicNs() + kNudgeNs;
        int side = 1;
        while (!watch.QuietFor(options.quietNs)) {
            const std::int64_t now = MonotonicNs();
            if (now > deadline || !tap->Maintain()) {
                return false;
            }
            if (options.rest && now > nextNudge) {
                side = -side;
                pointer->MoveTo(options.rest->x + side * 2, options.rest->y);
                ++nudges;
                nextNudge = now + kNudgeNs;
            }
            Sleep(5 * kMs);
        }
        return true;
    };
    if (options.rest) {
        pointer->MoveTo(options.rest->x, options.rest->y);
    }
    for (int press = 0; press < options.presses; ++press) {
        if (!awaitQuiet()) {
            std::fprintf(stderr, "key_to_sound: the output never fell quiet before press %d\n",
                         press + 1);
            return 1;
        }
        pointer->MoveTo(options.key.x, options.key.y);
        Sleep(jitter(random));
        watch.Arm();
        const std::int64_t pressed = pointer->Press();
        const bool sounded = WaitUntil(*tap, pressed + kOnsetTimeoutNs, kMs / 5,
                                       [&] { return watch.Onset().has_value(); });
        if (sounded && options.holdNs > 0) {
            Sleep(pressed + options.holdNs - MonotonicNs());
        }
        const std::int64_t released = MonotonicNs();
        pointer->Release();
        if (sounded) {
            ++heard;
            std::printf("latency_us %lld\n",
                        static_cast<long long>((*watch.Onset() - pressed) / 1000));
        } else {
            std::printf("miss\n");
        }
        if (options.holdNs > 0) {
            HoleTally holes;
            if (sounded) {
                if (!WaitUntil(*tap, released + kOnsetTimeoutNs, kMs,
                               [&] { return watch.BlocksSince(released); })) {
                    std::fprintf(stderr, "key_to_sound: no audio after note %d\n", press + 1);
                    return 1;
                }
                holes = watch.HolesWithin(*watch.Onset(), released);
            }
            std::printf("note %d %lld %d\n", holes.count,
                        static_cast<long long>(holes.silenceNs / 1000), logLines.CountNew());
            for (const Hole& hole : holes.holes) {
                std::printf("hole %lld %lld\n",
                            static_cast<long long>((hole.startNs - *watch.Onset()) / 1000),
                            static_cast<long long>((hole.endNs - hole.startNs) / 1000));
            }
        }
        std::fflush(stdout);
        if (options.rest) {
            pointer->MoveTo(options.rest->x, options.rest->y);
        }
    }
    if (nudges > 0) {
        std::fprintf(stderr,
                     "key_to_sound: %d times the output was still sounding 2 s after the move "
                     "to the rest area, and the pointer moved there again\n",
                     nudges);
    }
    std::fprintf(stderr, "key_to_sound: at the end: %s\n", tap->Describe().c_str());
    std::fprintf(stderr, "key_to_sound: %d of %d presses heard\n", heard, options.presses);
    if (watch.HolesLost() > 0) {
        std::fprintf(stderr, "key_to_sound: %lld holes found no room in the log\n",
                     static_cast<long long>(watch.HolesLost()));
    }
    return 0;
}

}  // namespace
}  // namespace vornic::bench

int main(int argc, char* argv[]) {
    const auto options = vornic::bench::ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: key_to_sound --audio jack|pulse:SOURCE --key X,Y [--rest X,Y] "
                     "[--presses N] [--quiet-ms MS] [--threshold T] "
                     "[--hold-ms MS [--log FILE --log-match TEXT]]\n");
        return 2;
    }
    return vornic::bench::Run(*options);
}
