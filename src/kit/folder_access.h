#pragma once
// File access inside the program folder through descriptors, one name at a
// time: links are never followed, and a file is replaced by renaming a
// complete temporary file over it.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "kit/file_kit.h"

namespace quorvane::kit {

// An open file descriptor, closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Reads the rest of `fd` into `bytes`; false with errno set on a failed read.
bool ReadWhole(int fd, std::string* bytes);

// Reads the plain file `name` in the folder `dir`, of at most `limit` bytes;
// a link is not followed.
bool ReadPlainAt(int dir, const std::string& name, std::string* bytes, std::string* error,
                 std::uintmax_t limit = kMaxFileBytes);

// Writes `bytes` to a new temporary file in `dir` and renames it over `name`,
// so a failed copy leaves the old file whole; a link named `name` is replaced,
// never written through.
bool WriteReplacingAt(int dir, const std::string& name, const std::string& bytes,
                      std::string* error);

// Opens the folder `relative` below `root` one name at a time, creating the
// missing ones unless `create` is false; fails on a name that is a link or not
// a folder.
Fd OpenFolderBelow(int root, const std::filesystem::path& relative, std::string* error,
                   bool create = true);

// Removes, from the folder `relative` below `root` (when it exists), the
// temporary files that WriteReplacingAt left for one of `names` when it was
// stopped before its rename: those whose process is gone. A running one's are
// left.
void RemoveLeftTemporaries(int root, const std::filesystem::path& relative,
                           const std::set<std::string>& names);

}  // namespace quorvane::kit
