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

// The file's bytes; null when `path` (a file-system path) names no regular file,
// cannot be read, or holds more than maxBytes. The buffer is sized from the file's
// real size, never from anything in it.
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace platform::audio
