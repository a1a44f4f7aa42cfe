#include "midiout/backends/fluid_soundfont.h"

#include <unistd.h>

#include <array>

namespace vornic::midiout {

std::optional<std::filesystem::path> FindGmSoundfont(const std::filesystem::path& dir) {
    // default-GM.sf2 is the distribution's choice among the installed ones, so it goes first.
    static constexpr std::array kNames = {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2"};
    for (const char* name : kNames) {
        const auto candidate = dir / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) &&
            access(candidate.c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace vornic::midiout
