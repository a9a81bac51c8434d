// What the layer keeps for the whole process: the classes and windows, the message
// queue, the dialogs that run, the cursor, the palette the screen holds, the random
// generator, what the profile could not read and the lock's rules.
#pragma once

namespace platform {

// All of it back to what a fresh process starts with, so that one process can run
// one test after another, in any order, each as if alone. The back end is the
// caller's to replace: none of it is told.
void ResetProcessState();

}  // namespace platform
