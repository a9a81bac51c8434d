/* What a login password's check needs on this system: the helper and the PAM
 * service's file. C, so that the keeper's look before its first cover and the
 * program's lock (login_check.h) ask the same question. */
#ifndef NKVL_LOGIN_PARTS_H
#define NKVL_LOGIN_PARTS_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The PAM service the helper starts: its file lives in the PAM configuration
 * directory (/etc/pam.d). */
#define NKVL_LOGIN_SERVICE "windows-korvel"

/* The helper's path: the installed one, or the one $NKVL_LOGIN_CHECK names (the
 * build tree's, for tests). Whoever sets the program's environment can already
 * preload code into it or trace it, so the variable gives them nothing more. */
const char *nkvl_login_helper(void);

/* Whether a part is missing: the helper not executable, or the service's file
 * no regular file; its path then in out (cut to size bytes). */
bool nkvl_login_missing(char *out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
