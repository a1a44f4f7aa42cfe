// Starting a program and seeing its first top-level window map, from outside: an X client
// that selects SubstructureNotify on the root window before the fork, so no map can slip by.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vornic::bench {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// The started program; reaped at most once, so its pid is never signalled after reuse.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    pid_t Pid() const { return pid_; }
    bool Exited();
    // SIGTERM, then SIGKILL after 5 s.
    void Stop();

  private:
    const pid_t pid_;
    bool reaped_ = false;
};

struct MappedWindow {
    Window window = 0;
    std::int64_t mappedNs = 0;
};

// A display that watches the root window's children; null with error set without one.
DisplayHandle OpenMapWatch(std::string& error);

// Stamps CLOCK_MONOTONIC into startedNs just before the fork, and execs program in the child.
// Null with error set when the fork fails.
std::unique_ptr<Child> StartProgram(char* program[], std::int64_t& startedNs, std::string& error);

// The child's top-level windows mapped since the last call, the latest of them; never waits.
std::optional<MappedWindow> TakeMaps(Display* display, const Child& child);

// Waits for the child's first top-level map (its _NET_WM_PID the child's); none when the
// deadline passes or the child ends first.
std::optional<MappedWindow> AwaitMap(Display* display, Child& child, std::int64_t deadlineNs);

}  // namespace vornic::bench
