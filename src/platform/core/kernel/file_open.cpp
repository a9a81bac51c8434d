#include "platform/core/kernel/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/core/kernel/codepage.h"
#include "platform/crt.h"

namespace platform {

int OpenRegular(const std::string& native, int flags, mode_t mode) {
  const int fd = open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  // A refusal by open leaves its own errno for the caller.
  if (fd < 0) return -1;
  struct stat st{};
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = errno;
  }
  if (error == 0) return fd;
  // The reason was saved first, since close may overwrite errno.
  close(fd);
  errno = error;
  return -1;
}

}  // namespace platform

FILE* OpenRegularFile(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  int flags = 0;
  std::string streamMode;  // fdopen's mode: the same without 'x'
  for (const char* m = mode; *m; ++m) {
    switch (*m) {
      case 'r': flags |= O_RDONLY; break;
      case 'w': flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
      case 'a': flags |= O_WRONLY | O_CREAT | O_APPEND; break;
      // Only the access mode changes: "w+" becomes O_RDWR but keeps O_CREAT and O_TRUNC.
      case '+': flags = (flags & ~O_ACCMODE) | O_RDWR; break;
      // The continue skips the append below, so "wx" opens with O_EXCL while fdopen gets "w".
      case 'x': flags |= O_EXCL; continue;
      case 'b': break;
      default: errno = EINVAL; return nullptr;
    }
    streamMode += *m;
  }
  // Rejects "b" or "+r", whose first letter is none of r, w, a, and "rx", which creates nothing to
  // be exclusive about.
  if (streamMode.empty() || std::strchr("rwa", streamMode[0]) == nullptr || ((flags & O_EXCL) && !(flags & O_CREAT))) {
    errno = EINVAL;
    return nullptr;
  }
  const std::optional<std::string> native = platform::PathToNative(path);
  if (!native) {
    errno = ENOENT;  // no file has such a name
    return nullptr;
  }
  const int fd = platform::OpenRegular(*native, flags);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, streamMode.c_str());
  // Until fdopen succeeds the descriptor is still ours to close.
  if (!f) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

int RemoveFile(const char* path) {
  const std::optional<std::string> native = path ? platform::PathToNative(path) : std::nullopt;
  if (!native) {
    errno = ENOENT;
    return -1;
  }
  return unlink(native->c_str());
}
