// Any bytes as genmidi.txt. The names go straight into a Qt list as UTF-8, one per program
// number, and start-up picks entry 44, so: at most 128 names, each valid UTF-8 on one line,
// and an error exactly when entry 44 is missing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "ui/instrument_list.h"
#include "ui/text_encoding.h"

namespace {

using vornic::fuzzing::Require;
using vornic::ui::IsValidUtf8;
using vornic::ui::kMaxInstruments;
using vornic::ui::kMinInstruments;
using vornic::ui::ParseInstrumentList;

// The lines as a reader would count them by hand: a line end after the last line adds none.
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = "/fuzz/genmidi.txt";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = ParseInstrumentList(text, file);
    const auto& names = read.names;
    const auto lines = LinesOf(text);

    Require(names.size() <= static_cast<std::size_t>(kMaxInstruments), "at most 128 names");
    Require(names.size() == std::min(lines.size(), static_cast<std::size_t>(kMaxInstruments)),
            "one name per line, up to the 128th");
    for (const auto& name : names) {
        Require(IsValidUtf8(name), "every name is valid UTF-8");
        Require(name.find('\n') == std::string::npos, "no name spans two lines");
    }
    Require(read.error.empty() == (names.size() >= static_cast<std::size_t>(kMinInstruments)),
            "an error exactly when fewer than 45 names");
    if (!read.error.empty()) {
        Require(read.error.find(file.string()) != std::string::npos,
                "the error text names the file");
    }

    // Text that is UTF-8 already, with nothing to strip, must come back untouched.
    const bool plain = IsValidUtf8(text) && text.find('\r') == std::string_view::npos &&
                       !text.starts_with("\xEF\xBB\xBF");
    if (plain) {
        for (std::size_t k = 0; k < names.size(); ++k) {
            Require(names[k] == lines[k], "a UTF-8 line is its name byte for byte");
        }
    }
    return 0;
}
