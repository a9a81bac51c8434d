#include "platform/core/lock_ahead.h"

#include "platform/core/backend.h"
#include "platform/core/window_internal.h"

namespace platform {

bool StartsLocked(const char* cmdLine) {
  for (const char* p = cmdLine; p && *p; ++p) {
    if (*p != '-' && *p != '/') continue;
    ++p;  // the letter after the prefix, whatever it is, is not a prefix itself
    if (*p == 'o' || *p == 'O') return true;
    if (!*p) break;
  }
  return false;
}

void LockAhead() { SetInputHeldAhead(CurrentBackend().holdInputAhead(true)); }

}  // namespace platform
