// The program's C run-time pieces that must behave the same on every machine.
#pragma once
#include <cstdio>

// The ISO C reference generator: state from 1, state = state * 1103515245 + 12345,
// value (state >> 16) & 0x7FFF. One sequence for the whole program, never seeded
// by it, so every start draws the same numbers on every machine.
int Random();

// fopen for the program's files. The path is the program's code page 932 name (the
// layer converts it for the file system); only a regular file is opened, and the
// open never waits: a FIFO, a device or a directory gives null at once (errno
// EINVAL). mode as fopen's ("rb", "wb", "r+b", ...), with C11's "x": create, and
// fail (EEXIST) on any name that exists, a link included.
FILE* OpenRegularFile(const char* path, const char* mode);
// remove for the program's files, the path as OpenRegularFile takes it: 0, or -1
// and errno.
int RemoveFile(const char* path);
