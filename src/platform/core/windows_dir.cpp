/*
 * Picks a directory from the environment or the user's home, makes it along with its missing
 * parents, and gives its path as a string or in a caller's buffer. Each call repeats the choice
 * and the creation, as nothing is cached. Failure comes out as nullopt from the one form and as 0
 * from the other.
 */
#include "platform/core/windows_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

std::string ChosenDirectory() {
  if (std::string dir = Env("NKVL_WINDIR"); !dir.empty()) return dir;
  // A relative XDG_CONFIG_HOME is invalid by its own rules and is ignored.
  if (std::string xdg = Env("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/') return xdg + "/windows-korvel";
  if (std::string home = HomeDirectory(); !home.empty()) return home + "/.config/windows-korvel";
  return "";
}

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with owner-only modes for what it creates; existing parts are left alone.
bool MakeDirectories(const std::string& path) {
  // Starts past a leading slash: "/a/b" makes "/a", then "/a/b" once find gives npos and substr
  // takes the whole path.
  for (std::size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
    const std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (pos == std::string::npos) break;
  }
  // EEXIST also covers a plain file of that name, so the end result is checked.
  return IsDirectory(path);
}

}  // namespace

std::optional<std::string> WindowsDirectory() {
  std::string dir = ChosenDirectory();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty() || !MakeDirectories(dir)) return std::nullopt;
  return dir;
}

}  // namespace platform

UINT GetWindowsDirectory(LPSTR out, UINT size) {
  if (!out) size = 0;
  const std::optional<std::string> dir = platform::WindowsDirectory();
  if (!dir) {
    if (size > 0) out[0] = '\0';
    return 0;
  }
  const std::size_t len = dir->size();
  if (size > 0) {
    const std::size_t copied = len < size ? len : size - 1;
    std::memcpy(out, dir->data(), copied);
    out[copied] = '\0';
  }
  // A length of 10 returns 10 for a size of 11; a size of 10 gets 9 bytes and a NUL and returns
  // 11, the size needed.
  return static_cast<UINT>(len < size ? len : len + 1);
}
