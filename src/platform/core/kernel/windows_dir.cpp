/*
 * Finds the directory that stands for Windows and answers the program's two directory calls.
 * ChosenWindowsDirectory only picks a name, from the environment or the account entry;
 * WindowsDirectory trims it and makes the directory, again on each call, since nothing is cached.
 * Both program calls end in CopyName, which turns the native name into code page 932 and gives the
 * count.
 */
#include "platform/core/kernel/windows_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/profile_text.h"
#include "platform/kernel.h"

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string HomeDirectory() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

}  // namespace

std::string ChosenWindowsDirectory() {
  if (std::string dir = Env("NKVL_WINDIR"); !dir.empty()) return dir;
  // A relative XDG_CONFIG_HOME is invalid by its own rules and is ignored.
  if (std::string xdg = Env("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/') return xdg + "/windows-korvel";
  if (std::string home = HomeDirectory(); !home.empty()) return home + "/.config/windows-korvel";
  return "";
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with owner-only modes for what it creates; existing parts are left alone.
bool MakeDirectories(const std::string& path) {
  for (std::size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
    const std::string part = path.substr(0, pos);
    // A part that exists counts as made. A plain file in the way still fails, at the next mkdir or
    // at the final IsDirectory.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (pos == std::string::npos) break;
  }
  return IsDirectory(path);
}

}  // namespace

std::optional<std::string> WindowsDirectory() {
  std::string dir = ChosenWindowsDirectory();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty() || !MakeDirectories(dir)) return std::nullopt;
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
