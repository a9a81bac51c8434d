#include "start_look.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/kernel/profile_lines.h"
#include "platform/core/kernel/typeable.h"
#include "platform/core/kernel/windows_place.h"
#include "platform/login/login_parts.h"

/* The program's longest password, in bytes. */
#define PASSWORD_MAX 99

static struct nkvl_span span(const char *text) {
  const struct nkvl_span s = {text, strlen(text)};
  return s;
}

bool nkvl_look_profile_holds(const char *text, size_t size) {
  const struct nkvl_span all = {text, size};
  if (nkvl_profile_utf16(all)) return false;
  /* No key twice in the section: the program refuses a key it reads so. */
  struct nkvl_span keys[NKVL_LOOK_MAX_ENTRIES];
  size_t count = 0, pos = 0;
  bool inside = false;
  struct nkvl_line line;
  struct nkvl_entry entry;
  const struct nkvl_span section = span(NKVL_LOOK_SECTION);
  while (nkvl_profile_next_line(all, &pos, &line)) {
    if (!nkvl_profile_in_section(section, &inside, line.body) || !nkvl_profile_entry(line.body, &entry)) continue;
    if (count == NKVL_LOOK_MAX_ENTRIES) return false;
    for (size_t i = 0; i < count; ++i)
      if (nkvl_profile_names_equal(keys[i], entry.key)) return false;
    keys[count++] = entry.key;
  }
  struct nkvl_span password = {"", 0};
  nkvl_profile_key_count(all, section, span(NKVL_LOOK_PASSWORD_KEY), &password);
  /* The program reads a value up to its first NUL. */
  const void *nul = memchr(password.data, '\0', password.size);
  if (nul) password.size = (size_t)((const char *)nul - password.data);
  return password.size <= PASSWORD_MAX && nkvl_check_typeable(password.data, password.size) == NKVL_TYPEABLE;
}

/* The whole file (none: a first start), as the program's profile reads it. */
static bool profile_holds(const char *dir) {
  static char text[NKVL_PROFILE_MAX_BYTES + 1];
  char path[PATH_MAX];
  if (snprintf(path, sizeof path, "%s/win.ini", dir) >= (int)sizeof path) return false;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    struct stat link;
    return errno == ENOENT && lstat(path, &link) != 0; /* no file, nor a link that leads nowhere */
  }
  struct stat st;
  size_t size = 0;
  bool read_whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= NKVL_PROFILE_MAX_BYTES;
  while (read_whole) {
    const ssize_t n = read(fd, text + size, sizeof text - size);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    /* A file that grew past the bound while read is refused too. */
    if (n < 0 || (size += (size_t)n) > NKVL_PROFILE_MAX_BYTES) read_whole = false;
  }
  close(fd);
  return read_whole && nkvl_look_profile_holds(text, size);
}

bool nkvl_start_look_holds(bool login_password) {
  char missing[8];
  if (login_password && nkvl_login_missing(missing, sizeof missing)) return false;
  /* The account database is not asked: it may load name-service modules. */
  char dir[PATH_MAX];
  return nkvl_windows_directory(dir, sizeof dir, false) && nkvl_make_directories(dir) && profile_holds(dir);
}
