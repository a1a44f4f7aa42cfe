#include "performance/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vornic::performance {
namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

DataFileRead Failed(int error) {
    return {{}, false, std::strerror(error)};
}

}  // namespace

DataFileRead ReadDataFile(const std::filesystem::path& file, std::size_t limit) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    const FileDescriptor fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        return Failed(errno);
    }
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) {
        return Failed(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return Failed(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return {{}, false, "not a regular file"};
    }
    DataFileRead read;
    // Read in pieces rather than into a buffer of the bound: the bound is far above what a
    // good file holds. One byte past it tells a file that ends there from one that goes on.
    char piece[64 * 1024];
    while (read.bytes.size() <= limit) {
        const std::size_t want = std::min(sizeof piece, limit + 1 - read.bytes.size());
        const ssize_t n = ::read(fd.get(), piece, want);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Failed(errno);
        }
        if (n == 0) {
            break;
        }
        read.bytes.append(piece, static_cast<std::size_t>(n));
    }
    read.cut = read.bytes.size() > limit;
    if (read.cut) {
        read.bytes.resize(limit);
    }
    return read;
}

}  // namespace vornic::performance
