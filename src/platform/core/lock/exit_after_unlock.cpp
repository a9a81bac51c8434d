#include "platform/core/lock/exit_after_unlock.h"

#include <cstdint>

#include "platform/core/sound_backend.h"
#include "platform/user.h"

namespace platform {
namespace {
bool g_exitAfterUnlock = false;
bool g_unlocked = false;
// The plays asked for before the unlock: any after it is the unlock's own sound.
std::uint64_t g_playsBeforeUnlock = 0;
}  // namespace

void SetExitAfterUnlock(bool on) {
  g_exitAfterUnlock = on;
  g_unlocked = false;
}

void CloseAfterUnlock(HWND hWnd) {
  if (!g_exitAfterUnlock) return;
  g_unlocked = true;
  g_playsBeforeUnlock = SoundPlaysAsked();
  PostMessage(hWnd, WM_CLOSE, 0, 0);
}

void LetUnlockSoundEnd() {
  SoundBackend* sound = CurrentSoundBackend();
  if (g_unlocked && sound && SoundPlaysAsked() > g_playsBeforeUnlock) sound->waitUntilDone();
}

}  // namespace platform
