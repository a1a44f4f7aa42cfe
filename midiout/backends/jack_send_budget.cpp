#include "midiout/backends/jack_send_budget.h"

namespace vornic::midiout {

bool JackSendBudget::TryQueue(std::size_t messageBytes, std::uint64_t cyclesSeen) {
    if (cyclesSeen >= markCycles_ + kCyclesToEmpty) {
        queued_ -= queuedAtMark_;
        markCycles_ = cyclesSeen;
    }
    // A reading of the mark's own count also covers what was queued since the mark.
    if (cyclesSeen == markCycles_) {
        queuedAtMark_ = queued_;
    }
    if (queued_ + Cost(messageBytes) > kRingBytes) {
        return false;
    }
    queued_ += Cost(messageBytes);
    return true;
}

}  // namespace vornic::midiout
