// Exec to first map: starts a program and stamps CLOCK_MONOTONIC just before the fork and
// again when the X server reports that a top-level window of that process was mapped (a
// MapNotify on the root window's substructure, the window's _NET_WM_PID being the child's).
// The program is then ended (SIGTERM, SIGKILL after 5 s).
//
// Usage: first_frame [--timeout S] -- PROGRAM [ARGS...]
// Prints "map_ms N.NNN" and exits 0; exits 1 when no window came within the time limit (30 s
// by default) or the program ended first, 2 on bad arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "map_watch.h"

namespace vornic::bench {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

int Run(int timeoutSeconds, char* program[]) {
    std::string error;
    const DisplayHandle display = OpenMapWatch(error);
    if (!display) {
        std::fprintf(stderr, "first_frame: %s\n", error.c_str());
        return 1;
    }
    std::int64_t started = 0;
    const auto child = StartProgram(program, started, error);
    if (!child) {
        std::fprintf(stderr, "first_frame: %s\n", error.c_str());
        return 1;
    }
    const auto mapped =
        AwaitMap(display.get(), *child,
                 started + static_cast<std::int64_t>(timeoutSeconds) * 1000 * kNsPerMs);
    child->Stop();
    if (!mapped) {
        std::fprintf(stderr, "first_frame: %s mapped no window within %d s\n", program[0],
                     timeoutSeconds);
        return 1;
    }
    std::printf("map_ms %.3f\n", static_cast<double>(mapped->mappedNs - started) / kNsPerMs);
    return 0;
}

}  // namespace
}  // namespace vornic::bench

int main(int argc, char* argv[]) {
    int timeoutSeconds = 30;
    int i = 1;
    if (i + 1 < argc && std::string_view(argv[i]) == "--timeout") {
        timeoutSeconds = std::atoi(argv[i + 1]);
        i += 2;
    }
    if (i >= argc || std::string_view(argv[i]) != "--" || i + 1 >= argc || timeoutSeconds <= 0) {
        std::fprintf(stderr, "usage: first_frame [--timeout S] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    return vornic::bench::Run(timeoutSeconds, argv + i + 1);
}
