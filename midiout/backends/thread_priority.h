// Real-time scheduling for threads that libraries start inside this process and do not
// raise themselves.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <string_view>

namespace vornic::midiout {

// The kernel ids of this process's threads now.
std::set<pid_t> ProcessThreads();
// The name a thread of this process has given itself; empty once it has gone.
std::string ThreadName(pid_t thread);

// Puts every thread of this process named `name` that is not in `before` under SCHED_FIFO at
// `priority`. Returns how many were raised; where the system does not allow real-time
// scheduling nothing changes and 0 is returned.
int RaiseNewThreads(const std::set<pid_t>& before, std::string_view name, int priority);

}  // namespace vornic::midiout
