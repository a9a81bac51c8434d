/*
 * Picks the name of the Windows directory from the environment or, on request, the account
 * database, and separately makes that directory. Choosing creates nothing, so a caller can look at
 * the place without leaving a directory behind.
 */
#include "platform/core/kernel/windows_place.h"

#include <errno.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char *variable(const char *name) {
  const char *v = getenv(name);
  /* A variable set to nothing counts as unset. */
  return v && *v ? v : NULL;
}

/* Without a trailing slash (but "/" itself). */
static bool named(char *out, size_t size, const char *base, const char *below) {
  const int n = snprintf(out, size, "%s%s", base, below);
  /* snprintf returns the length the whole name needs, so n >= size means out holds a cut name. */
  if (n <= 0 || (size_t)n >= size) return false;
  for (size_t len = (size_t)n; len > 1 && out[len - 1] == '/'; --len) out[len - 1] = '\0';
  return true;
}

bool nkvl_windows_directory(char *out, size_t size, bool ask_account) {
  const char *dir = variable("NKVL_WINDIR");
  /* Once set, this variable decides alone: a name that does not fit fails here and no later choice
     is tried. */
  if (dir) return named(out, size, dir, "");
  /* A relative XDG_CONFIG_HOME is invalid by its own rules and is ignored. */
  const char *xdg = variable("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return named(out, size, xdg, "/windows-korvel");
  const char *home = variable("HOME");
  if (!home && ask_account) {
    const struct passwd *pw = getpwuid(getuid());
    if (pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
  }
  return home && named(out, size, home, "/.config/windows-korvel");
}

static bool is_directory(const char *path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool nkvl_make_directories(const char *path) {
  char part[PATH_MAX];
  const size_t len = strlen(path);
  if (len == 0 || len >= sizeof part) return false;
  memcpy(part, path, len + 1);
  /* Starting at 1 keeps a leading '/' from becoming an empty name. "/a/b" makes "/a" at 2 and
     "/a/b" at 4, where the final NUL ends the last part. */
  for (size_t at = 1; at <= len; ++at) {
    if (part[at] != '/' && part[at] != '\0') continue;
    const char kept = part[at];
    part[at] = '\0';
    const bool made = mkdir(part, 0700) == 0 || errno == EEXIST;
    part[at] = kept;
    if (!made) return false;
  }
  /* mkdir reports EEXIST for a plain file too, so the result rests on this check. */
  return is_directory(path);
}
