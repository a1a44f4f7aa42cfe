// How much RtMidi's JACK client can be handed before it would wait for room in its ring, which
// only its process cycle empties: with a server that stopped or died, that wait never ends.
// Plain bookkeeping over a count of the server's cycles, so that the common case costs no
// system call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornic::midiout {

class JackSendBudget {
  public:
    // Found by stopping a server and sending until sendMessage stopped returning: 2340 messages
    // of 3 bytes, 3276 of 1, 1365 of 8 fit, and 2339 of 3 bytes and one of 6 fit exactly.
    static constexpr std::size_t kRingBytes = 16383;
    static constexpr std::size_t kBytesBesideEachMessage = 4;  // its length, written with it
    // The cycles are counted by another client of ours in the same graph, which may run before
    // or after RtMidi's in the same cycle. What was queued when the count read c has been
    // taken once the count reaches c + 3: the cycle counted c + 1 came after the reading, the
    // one counted c + 2 began once it had ended, so RtMidi's share of it took all that, and
    // that share had ended before the cycle counted c + 3 began.
    static constexpr std::uint64_t kCyclesToEmpty = 3;

    static constexpr std::size_t Cost(std::size_t messageBytes) {
        return messageBytes + kBytesBesideEachMessage;
    }
    // No amount of waiting makes room for it.
    static constexpr bool NeverFits(std::size_t messageBytes) {
        return Cost(messageBytes) > kRingBytes;
    }

    // cyclesSeen is the count read now, after every message counted before was handed over.
    // True when a message of messageBytes fits now; it is then counted as handed over.
    bool TryQueue(std::size_t messageBytes, std::uint64_t cyclesSeen);

    // After a refusal by TryQueue: the count to wait for before trying again. Reaching it
    // frees what was queued before the mark's last reading; if that is not room enough, the
    // next try marks anew, and its target frees everything queued.
    std::uint64_t CyclesForRoom() const { return markCycles_ + kCyclesToEmpty; }

    // What may still lie in the ring, in its own bytes.
    std::size_t Queued() const { return queued_; }

  private:
    std::size_t queued_ = 0;
    // The mark: a count read once it had gone kCyclesToEmpty past the mark before, and what
    // had been queued before the last reading of that count, all taken once the count has
    // gone kCyclesToEmpty past it in turn.
    std::uint64_t markCycles_ = 0;
    std::size_t queuedAtMark_ = 0;
};

}  // namespace vornic::midiout
