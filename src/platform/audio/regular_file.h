// Reading a whole file that a setting names, safely: only a regular file is read
// (a FIFO, a device or a directory is refused without blocking), and only up to a
// size cap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::audio {

// What tells a file apart from another, or from itself after a change.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

class RegularFile {
 public:
  // Open when `path` (a file-system path) names a regular file of at most maxBytes.
  RegularFile(const std::string& path, std::size_t maxBytes);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  const FileIdentity& identity() const { return identity_; }
  // The whole file, sized from its real size, never from anything in it: what it
  // holds when it shrinks meanwhile, its first `size` bytes when it grows.
  std::optional<std::vector<std::uint8_t>> read() const;

 private:
  int fd_ = -1;
  FileIdentity identity_;
};

}  // namespace platform::audio
