// Listing and opening the ports of one MIDI system through a fresh RtMidi client of ours, with
// every RtMidi error kept as text instead of reaching stderr or escaping as an exception.
// The common ground of the ALSA and JACK port backends, which first make sure their system is
// there: RtMidi complains on stderr while it builds a client for a missing one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "midiout/output_backend.h"

namespace vornic::midiout {

// The name our RtMidi clients carry, by which our own ports are recognised.
inline constexpr std::string_view kOurClientName = "vornic";

// True for a port of one of our own clients: "vornic:..." and JACK's renamed "vornic-01:...".
bool IsOurPort(std::string_view portName);

// RtMidi's text without its "Class::function: " prefix, which means nothing to a player.
std::string ShortRtMidiText(std::string_view text);

enum class RtMidiSystem { kAlsaSequencer, kJack };

// The ports we can send to, in RtMidi's order, without our own; empty when RtMidi fails.
std::vector<std::string> ListRtMidiPorts(RtMidiSystem system);

// Connects a new client to the port listed under name: kDeviceGone naming the port when it
// is not there now, kPortOpenFailed with RtMidi's text when connecting fails.
OpenOutcome OpenRtMidiPort(RtMidiSystem system, const std::string& name);

}  // namespace vornic::midiout
