#include "midiout/device_module.h"

#include <dlfcn.h>

namespace vornic::midiout {

PlatformLoad LoadDeviceModule(const std::string& path) {
    // RTLD_LOCAL keeps the module's symbols, and those of the libraries it brings, out of the
    // executable's way; RTLD_NODELETE keeps its code mapped for the threads it started.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
        const char* why = dlerror();
        return {nullptr, why != nullptr ? why : path + ": not loaded"};
    }
    dlerror();
    const auto entry = reinterpret_cast<DeviceModuleEntry>(dlsym(module, kDeviceModuleEntry));
    if (entry == nullptr) {
        const char* why = dlerror();
        return {nullptr, why != nullptr ? why : path + ": no " + kDeviceModuleEntry};
    }
    std::unique_ptr<Platform> platform(entry());
    if (!platform) {
        return {nullptr, path + ": made no platform"};
    }
    return {std::move(platform), {}};
}

}  // namespace vornic::midiout
