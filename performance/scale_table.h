// The scale table: which on-screen key each step of the scale plays, read from tdhao.txt.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vornic::performance {

// Entries 0..20 come from the file (low do first); 21 from a 22nd number where the file
// has one; 22..24 stay 0. An entry of 0 plays nothing.
using ScaleTable = std::array<std::int16_t, 25>;

inline constexpr const char* kScaleTableFileName = "tdhao.txt";

struct ScaleTableRead {
    ScaleTable table{};  // all 0 when the file could not be used
    std::string error;   // empty on success; else names the file, the item and the reason
};

// A good table is a few dozen bytes; the bound only keeps a wrong file from being read whole.
inline constexpr std::size_t kMostScaleTableBytes = 1024 * 1024;

ScaleTableRead ReadScaleTable(const std::filesystem::path& file);
// The table in bytes already read; file only names it in the error. cut: the file goes on
// past these bytes, so an item that reaches their end may be read short.
ScaleTableRead ParseScaleTable(std::string_view bytes, const std::filesystem::path& file,
                               bool cut = false);

}  // namespace vornic::performance
