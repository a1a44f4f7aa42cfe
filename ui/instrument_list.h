// The instrument names of genmidi.txt: line k (from 0) names program k, taken whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vornic::ui {

inline constexpr const char* kInstrumentFileName = "genmidi.txt";
// Program numbers run 0..127, so a line past the 128th could never be sent: it is not listed.
inline constexpr int kMaxInstruments = 128;
// Start-up chooses entry 44 and song start entry 9, so a usable file holds at least 45 lines.
inline constexpr int kStartInstrument = 44;
inline constexpr int kMinInstruments = kStartInstrument + 1;

struct InstrumentListRead {
    std::vector<std::string> names;  // at most kMaxInstruments, blanks and empty lines kept
    std::string error;  // empty when the file was read and has enough lines; else says why
};

// Lines end with CR LF or LF; a line end after the last line adds no entry. Names are UTF-8,
// or else GB18030 (see ToUtf8); either way they are returned as UTF-8.
InstrumentListRead ReadInstrumentList(const std::filesystem::path& file);
// The list in bytes already read; file only names it in the error. cut: the file goes on past
// these bytes, `bound` of them.
InstrumentListRead ParseInstrumentList(std::string_view text, const std::filesystem::path& file,
                                       bool cut = false, std::size_t bound = 0);

}  // namespace vornic::ui
