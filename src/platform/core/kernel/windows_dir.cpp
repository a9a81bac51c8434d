#include "platform/core/kernel/windows_dir.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/windows_place.h"
#include "platform/kernel.h"

namespace platform {

// windows_place.c's choice, which the keeper's look shares (it asks no account
// database: it would load name-service modules before the first cover).
std::string ChosenWindowsDirectory() {
  char dir[PATH_MAX];
  return nkvl_windows_directory(dir, sizeof dir, true) ? dir : "";
}

std::optional<std::string> WindowsDirectory() {
  std::string dir = ChosenWindowsDirectory();
  if (dir.empty() || !nkvl_make_directories(dir.c_str())) return std::nullopt;
  return dir;
}

}  // namespace platform

namespace {

// GetWindowsDirectory's copy and count of a code page 932 name.
UINT CopyName(const std::optional<std::string>& native, LPSTR out, UINT size) {
  if (!out) size = 0;
  if (!native) {
    if (size > 0) out[0] = '\0';
    return 0;
  }
  const std::string name = platform::PathFromNative(*native);
  const std::size_t len = name.size();
  // A name cut short ends where a whole character ends.
  platform::CopyCp932(name, out, size);
  // The length without the terminator when the name fits, else the size needed with it: a 3-byte
  // name gives 3 for size 4, but 4 for size 3 or for no buffer.
  return static_cast<UINT>(len < size ? len : len + 1);
}

std::optional<std::string> WorkingDirectory() {
  std::string buf(256, '\0');
  for (;;) {
    if (getcwd(buf.data(), buf.size())) return std::string(buf.c_str());
    // Only a buffer too short (ERANGE) is worth another try. Doubling from 256 bytes gives up once
    // 2 MiB has failed too.
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

UINT GetWindowsDirectory(LPSTR out, UINT size) { return CopyName(platform::WindowsDirectory(), out, size); }

DWORD GetCurrentDirectory(DWORD size, LPSTR out) { return CopyName(WorkingDirectory(), out, size); }
