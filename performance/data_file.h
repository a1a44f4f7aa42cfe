// Reads one of the program's data files whole, up to a bound. Only a regular file is read:
// a FIFO in its place would hold start-up up before the window shows, and a device like
// /dev/zero would feed a reader without end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vornic::performance {

struct DataFileRead {
    std::string bytes;  // the first `limit` bytes at most
    bool cut = false;   // the file holds more than `limit` bytes
    std::string error;  // empty when read; else the reason, like "Permission denied"
};

DataFileRead ReadDataFile(const std::filesystem::path& file, std::size_t limit);

}  // namespace vornic::performance
