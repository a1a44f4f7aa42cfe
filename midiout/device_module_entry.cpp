// The one function the device module exports; see device_module.h.
#include "midiout/device_module.h"
#include "midiout/system_platform.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) vornic::midiout::Platform*
vornic_make_system_platform() {
    // The program loads the module on a thread of its own while Qt starts: the soundfont loads
    // there too, and not in start-up's first open of the synthesizer.
    return vornic::midiout::MakeSystemPlatform(vornic::midiout::SynthLoad::kNow).release();
}

static_assert(
    std::is_same_v<decltype(&vornic_make_system_platform), vornic::midiout::DeviceModuleEntry>);
