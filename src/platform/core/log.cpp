#include "platform/core/log.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

void LogFailure(const char* what, const char* reasonFormat, ...) {
  char reason[1024];
  va_list args;
  va_start(args, reasonFormat);
  std::vsnprintf(reason, sizeof reason, reasonFormat, args);
  va_end(args);
  // One write for the whole line, so that lines of two threads never mix.
  char line[1200];
  int n = std::snprintf(line, sizeof line, "nkvl: %s: %s\n", what ? what : "layer", reason);
  if (n < 0) return;
  if (n >= static_cast<int>(sizeof line)) {
    n = sizeof line - 1;
    line[n - 1] = '\n';
  }
  std::fwrite(line, 1, static_cast<std::size_t>(n), stderr);
  std::fflush(stderr);
}

}  // namespace platform
