// Built into sanitizer builds only. When VORNIC_HEAP_FIGURE names a file, each SIGUSR2 makes
// the program write there the heap it holds, as AddressSanitizer counts it, in bytes: the soak
// test's measure of a leak that grows slowly. Resident memory will not do there (ASan's
// allocator and quarantine keep pages of their own), and a debugger that calls into the
// program cannot, on kernels where it fails to restore the processor's extended state.
// Without the variable the program runs as it would without this file.

#include <pthread.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// AddressSanitizer's own figure (sanitizer/allocator_interface.h, which GCC 12 lacks).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

namespace {

// Written beside the file and renamed over it, so that a reader never sees half a figure.
void WriteHeapFigure(const std::string& path) {
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "w");
    if (file == nullptr) {
        return;
    }
    const bool written = std::fprintf(file, "%zu\n", __sanitizer_get_current_allocated_bytes()) > 0;
    if (std::fclose(file) == 0 && written) {
        std::rename(part.c_str(), path.c_str());
    }
}

// Runs before main, while this is the only thread: the signal is blocked here and so in every
// thread started later, and only the listener takes it, outside any signal handler.
__attribute__((constructor)) void ListenForHeapFigureRequests() {
    const char* path = std::getenv("VORNIC_HEAP_FIGURE");
    if (path == nullptr || *path == '\0') {
        return;
    }
    sigset_t request;
    sigemptyset(&request);
    sigaddset(&request, SIGUSR2);
    if (pthread_sigmask(SIG_BLOCK, &request, nullptr) != 0) {
        return;
    }
    std::thread([request, path = std::string(path)] {
        int signal = 0;
        while (sigwait(&request, &signal) == 0) {
            WriteHeapFigure(path);
        }
    }).detach();
}

}  // namespace
