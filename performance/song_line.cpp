#include "performance/song_line.h"

#include <sstream>

namespace vornic::performance {
namespace {

bool IsSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::int64_t kBeyondSixteenBits = 100000;  // any larger magnitude cannot fit

}  // namespace

bool ReadSongLine(std::istream& in, std::string& line, bool& tailBlank) {
    line.clear();
    tailBlank = true;
    char c;
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n') {
            break;
        }
        if (line.size() < kLongestSongLine) {
            line += c;
        } else if (c != ' ' && c != '\r') {
            tailBlank = false;
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return any;
}

bool IsEndLine(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return false;
    }
    const auto last = line.find_last_not_of(' ');
    return line.substr(first, last - first + 1) == "End";
}

std::optional<std::size_t> SongLengthToEnd(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    std::string line;
    bool tailBlank = true;
    while (ReadSongLine(in, line, tailBlank)) {
        // A line that runs to the end of the bytes may go on past them.
        const auto end = in.tellg();
        if (end < 0) {
            return std::nullopt;
        }
        if (tailBlank && IsEndLine(line)) {
            return static_cast<std::size_t>(end);
        }
    }
    return std::nullopt;
}

std::optional<std::int16_t> SongLineValue(std::string_view line) {
    std::size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && IsSkipped(line[i])) {
            ++i;
        }
    };
    skip();
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    // Whole part, saturated: past kBeyondSixteenBits the exact size no longer matters.
    std::int64_t whole = 0;
    for (skip(); i < line.size() && IsDigit(line[i]); ++i, skip()) {
        whole = std::min<std::int64_t>(whole * 10 + (line[i] - '0'), kBeyondSixteenBits);
    }
    // Fraction, kept only as far as rounding needs it: its first digit, and whether any
    // digit after that is non-zero.
    int firstFractionDigit = 0;
    bool restNonZero = false;
    if (i < line.size() && line[i] == '.') {
        ++i;
        bool first = true;
        for (skip(); i < line.size() && IsDigit(line[i]); ++i, skip()) {
            if (first) {
                firstFractionDigit = line[i] - '0';
                first = false;
            } else if (line[i] != '0') {
                restNonZero = true;
            }
        }
    }
    const bool roundUp = firstFractionDigit > 5 || (firstFractionDigit == 5 && restNonZero) ||
                         (firstFractionDigit == 5 && !restNonZero && whole % 2 == 1);
    const std::int64_t magnitude = whole + (roundUp ? 1 : 0);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT16_MIN || value > INT16_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

}  // namespace vornic::performance
