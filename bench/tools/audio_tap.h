// Where the bench listens: a JACK client fed by the program's output ports, or a PulseAudio
// record stream on the sink's monitor. Either hands every block to a SoundWatch with the time
// its first sample sounded, on CLOCK_MONOTONIC.
#pragma once

#include <memory>
#include <string>

#include "sound_watch.h"

namespace vornic::bench {

class AudioTap {
  public:
    virtual ~AudioTap() = default;
    AudioTap() = default;
    AudioTap(const AudioTap&) = delete;
    AudioTap& operator=(const AudioTap&) = delete;

    // Called from the main loop while waiting: picks up sources that appeared since.
    // False when the tap lost its server.
    virtual bool Maintain() = 0;
    // Whether the tap hears the program yet (JACK: one of its ports is connected).
    virtual bool HearsSource() const = 0;
    // How the tap maps samples to time, for the report.
    virtual std::string Describe() const = 0;
};

// Opens a client that connects every audio output port of other clients, except the server's
// own "system" ports, to its input. Null with error set when no server answers.
std::unique_ptr<AudioTap> OpenJackTap(SoundWatch& watch, std::string& error);
// Records from source (a sink's monitor) with fragments of a millisecond or so.
std::unique_ptr<AudioTap> OpenPulseTap(SoundWatch& watch, const std::string& source,
                                       std::string& error);

}  // namespace vornic::bench
