// One line of a song file: the end mark, or a step whose value is the number it begins with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace vornic::performance {

// A line longer than this is cut; the number and the end mark lie at its start.
inline constexpr std::size_t kLongestSongLine = 1024;

// Reads one line ended by LF (a CR before it is dropped); false at the end of the file.
// Of a longer line only the first kLongestSongLine bytes are kept; tailBlank tells whether
// everything cut off was spaces.
bool ReadSongLine(std::istream& in, std::string& line, bool& tailBlank);

// True for "End" with only spaces around it, in exactly that case.
bool IsEndLine(std::string_view line);

// How many of the bytes the song plays: up to and with its first end mark, when a whole
// line holds it (ended by LF within the bytes). Empty when there is none.
std::optional<std::size_t> SongLengthToEnd(std::string_view bytes);

// The value of a step line: an optional sign, digits and an optional point with digits,
// blanks, tabs and line feeds skipped anywhere, reading stopping at the first other
// character; no number gives 0. Rounded half to even. Empty when it does not fit 16 bits.
std::optional<std::int16_t> SongLineValue(std::string_view line);

}  // namespace vornic::performance
