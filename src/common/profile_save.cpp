#include "common/profile_save.h"

#include <cstdio>

#include "common/profile_keys.h"
#include "resources/texts.h"

namespace {

const char* Reason(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL: return texts::kReasonDiskFull;
    case ERROR_WRITE_PROTECT: return texts::kReasonReadOnlyFileSystem;
    case ERROR_ACCESS_DENIED: return texts::kReasonWriteDenied;
    case ERROR_FILE_TOO_LARGE: return texts::kReasonWouldBeTooLarge;
    case ERROR_INVALID_DATA: return texts::kReasonNotReadThisRun;
    case ERROR_PATH_NOT_FOUND: return texts::kReasonNoWindowsDirectory;
    default: return texts::kReasonWriteError;
  }
}

}  // namespace

void ShowSaveFailure(HWND owner, const char* caption, const char* outcome) {
  const char* why = Reason(GetLastError());  // before any other call can change it
  char dir[1024];
  const UINT n = GetWindowsDirectory(dir, sizeof dir);
  char file[sizeof dir + sizeof profile::kProfileFile + 1];  // always room for both
  if (n > 0 && n < sizeof dir) {
    std::snprintf(file, sizeof file, "%s%c%s", dir, PATH_SEPARATOR, profile::kProfileFile);
  } else {
    std::snprintf(file, sizeof file, "%s", profile::kProfileFile);
  }
  char message[sizeof file + 1024];  // the texts around it are far shorter
  std::snprintf(message, sizeof message, texts::kFmtSaveFailed, file, why, outcome);
  MessageBox(owner, message, caption, MB_OK | MB_ICONEXCLAMATION);
}
