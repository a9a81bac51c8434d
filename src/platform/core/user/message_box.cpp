// Message boxes: shown by the back end, modal over their owner like a dialog.
#include "platform/core/backend.h"
#include "platform/core/kernel/codepage.h"
#include "platform/core/lock/early_lock.h"
#include "platform/core/user/message_loop.h"
#include "platform/user.h"

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // A start locked shows a box (the first start's) only over a lock that holds.
  platform::DecideEarlyLock();
  // The same modal session as a dialog's: the owner takes no input meanwhile.
  platform::ModalSession session(owner);
  return platform::CurrentBackend().messageBox(owner, platform::Cp932ToUtf8(text ? text : ""),
                                               platform::Cp932ToUtf8(caption ? caption : "Error"), type);
}
