// System services: the profile file, the Windows directory, the tick count and
// procedure instances.
#pragma once
#include "platform/types.h"

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, int size);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
UINT GetWindowsDirectory(LPSTR out, UINT size);

// Monotonic milliseconds, wrapping at 2^32.
DWORD GetTickCount();

// Sleeps until at least msec milliseconds of GetTickCount have passed; handles no
// message. Any drawing still pending reaches the screen first.
void Sleep(DWORD msec);

// The platform's path separator.
inline constexpr char PATH_SEPARATOR = '/';
