#include "platform/core/process_state.h"

#include "platform/core/crt/random.h"
#include "platform/core/gdi/palette.h"
#include "platform/core/kernel/clock.h"
#include "platform/core/kernel/profile.h"
#include "platform/core/lock/cover.h"
#include "platform/core/lock/early_lock.h"
#include "platform/core/lock/exit_after_unlock.h"
#include "platform/core/lock/lock_state.h"
#include "platform/core/lock/policy.h"
#include "platform/core/user/focus.h"
#include "platform/core/user/message_queue.h"
#include "platform/core/user/window.h"
#include "platform/user.h"

namespace platform {

void ResetProcessState() {
  ForgetRunningDialogs();
  ForgetWindowsAndClasses();
  ResetLockState();
  ClearQueue();
  SetBeforeSleep(nullptr);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  gdi::ForgetRealizedPalette();
  SeedRandom(1);
  ForgetProfileReadFailure();
  ResetLockPolicy();
  ForgetEarlyLock();
  SetHideDesktop(false);
  SetExitAfterUnlock(false);
}

}  // namespace platform
