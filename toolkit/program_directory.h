// The directory that holds the program's executable, where the data files lie.
// Never the working directory.
#pragma once

#include <filesystem>

namespace vornic::toolkit {

class ProgramDirectory {
  public:
    virtual ~ProgramDirectory() = default;
    ProgramDirectory() = default;
    ProgramDirectory(const ProgramDirectory&) = delete;
    ProgramDirectory& operator=(const ProgramDirectory&) = delete;

    virtual std::filesystem::path Path() const = 0;
};

}  // namespace vornic::toolkit
