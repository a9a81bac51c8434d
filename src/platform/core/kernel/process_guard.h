// What the process sets up for itself before anything else starts: a lock that
// another process cannot end with a signal, and one that does not start under
// limits it could not hold under.
#pragma once
#include <optional>
#include <string>

namespace platform {

// Ignores every signal that would end the program by default (SIGUSR1, SIGALRM,
// SIGXFSZ, the real-time signals, ...) but SIGTERM, SIGKILL and SIGSTOP; a fault
// signal (SIGSEGV, SIGABRT, ...) is dropped when another process sent it and ends
// the program as before when the program's own fault raised it.
void IgnoreEndingSignals();

// Why the limits of the process (ulimit -v, -d, -n) leave too little for the
// program, as a line for stderr in the terminal's language; none when they do
// not. The toolkit waits for ever for a thread it could not start, and ends the
// process when it runs out of descriptors: such a start must be refused before it
// takes the screen. A soft descriptor limit below the need is raised to the hard
// one first.
std::optional<std::string> LimitRefusal();

}  // namespace platform
