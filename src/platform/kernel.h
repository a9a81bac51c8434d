// System services: the profile file, the Windows directory, the tick count and
// procedure instances.
#pragma once
#include "platform/types.h"

// The profile is win.ini in the Windows directory; its bytes are code page 932.
// Copies the value (or the default when the key or section is missing) into out,
// at most size - 1 bytes and a NUL, never half a double-byte character; gives the
// bytes copied. A null key lists the section's keys, a null section the sections:
// names each ending in NUL, one more NUL after the last, only whole names that fit.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, int size);
// Creates or replaces the key; a null value removes the key, a null key the section.
// Atomic, and safe against other instances writing at once. FALSE when nothing was
// written: the file could not be read or replaced, or a name or the value holds a
// line end (or the key '=', the section ']').
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
// The length without the NUL when it fits; otherwise the size needed (length + 1),
// with as much as fits copied and terminated; 0 when there is no Windows directory.
UINT GetWindowsDirectory(LPSTR out, UINT size);

// Monotonic milliseconds, wrapping at 2^32.
DWORD GetTickCount();

// Sleeps until at least msec milliseconds of GetTickCount have passed; handles no
// message. Any drawing still pending reaches the screen first.
void Sleep(DWORD msec);

// The first byte of a double-byte character of code page 932.
BOOL IsDBCSLeadByte(BYTE c);

// The platform's path separator.
inline constexpr char PATH_SEPARATOR = '/';
