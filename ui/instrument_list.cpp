#include "ui/instrument_list.h"

#include <algorithm>
#include <string_view>

#include "performance/data_file.h"
#include "ui/text_encoding.h"

namespace vornic::ui {
namespace {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The whole list is in one encoding: a single line that is not UTF-8 means none of them is
// (a GB18030 name can look like UTF-8 by chance, the file as a whole hardly ever). Only the
// listed lines count: the line cut off at the reading bound may end inside a character.
void DecodeNames(std::vector<std::string>& names) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (!names.empty() && names.front().starts_with(kByteOrderMark)) {
        names.front().erase(0, kByteOrderMark.size());
    }
    if (std::all_of(names.begin(), names.end(), [](const auto& n) { return IsValidUtf8(n); })) {
        return;
    }
    for (auto& name : names) {
        name = Gb18030ToUtf8(name);
    }
}

}  // namespace

InstrumentListRead ReadInstrumentList(const std::filesystem::path& file) {
    // Only the first 128 lines name programs that can be sent, so reading stops at a size no
    // list of names reaches rather than taking in whatever the path leads to.
    constexpr std::size_t kMostBytes = 64 * 1024;
    const performance::DataFileRead read = performance::ReadDataFile(file, kMostBytes);
    if (!read.error.empty()) {
        InstrumentListRead result;
        result.error = "Cannot open the instrument list " + file.string() + ": " + read.error +
                       ". The instrument list stays empty.";
        return result;
    }
    return ParseInstrumentList(read.bytes, file, read.cut, kMostBytes);
}

InstrumentListRead ParseInstrumentList(std::string_view text, const std::filesystem::path& file,
                                       bool cut, std::size_t bound) {
    InstrumentListRead result;
    const std::string shown = file.string();
    result.names = SplitLines(text);
    if (result.names.size() > static_cast<std::size_t>(kMaxInstruments)) {
        result.names.resize(kMaxInstruments);
    } else if (cut && !text.empty() && text.back() != '\n') {
        result.names.pop_back();  // it goes on past the bytes read: a name cut short
    }
    DecodeNames(result.names);
    if (cut && result.names.size() < static_cast<std::size_t>(kMaxInstruments)) {
        result.error = "The instrument list " + shown + " is larger than " + std::to_string(bound) +
                       " bytes, and its first " + std::to_string(kMaxInstruments) +
                       " lines do not fit in them: " + std::to_string(result.names.size()) +
                       " lines were read." +
                       (result.names.size() < static_cast<std::size_t>(kMinInstruments)
                            ? " No instrument is chosen at start-up."
                            : "");
    } else if (result.names.size() < static_cast<std::size_t>(kMinInstruments)) {
        result.error = "The instrument list " + shown + " has " +
                       std::to_string(result.names.size()) + " lines, but needs at least " +
                       std::to_string(kMinInstruments) +
                       " (one per program, starting with program 0). No instrument is chosen "
                       "at start-up.";
    }
    return result;
}

}  // namespace vornic::ui
