#include "map_watch.h"

#include <X11/Xatom.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "monotonic_clock.h"

namespace vornic::bench {
namespace {

constexpr int kStopGraceMs = 5000;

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

}  // namespace

bool Child::Exited() {
    int status = 0;
    if (!reaped_ && waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
    }
    return reaped_;
}

void Child::Stop() {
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

DisplayHandle OpenMapWatch(std::string& error) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        error = "cannot open the X display (is DISPLAY set?)";
        return nullptr;
    }
    XSelectInput(display.get(), DefaultRootWindow(display.get()), SubstructureNotifyMask);
    XSync(display.get(), False);
    return display;
}

std::unique_ptr<Child> StartProgram(char* program[], std::int64_t& startedNs, std::string& error) {
    startedNs = MonotonicNs();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) {
        execvp(program[0], program);
        std::fprintf(stderr, "cannot run %s: %s\n", program[0], std::strerror(errno));
        _exit(127);
    }
    return std::make_unique<Child>(pid);
}

std::optional<MappedWindow> TakeMaps(Display* display, const Child& child) {
    std::optional<MappedWindow> latest;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || event.xmap.override_redirect) {
            continue;
        }
        const std::int64_t mapped = MonotonicNs();
        if (WindowPid(display, event.xmap.window) == child.Pid()) {
            latest = MappedWindow{event.xmap.window, mapped};
        }
    }
    return latest;
}

std::optional<MappedWindow> AwaitMap(Display* display, Child& child, std::int64_t deadlineNs) {
    const int fd = ConnectionNumber(display);
    while (true) {
        if (auto mapped = TakeMaps(display, child)) {
            return mapped;
        }
        const std::int64_t left = deadlineNs - MonotonicNs();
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

}  // namespace vornic::bench
