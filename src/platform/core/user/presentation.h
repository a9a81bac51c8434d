// The one rule for what was drawn into windows: every window's dirty box goes to
// the back end, and all of it is on the display when PresentPending returns.
// Sleep, ReleaseDC, GetMessage (before it waits) and UpdateWindow call it.
#pragma once

namespace platform {

void PresentPending();

}  // namespace platform
