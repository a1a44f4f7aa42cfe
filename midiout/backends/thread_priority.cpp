#include "midiout/backends/thread_priority.h"

#include <pthread.h>
#include <sched.h>

namespace vornic::midiout {

bool RaiseCallingThread(int priority) {
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

}  // namespace vornic::midiout
