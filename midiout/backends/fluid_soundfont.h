// Where the built-in synthesizer looks for its General MIDI soundfont.
#pragma once

#include <filesystem>
#include <optional>

namespace vornic::midiout {

inline constexpr const char* kSystemSoundfontDir = "/usr/share/sounds/sf2";

// The first of default-GM.sf2, FluidR3_GM.sf2, TimGM6mb.sf2 in dir that is a readable file
// (a link that leads nowhere does not count).
std::optional<std::filesystem::path> FindGmSoundfont(const std::filesystem::path& dir);

}  // namespace vornic::midiout
