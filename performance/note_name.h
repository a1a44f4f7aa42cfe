// The name of a pitch class, sharps only: 0 "C" .. 11 "B", anything else "".
#pragma once

#include <cstdint>
#include <string_view>

namespace vornic::performance {

std::string_view NoteName(std::int16_t pitchClass);

}  // namespace vornic::performance
