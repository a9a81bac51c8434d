/* The keeper's look at the settings before a locked start's first cover: the
 * cover comes at once only where the program will surely keep the lock. Where
 * the look doubts, the program decides (it refuses before anything shows, or
 * asks for the lock). A look that errs can only make a lock later, never open
 * one. */
#ifndef NKVL_KEEPER_START_LOOK_H
#define NKVL_KEEPER_START_LOOK_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The program's section and password key (the tests hold them to the
 * program's own names). */
#define NKVL_LOOK_SECTION "Windows-Korvel"
#define NKVL_LOOK_PASSWORD_KEY "DefaultPassword"
/* More entries than the program ever writes there: not looked through, the
 * program decides. */
#define NKVL_LOOK_MAX_ENTRIES 64

/* Whether the settings (win.ini in the Windows directory) surely let the lock
 * hold: none yet (a first start: no password), or a readable regular file of a
 * sane size, not UTF-16, whose section holds no key twice and a password the
 * lock takes; with the login password, its helper and service file there. */
bool nkvl_start_look_holds(bool login_password);

/* The same for the text of a win.ini (size bytes). */
bool nkvl_look_profile_holds(const char *text, size_t size);

#ifdef __cplusplus
}
#endif

#endif
