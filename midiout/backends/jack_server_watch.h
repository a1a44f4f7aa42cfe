// Whether a JACK server runs, asked quietly and without ever starting one; kept, the answer
// also hears when that server goes away. Shared by the built-in synthesizer's choice of audio
// driver and the JACK port backend.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace vornic::midiout {

// Points libjack's error and info texts, for the whole process, at nothing: libjack prints
// a paragraph for a missing server, and a missing server is no error for this program.
void SilenceJackMessages();

// A port-less client of ours, opened with JackNoStartServer.
class JackServerWatch {
  public:
    // Null when no server runs. Silences libjack first.
    static std::unique_ptr<JackServerWatch> Connect();
    JackServerWatch(const JackServerWatch&) = delete;
    JackServerWatch& operator=(const JackServerWatch&) = delete;

    // True once the server has told this client it is shutting down.
    bool ServerGone() const { return gone_.load(std::memory_order_acquire); }

    // Waits until the server has begun two process cycles since the call, so that a
    // connection made before it carries data from then on; false when the limit passed or
    // the server went first.
    bool AwaitNewCycles(std::chrono::milliseconds limit) const;

  private:
    struct ClientCloser {
        void operator()(jack_client_t* client) const { jack_client_close(client); }
    };

    JackServerWatch() = default;

    // Runs on libjack's thread.
    static void OnShutdown(void* self);

    std::atomic<bool> gone_{false};
    std::unique_ptr<jack_client_t, ClientCloser> client_;  // closed before gone_ dies
};

// Connects a throw-away watch: true when a server answered.
bool JackServerRunning();

}  // namespace vornic::midiout
