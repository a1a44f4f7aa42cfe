#include "midiout/backends/pulse_catch_up.h"

namespace vornic::midiout {

PulseCatchUp::PulseCatchUp(std::size_t leadFrames) : lead_(leadFrames) {}

void PulseCatchUp::Begin(std::size_t written, std::size_t until) {
    active_ = true;
    until_ = until;
    written_ = written;
}

std::size_t PulseCatchUp::Step(std::size_t elapsed) {
    if (Over(elapsed)) {
        return 0;
    }
    // The sink has taken at most what the uncork wrote, or as much as has been played since.
    const std::size_t target = elapsed + lead_;
    if (target <= written_) {
        return 0;
    }
    const std::size_t due = target - written_;
    written_ = target;
    return due;
}

bool PulseCatchUp::Answers(std::size_t elapsed) {
    return Over(elapsed);
}

void PulseCatchUp::Stop() {
    active_ = false;
}

bool PulseCatchUp::Over(std::size_t elapsed) {
    if (active_ && elapsed >= until_) {
        active_ = false;
    }
    return !active_;
}

}  // namespace vornic::midiout
