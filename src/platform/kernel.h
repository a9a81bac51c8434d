// System services: the profile file, the Windows directory, the tick count and
// procedure instances.
#pragma once
#include <cstddef>

#include "platform/types.h"

// The profile is win.ini in the Windows directory; its bytes are code page 932. A
// file that cannot be read (not a regular file, no permission, over 1 MiB, an I/O
// error) gives the defaults and refuses locks for the run (extensions.h).
// Copies the value (or the default when the key or section is missing) into out,
// at most size - 1 bytes and a NUL, never half a double-byte character; gives the
// bytes copied. A null key lists the section's keys, a null section the sections:
// names each ending in NUL, one more NUL after the last, only whole names that fit.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, int size);
// Creates or replaces the key; a null value removes the key, a null key the section.
// Atomic, and safe against other instances writing at once; the file is written
// owner-only (0600) whatever mode it had, since it holds the password. TRUE also
// when the file holds the value already. FALSE when nothing was written, with the
// reason for GetLastError: the file could not be read (ERROR_INVALID_DATA: now, or
// some read of it failed during this run, so that the value may be a default
// standing in for it) or replaced (ERROR_DISK_FULL, ERROR_WRITE_PROTECT for a
// read-only file system, ERROR_ACCESS_DENIED also for a file its owner made
// read-only, ERROR_WRITE_FAULT), would grow over the 1 MiB a read takes
// (ERROR_FILE_TOO_LARGE), there is no Windows directory (ERROR_PATH_NOT_FOUND), or a
// name or the value holds a line end (or the key '=', the section ']';
// ERROR_INVALID_PARAMETER).
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// Why the last call of this thread that failed failed (only calls that say they
// set it do); SetLastError sets it.
#define ERROR_SUCCESS 0
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_DATA 13
#define ERROR_WRITE_PROTECT 19
#define ERROR_WRITE_FAULT 29
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112
#define ERROR_FILE_TOO_LARGE 223
DWORD GetLastError();
void SetLastError(DWORD error);
// The length without the NUL when it fits; otherwise the size needed (length + 1),
// with as much as fits copied and terminated; 0 when there is no Windows directory.
UINT GetWindowsDirectory(LPSTR out, UINT size);
// The working directory, copied and counted as GetWindowsDirectory does; 0 when
// it has no name (it was removed).
DWORD GetCurrentDirectory(DWORD size, LPSTR out);

// File names: the program holds them as code page 932 bytes, as every other text.
// The layer converts them at every file-system call (OpenRegularFile, the profile,
// the sound files) and gives the names it finds (the Windows directory, the working
// directory) in code page 932; a character code page 932 lacks ("é") travels as an
// escape the layer alone reads back (0xFD and two hex digits per byte).

// Monotonic milliseconds, wrapping at 2^32.
DWORD GetTickCount();

// Sleeps until at least msec milliseconds of GetTickCount have passed; handles no
// message. Any drawing still pending reaches the screen first.
void Sleep(DWORD msec);

// Zeroes a buffer with volatile stores, which the compiler must make even where
// nothing reads the buffer again (a memset there may be dropped): for buffers
// that held a password.
inline void* SecureZeroMemory(void* ptr, std::size_t size) {
  volatile auto* p = static_cast<volatile unsigned char*>(ptr);
  while (size--) *p++ = 0;
  return ptr;
}

// The first byte of a double-byte character of code page 932.
BOOL IsDBCSLeadByte(BYTE c);
