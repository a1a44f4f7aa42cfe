#include "midiout/backends/thread_priority.h"

#include <sched.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vornic::midiout {
namespace {

const std::filesystem::path kTasks = "/proc/self/task";

}  // namespace

std::string ThreadName(pid_t thread) {
    std::ifstream comm(kTasks / std::to_string(thread) / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::set<pid_t> ProcessThreads() {
    std::set<pid_t> threads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kTasks, error)) {
        const std::string id = entry.path().filename().string();
        pid_t thread = 0;
        const auto [end, parsed] = std::from_chars(id.data(), id.data() + id.size(), thread);
        if (parsed == std::errc() && end == id.data() + id.size()) {
            threads.insert(thread);
        }
    }
    return threads;
}

int RaiseNewThreads(const std::set<pid_t>& before, std::string_view name, int priority) {
    int raised = 0;
    for (const pid_t thread : ProcessThreads()) {
        if (before.count(thread) != 0 || ThreadName(thread) != name) {
            continue;
        }
        sched_param param{};
        param.sched_priority = priority;
        // Linux schedules each thread on its own: a thread id here sets just that thread.
        if (sched_setscheduler(thread, SCHED_FIFO, &param) == 0) {
            ++raised;
        }
    }
    return raised;
}

}  // namespace vornic::midiout
