// Opening the files the layer reads for the program (the profile, the pattern
// file): only regular files, and never a wait.
#pragma once
#include <sys/types.h>

#include <string>

namespace platform {

// open(2) of a file-system name that gives a descriptor only for a regular file.
// The open itself never blocks (O_NONBLOCK: a FIFO without writer, a device);
// once fstat has shown a regular file the flag is cleared again. Otherwise -1 and
// errno: EINVAL for something that is not a regular file, else open's own.
int OpenRegular(const std::string& native, int flags, mode_t mode = 0666);

}  // namespace platform
