// The reason of a thread's last failed call, as GetLastError gives it.
#include "platform/kernel.h"

namespace {

thread_local DWORD g_lastError = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError() { return g_lastError; }

void SetLastError(DWORD error) { g_lastError = error; }
