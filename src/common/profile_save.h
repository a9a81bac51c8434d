// A setting the user chose that the profile could not keep: said, so that no one
// counts on it at the next start.
#pragma once
#include "platform/win.h"

// Right after a WriteProfileString that gave FALSE: a box over owner names the
// file and the reason (GetLastError), then what holds for this run (outcome).
void ShowSaveFailure(HWND owner, const char* caption, const char* outcome);
