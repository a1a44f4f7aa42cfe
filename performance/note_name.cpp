#include "performance/note_name.h"

#include <array>

namespace vornic::performance {

std::string_view NoteName(std::int16_t pitchClass) {
    static constexpr std::array<std::string_view, 12> kNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                "F#", "G",  "G#", "A",  "A#", "B"};
    if (pitchClass < 0 || pitchClass >= static_cast<std::int16_t>(kNames.size())) {
        return {};
    }
    return kNames[static_cast<std::size_t>(pitchClass)];
}

}  // namespace vornic::performance
