// Whether a JACK server runs, asked quietly and without ever starting one; kept, the answer
// also hears when that server goes away and, when asked to, counts its process cycles. Shared
// by the built-in synthesizer's choice of audio driver and the JACK port backend.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vornic::midiout {

// Points libjack's error and info texts, for the whole process, at nothing: libjack prints
// a paragraph for a missing server, and a missing server is no error for this program.
void SilenceJackMessages();

// A watch that counts cycles joins the server's graph (with no ports) and runs a process
// callback every cycle; one that does not only talks to the server.
enum class CycleCounting { kOff, kOn };

// A port-less client of ours, opened with JackNoStartServer.
class JackServerWatch {
  public:
    using Clock = std::chrono::steady_clock;

    // Null when no server runs, or when a counting watch could not join the graph. Silences
    // libjack first.
    static std::unique_ptr<JackServerWatch> Connect(CycleCounting counting = CycleCounting::kOff);
    JackServerWatch(const JackServerWatch&) = delete;
    JackServerWatch& operator=(const JackServerWatch&) = delete;

    // The server's MIDI ports that take messages, in the server's order: the ones RtMidi's
    // JACK client lists, asked without opening one more client.
    std::vector<std::string> MidiInputPorts() const;

    // True once the server has told this client it is shutting down.
    bool ServerGone() const { return gone_.load(std::memory_order_acquire); }

    // The process cycles this client has run; stays 0 unless it counts them. A plain atomic
    // read, cheap enough for every message.
    std::uint64_t CyclesSeen() const { return cycles_.load(); }

    // Sleeps until CyclesSeen() reaches count: true then, false when the deadline came first
    // or the server went. Woken by the cycle that reaches it or by the server's shutdown.
    bool AwaitCycles(std::uint64_t count, Clock::time_point deadline);

  private:
    struct ClientCloser {
        void operator()(jack_client_t* client) const { jack_client_close(client); }
    };

    JackServerWatch() = default;

    // Run on libjack's threads.
    static int OnProcess(jack_nframes_t frames, void* self);
    static void OnShutdown(void* self);

    std::atomic<bool> gone_{false};
    std::atomic<std::uint64_t> cycles_{0};
    // Waiters announce themselves, so that a cycle with nobody waiting touches no lock.
    std::atomic<int> waiters_{0};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    // Closed first: closing stops libjack's threads, so no callback outlives what it uses.
    std::unique_ptr<jack_client_t, ClientCloser> client_;
};

}  // namespace vornic::midiout
