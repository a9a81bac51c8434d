// The start-up's --exit-after-unlock: the program ends once its lock has been
// undone, so that an auto-lock tool that waits for it can lock again next time.
#pragma once
#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

void SetExitAfterUnlock(bool on);

// ShowWindow's report of a window that went from one state to another. With the
// option on, a lock window minimised after it was restored (an unlock) is asked
// to close; the program honours that while minimised, destroys
// its window and ends with its normal exit code.
void WindowStateChanged(HWND hWnd, WindowState from, WindowState to);

// Called once the program has ended after such an unlock: the sound it asked for
// after the unlock (its unlock sound) plays to its end first, or for as long as the
// sound back end waits for a sound at most. Returns at once when no sound was asked
// for since the unlock (a sound from before it is cut), or no unlock ended the run.
void LetUnlockSoundEnd();

}  // namespace platform
