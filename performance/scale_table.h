// The scale table: which on-screen key each step of the scale plays, read from tdhao.txt.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vornic::performance {

// Entries 0..20 come from the file (low do first); 21 from a 22nd number where the file
// has one; 22..24 stay 0. An entry of 0 plays nothing.
using ScaleTable = std::array<std::int16_t, 25>;

inline constexpr const char* kScaleTableFileName = "tdhao.txt";

struct ScaleTableRead {
    ScaleTable table{};  // all 0 when the file could not be used
    std::string error;   // empty on success; else names the file, the item and the reason
};

ScaleTableRead ReadScaleTable(const std::filesystem::path& file);

}  // namespace vornic::performance
