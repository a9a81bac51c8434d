/*
 * Opens the path once and keeps the descriptor with the metadata taken from it, so a caller can
 * compare identities first and call read() only for a file it doesn't hold yet.
 */
#include "platform/audio/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::audio {

RegularFile::RegularFile(const std::string& path, std::size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // Asked of the descriptor, not the path, so the answer holds for the very file read later even
  // if the path is renamed over.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    // fd_ is still -1 here, so the destructor would not close this descriptor.
    close(fd);
    return;
  }
  fd_ = fd;
  identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
               static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) close(fd_);
}

std::optional<std::vector<std::uint8_t>> RegularFile::read() const {
  if (fd_ < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(identity_.size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // An explicit offset leaves the file position alone, so each read() starts at byte 0.
    const ssize_t n = pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Drops the zero-filled tail after an early end of file.
  bytes.resize(done);
  return bytes;
}

}  // namespace platform::audio
