// Output ports of the ALSA sequencer through RtMidi; nothing where the machine has no sequencer.
#pragma once

#include <filesystem>
#include <memory>

#include "midiout/output_backend.h"

namespace vornic::midiout {

// sequencerDevice is the sequencer's device node, looked at before RtMidi is asked anything.
std::unique_ptr<OutputBackend> MakeAlsaPortBackend(
    std::filesystem::path sequencerDevice = "/dev/snd/seq");

}  // namespace vornic::midiout
