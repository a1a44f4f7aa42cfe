// Built into sanitizer builds only. When VORNIC_HEAP_FIGURE is set, each SIGUSR2 makes the
// program say on standard error the heap it holds, as AddressSanitizer counts it, in a line
// "vornic: heap N bytes": the soak test's measure of a leak that grows slowly. It writes no
// file: nothing the program is given can make it write one. Resident memory will not do there
// (ASan's allocator and quarantine keep pages of their own), and a debugger that calls into the
// program cannot, on kernels where it fails to restore the processor's extended state.
// Without the variable the program runs as it would without this file.

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <thread>

// AddressSanitizer's own figure (sanitizer/allocator_interface.h, which GCC 12 lacks).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

namespace {

// One write of the whole line, so that it never mixes with another thread's output.
void SayHeapFigure() {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "vornic: heap %zu bytes\n",
                                     __sanitizer_get_current_allocated_bytes());
    if (length > 0) {
        [[maybe_unused]] const ssize_t written =
            write(STDERR_FILENO, line, static_cast<std::size_t>(length));
    }
}

// Runs before main, while this is the only thread: the signal is blocked here and so in every
// thread started later, and only the listener takes it, outside any signal handler.
__attribute__((constructor)) void ListenForHeapFigureRequests() {
    const char* wanted = std::getenv("VORNIC_HEAP_FIGURE");
    if (wanted == nullptr || *wanted == '\0') {
        return;
    }
    sigset_t request;
    sigemptyset(&request);
    sigaddset(&request, SIGUSR2);
    if (pthread_sigmask(SIG_BLOCK, &request, nullptr) != 0) {
        return;
    }
    std::thread([request] {
        int signal = 0;
        while (sigwait(&request, &signal) == 0) {
            SayHeapFigure();
        }
    }).detach();
}

}  // namespace
