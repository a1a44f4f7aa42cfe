// Holes in a steady sound: waits for sound at a PulseAudio monitor (or JACK), then listens for
// a stretch and counts the runs of exact zeros of 1 ms or more in it, as key_to_sound counts
// them inside a held note. What it measures is the server and the player of the sound (the
// bench plays a steady tone with pacat), not a program driven through its window.
//
// Usage: hole_count --audio jack|pulse:SOURCE --seconds S
// Prints "holes N", "silence_us N" and "listened_ms N"; what the listener did goes to stderr.
// Exits 1 when the server or a sound cannot be reached within their time limits, 2 on bad
// arguments.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "audio_tap.h"
#include "monotonic_clock.h"
#include "sound_watch.h"

namespace vornic::bench {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStartTimeoutNs = 15000 * kMs;
// A sound that starts within the stretch is counted from its start: its first blocks may come
// in a burst and are not the steady state.
constexpr std::int64_t kSettleNs = 500 * kMs;
constexpr float kThreshold = 2e-4f;

int Run(const std::string& audio, int seconds) {
    std::string error;
    SoundWatch watch(kThreshold);
    auto tap =
        audio == "jack" ? OpenJackTap(watch, error) : OpenPulseTap(watch, audio.substr(6), error);
    if (!tap) {
        std::fprintf(stderr, "hole_count: %s\n", error.c_str());
        return 1;
    }
    const std::int64_t deadline = MonotonicNs() + kStartTimeoutNs;
    watch.Arm();
    while (!watch.Onset()) {
        if (MonotonicNs() > deadline || !tap->Maintain()) {
            std::fprintf(stderr, "hole_count: no sound within %lld s\n",
                         static_cast<long long>(kStartTimeoutNs / 1'000'000'000));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::int64_t from = *watch.Onset() + kSettleNs;
    const std::int64_t to = from + seconds * 1000 * kMs;
    const std::int64_t endDeadline = to + 5000 * kMs;
    while (!watch.BlocksSince(to)) {
        if (MonotonicNs() > endDeadline || !tap->Maintain()) {
            std::fprintf(stderr, "hole_count: the sound's blocks stopped coming before the end\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const HoleTally holes = watch.HolesWithin(from, to);
    std::printf("holes %d\nsilence_us %lld\nlistened_ms %lld\n", holes.count,
                static_cast<long long>(holes.silenceNs / 1000),
                static_cast<long long>((to - from) / kMs));
    std::fprintf(stderr, "hole_count: %s\n", tap->Describe().c_str());
    if (watch.HolesLost() > 0) {
        std::fprintf(stderr, "hole_count: %lld holes found no room in the log\n",
                     static_cast<long long>(watch.HolesLost()));
    }
    return 0;
}

}  // namespace
}  // namespace vornic::bench

int main(int argc, char* argv[]) {
    std::string audio;
    int seconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--audio") {
            audio = argv[i + 1];
        } else if (name == "--seconds") {
            seconds = std::atoi(argv[i + 1]);
        } else {
            seconds = 0;
            break;
        }
    }
    if (argc != 5 || seconds <= 0 || (audio != "jack" && audio.rfind("pulse:", 0) != 0)) {
        std::fprintf(stderr, "usage: hole_count --audio jack|pulse:SOURCE --seconds S\n");
        return 2;
    }
    return vornic::bench::Run(audio, seconds);
}
