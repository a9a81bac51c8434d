#include "platform/core/lock/cover.h"

namespace platform {
namespace {
bool g_hideDesktop = false;
}  // namespace

void SetHideDesktop(bool on) { g_hideDesktop = on; }
bool HidesDesktop() { return g_hideDesktop; }

bool HasProgramOption(const char* cmdLine, char letter) {
  const char upper = static_cast<char>(letter - 'a' + 'A');
  for (const char* p = cmdLine; p && *p; ++p) {
    if (*p != '-' && *p != '/') continue;
    ++p;  // the letter after the prefix, whatever it is, is not a prefix itself
    if (*p == letter || *p == upper) return true;
    if (!*p) break;
  }
  return false;
}

}  // namespace platform
