// Input ports of a running JACK server (the ports we can send to) through RtMidi; nothing
// while no server runs. Never starts a server.
#pragma once

#include <memory>

#include "midiout/output_backend.h"

namespace vornic::midiout {

// Silences libjack's own messages for the whole process: a missing server is no error here.
std::unique_ptr<OutputBackend> MakeJackPortBackend();

}  // namespace vornic::midiout
