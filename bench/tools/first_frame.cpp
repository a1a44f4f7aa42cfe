// Exec to first map: starts a program and stamps CLOCK_MONOTONIC just before the fork and
// again when the X server reports that a top-level window of that process was mapped (a
// MapNotify on the root window's substructure, the window's _NET_WM_PID being the child's).
// The program is then ended (SIGTERM, SIGKILL after 5 s).
//
// Usage: first_frame [--timeout S] -- PROGRAM [ARGS...]
// Prints "map_ms N.NNN" and exits 0; exits 1 when no window came within the time limit (30 s
// by default) or the program ended first, 2 on bad arguments.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "monotonic_clock.h"

namespace vornic::bench {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr int kStopGraceMs = 5000;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

std::optional<pid_t> WindowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// The started program; reaped at most once, so its pid is never signalled after reuse.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}

    pid_t Pid() const { return pid_; }

    bool Exited() {
        int status = 0;
        if (!reaped_ && waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
        }
        return reaped_;
    }

    void Stop() {
        if (Exited()) {
            return;
        }
        kill(pid_, SIGTERM);
        for (int waited = 0; waited < kStopGraceMs; waited += 10) {
            if (Exited()) {
                return;
            }
            usleep(10'000);
        }
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
    }

  private:
    const pid_t pid_;
    bool reaped_ = false;
};

// Waits for the child's first top-level map; the time it was reported, or none.
std::optional<std::int64_t> AwaitMap(Display* display, Child& child, std::int64_t deadline) {
    const int fd = ConnectionNumber(display);
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect) {
                continue;
            }
            const std::int64_t mapped = MonotonicNs();
            if (WindowPid(display, event.xmap.window) == child.Pid()) {
                return mapped;
            }
        }
        const std::int64_t left = deadline - MonotonicNs();
        if (left <= 0 || child.Exited()) {
            return std::nullopt;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        // Short slices, so a child that died is noticed soon.
        timeval slice{0, static_cast<suseconds_t>(std::min<std::int64_t>(left / 1000, 50'000))};
        select(fd + 1, &readable, nullptr, nullptr, &slice);
    }
}

int Run(int timeoutSeconds, char* program[]) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "first_frame: cannot open the X display (is DISPLAY set?)\n");
        return 1;
    }
    XSelectInput(display.get(), DefaultRootWindow(display.get()), SubstructureNotifyMask);
    XSync(display.get(), False);

    const std::int64_t started = MonotonicNs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("first_frame: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(program[0], program);
        std::fprintf(stderr, "first_frame: cannot run %s: %s\n", program[0], std::strerror(errno));
        _exit(127);
    }
    Child child(pid);
    const auto mapped =
        AwaitMap(display.get(), child,
                 started + static_cast<std::int64_t>(timeoutSeconds) * 1000 * kNsPerMs);
    child.Stop();
    if (!mapped) {
        std::fprintf(stderr, "first_frame: %s mapped no window within %d s\n", program[0],
                     timeoutSeconds);
        return 1;
    }
    std::printf("map_ms %.3f\n", static_cast<double>(*mapped - started) / kNsPerMs);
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
