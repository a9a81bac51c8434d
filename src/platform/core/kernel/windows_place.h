/* Where the Windows directory is (its file-system name): one choice for the
 * program's profile and the keeper's look at the settings before its first
 * cover (windows_dir.h builds on it). */
#ifndef NKVL_CORE_KERNEL_WINDOWS_PLACE_H
#define NKVL_CORE_KERNEL_WINDOWS_PLACE_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* $NKVL_WINDIR, else $XDG_CONFIG_HOME/windows-korvel (an absolute one), else
 * $HOME/.config/windows-korvel, else the same below the account's home in the
 * password database (only with ask_account: a lookup there may load the C
 * library's name-service modules), without a trailing slash. False when none can be named, or the name
 * does not fit in size bytes. */
bool nkvl_windows_directory(char *out, size_t size, bool ask_account);

/* The directory and its missing parents, made owner-only (existing parts are
 * left as they are); true when it is a directory then. */
bool nkvl_make_directories(const char *path);

#ifdef __cplusplus
}
#endif

#endif
