// Real-time scheduling for the threads that render audio.
#pragma once

namespace vornic::midiout {

// Puts the calling thread under SCHED_FIFO at `priority`. False where the system does not
// allow real-time scheduling; the thread then keeps the scheduling it had.
bool RaiseCallingThread(int priority);

}  // namespace vornic::midiout
