#include "performance/scale_table.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>

#include "performance/data_file.h"

namespace vornic::performance {
namespace {

constexpr int kFileNumbers = 21;    // entries 0..20, low do first
constexpr int kOptionalNumber = 1;  // a 22nd number gives range 5 its extra-high do
constexpr int kHighestKey = 64;
constexpr std::size_t kLongestItem = 32;  // enough for any number; longer is not one

// Ctrl-Z, which old Windows editors put at the end of a text file, separates like a blank.
bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1a';
}

struct Item {
    std::string text;
    bool truncated = false;
    int line = 1;
};

// Reads the next item between separators; false at the end of the file.
bool NextItem(std::istream& in, int& line, Item& item) {
    char c;
    while (in.get(c)) {
        if (c == '\n') {
            ++line;
        }
        if (!IsSeparator(c)) {
            item = Item{std::string(1, c), false, line};
            while (in.get(c)) {
                if (IsSeparator(c)) {
                    in.unget();
                    break;
                }
                if (item.text.size() < kLongestItem) {
                    item.text += c;
                } else {
                    item.truncated = true;
                }
            }
            return true;
        }
    }
    return false;
}

std::optional<int> WholeNumber(const Item& item) {
    std::string_view text = item.text;
    if (item.truncated || text.empty()) {
        return std::nullopt;
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range || value < -1000000 || value > 1000000) {
        return 1000000;  // plainly out of range; the caller says so
    }
    return static_cast<int>(value);
}

// Control characters of a binary file would garble the box; they are shown as '?'.
std::string Printable(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            c = '?';
        }
    }
    return text;
}

std::string Describe(const std::filesystem::path& file, const Item& item, int position) {
    return file.string() + ", line " + std::to_string(item.line) + ", item " +
           std::to_string(position) + " (\"" + Printable(item.text) +
           (item.truncated ? "..." : "") + "\")";
}

ScaleTableRead Failure(std::string reason) {
    return {ScaleTable{}, std::move(reason) + ". The computer keyboard will play nothing."};
}

}  // namespace

ScaleTableRead ReadScaleTable(const std::filesystem::path& file) {
    const DataFileRead read = ReadDataFile(file, kMostScaleTableBytes);
    if (!read.error.empty()) {
        return Failure("The scale table " + file.string() + " could not be opened: " + read.error);
    }
    return ParseScaleTable(read.bytes, file, read.cut);
}

ScaleTableRead ParseScaleTable(std::string_view bytes, const std::filesystem::path& file,
                               bool cut) {
    // Only the first 21 or 22 numbers are read, so a long file is refused only when they do
    // not end within what was read: cut there, a number could be read short, a wrong key.
    const auto tooLong = [&file] {
        return Failure("The scale table " + file.string() + " is larger than " +
                       std::to_string(kMostScaleTableBytes) +
                       " bytes and its numbers do not end within them; a scale table is 21 or "
                       "22 numbers");
    };
    std::istringstream in{std::string(bytes)};
    // A byte-order mark from a Windows editor is not part of the first number.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        in.seekg(3);
    }
    ScaleTable table{};
    int line = 1;
    int count = 0;
    Item item;
    while (count < kFileNumbers + kOptionalNumber) {
        const bool found = NextItem(in, line, item);
        if (cut && (!found || in.peek() == std::char_traits<char>::eof())) {
            return tooLong();
        }
        if (!found) {
            break;
        }
        const int position = count + 1;
        const auto value = WholeNumber(item);
        if (count == kFileNumbers && (!value || *value < 0 || *value > kHighestKey)) {
            break;  // past the 21 numbers anything may follow; only a key index is taken
        }
        if (!value) {
            return Failure(Describe(file, item, position) + " is not a whole number");
        }
        if (*value < 0 || *value > kHighestKey) {
            return Failure(Describe(file, item, position) + " is outside 0..64");
        }
        table[static_cast<std::size_t>(count)] = static_cast<std::int16_t>(*value);
        ++count;
    }
    if (count < kFileNumbers) {
        return Failure("The scale table " + file.string() + " holds " + std::to_string(count) +
                       " numbers; it needs 21");
    }
    return {table, {}};
}

}  // namespace vornic::performance
