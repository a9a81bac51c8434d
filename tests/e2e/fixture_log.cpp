/*
 * Writes each message as one line to a file emptied at the first call, flushed at once so another
 * process can read it.
 */
#include "fixture_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace e2e {

void FixtureLog(const char* format, ...) {
  static std::FILE* log = [] {
    const char* path = std::getenv("NKVL_FIXTURE_LOG");
    return path ? std::fopen(path, "w") : nullptr;
  }();
  if (!log) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(log, format, args);
  va_end(args);
  std::fputc('\n', log);
  std::fflush(log);
}

}  // namespace e2e
