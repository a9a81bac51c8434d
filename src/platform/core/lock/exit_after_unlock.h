// The start-up's --exit-after-unlock: the program ends once its lock has been
// undone, so that an auto-lock tool that waits for it can lock again next time.
#pragma once
#include "platform/core/backend.h"
#include "platform/types.h"

namespace platform {

void SetExitAfterUnlock(bool on);

// The lock's report of an unlock: the program's lock window minimised after it
// held the screen (lock_state.h). With the option on the window is asked to
// close; the program honours that while minimised, destroys its window and ends
// with its normal exit code.
void CloseAfterUnlock(HWND hWnd);

// Called once the program has ended after such an unlock: the sound it asked for
// after the unlock (its unlock sound) plays to its end first, or for as long as the
// sound back end waits for a sound at most. Returns at once when no sound was asked
// for since the unlock (a sound from before it is cut), or no unlock ended the run.
void LetUnlockSoundEnd();

}  // namespace platform
