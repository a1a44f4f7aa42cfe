// Tells whether a JACK server is running, without ever starting one.
#pragma once

namespace vornic::midiout {

// Connects a throw-away client with JackNoStartServer; libjack's complaints stay off stderr.
bool JackServerRunning();

}  // namespace vornic::midiout
