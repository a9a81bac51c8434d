#include "platform/core/lock/start_notice.h"

#include <cstdio>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/terminal.h"
#include "platform/core/lock/login_password.h"
#include "platform/core/user/message_queue.h"
#include "platform/core/user/window_registry.h"
#include "platform/kernel.h"
#include "platform/resource.h"

namespace platform {
namespace {
// Until the program tells, a lock has no password of its own.
bool g_hasPassword = false;
bool g_told = false;
}  // namespace

void NoteLockWithoutPassword(HWND) {
  // With the login password an empty one is none: Return alone does not unlock.
  if (g_hasPassword || g_told || LoginPasswordOn() || InMessageHandler()) return;
  g_told = true;
  std::fprintf(stderr, "%s\n", Cp932ToUtf8(TerminalText(IDS_LOCK_NO_PASSWORD)).c_str());
  std::fflush(stderr);
}

void NoteLockPassword(LPCSTR password) { g_hasPassword = password && *password; }

void ResetLockPassword() {
  g_hasPassword = false;
  g_told = false;
}

}  // namespace platform
