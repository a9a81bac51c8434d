#include "platform/core/lock/sleep_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {
int g_sleepLock = -1;
}  // namespace

void TakeSleepLock() {
  const char* value = std::getenv("XSS_SLEEP_LOCK_FD");
  if (!value) return;
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(value, &end, 10);
  const bool number = errno == 0 && end != value && *end == '\0' && fd > 2 && fd <= 65535;
  unsetenv("XSS_SLEEP_LOCK_FD");
  // Only a descriptor that is open is ours to close; the standard streams never are.
  const int flags = number ? fcntl(static_cast<int>(fd), F_GETFD) : -1;
  if (flags < 0) return;
  fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  g_sleepLock = static_cast<int>(fd);
}

void ReleaseSleepLock() {
  if (g_sleepLock < 0) return;
  close(g_sleepLock);
  g_sleepLock = -1;
}

}  // namespace platform
