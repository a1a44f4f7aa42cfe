// Paces the stream by the clock for a moment after an uncork. The uncork has the sink render
// at once as far ahead as its corked latency, and the server then asks for the whole corked
// buffer anew; it asks again only once the sink has played as much more. Answered at once,
// that request would hold back every note played in the meantime by as much again; instead
// the stream is written by the clock, a little ahead of the sink, until the server's requests
// are its own again.
#pragma once

#include <cstddef>

namespace vornic::midiout {

class PulseCatchUp {
  public:
    // leadFrames: how far ahead of the sink to keep the stream.
    explicit PulseCatchUp(std::size_t leadFrames);

    // At the uncork, which wrote `written` frames: the sink may take all of them at once. The
    // catch-up lasts until `until` frames after the uncork.
    void Begin(std::size_t written, std::size_t until);
    // How many frames to write now, `elapsed` frames after the uncork; 0 once it is over.
    std::size_t Step(std::size_t elapsed);
    // Whether a request of the server `elapsed` frames after the uncork is answered as it
    // comes: not while catching up, when the clock answers it.
    bool Answers(std::size_t elapsed);
    void Stop();
    // The buffer the stream plays with changed.
    void SetLead(std::size_t leadFrames) { lead_ = leadFrames; }

    bool Active() const { return active_; }

  private:
    bool Over(std::size_t elapsed);

    std::size_t lead_;
    bool active_ = false;
    std::size_t until_ = 0;
    std::size_t written_ = 0;  // since the uncork
};

}  // namespace vornic::midiout
