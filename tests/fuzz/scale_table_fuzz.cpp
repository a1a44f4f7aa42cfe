// Any bytes as tdhao.txt. Start-up either uses the table as it stands, so every entry must
// name a key, or shows the error in a box and plays nothing, so the table must be silent and
// the text must be fit for a box and say which file is at fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "fuzz_check.h"
#include "performance/scale_table.h"

namespace {

using vornic::fuzzing::Require;
using vornic::performance::ParseScaleTable;

constexpr int kHighestKey = 64;
constexpr std::size_t kFirstUnusedEntry = 22;  // 22..24 are never read from the file

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = "/fuzz/tdhao.txt";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = ParseScaleTable(bytes, file);
    const auto& table = read.table;
    if (read.error.empty()) {
        Require(std::all_of(table.begin(), table.end(),
                            [](std::int16_t key) { return key >= 0 && key <= kHighestKey; }),
                "a usable table names only keys 0..64");
        Require(std::all_of(table.begin() + kFirstUnusedEntry, table.end(),
                            [](std::int16_t key) { return key == 0; }),
                "entries 22..24 of a usable table are 0");
    } else {
        Require(std::all_of(table.begin(), table.end(), [](std::int16_t key) { return key == 0; }),
                "a refused table is all 0");
        Require(std::none_of(read.error.begin(), read.error.end(),
                             [](char c) {
                                 const auto byte = static_cast<unsigned char>(c);
                                 return byte < 0x20 || byte == 0x7F;
                             }),
                "the error text holds no control character");
        Require(read.error.find(file.string()) != std::string::npos,
                "the error text names the file");
    }
    return 0;
}
