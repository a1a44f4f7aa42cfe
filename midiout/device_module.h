// The sound backends and the libraries they stand on (FluidSynth, RtMidi, JACK, PulseAudio)
// are built into a module of their own that lies beside the executable. Linked into the
// executable, they doubled the dynamic loader's work before the first line of the program ran.
#pragma once

#include <string>
#include <string_view>

#include "midiout/deferred_platform.h"
#include "midiout/platform.h"

namespace vornic::midiout {

inline constexpr std::string_view kDeviceModuleFile = "libvornic_devices.so";
// The module's one exported function: the system platform, owned by the caller.
inline constexpr const char* kDeviceModuleEntry = "vornic_make_system_platform";
using DeviceModuleEntry = Platform* (*)();

// Loads the module at path, which names the file itself: no search path is used. The module
// is never unloaded, since the sound libraries leave threads and exit handlers behind.
PlatformLoad LoadDeviceModule(const std::string& path);

}  // namespace vornic::midiout
