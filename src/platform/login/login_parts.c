/*
 * Finds the helper and the service's file from the environment or built-in paths, and reports the
 * first one missing, helper before service.
 */
#include "platform/login/login_parts.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

const char *nkvl_login_helper(void) {
  const char *path = getenv("NKVL_LOGIN_CHECK");
  /* A variable set but empty counts as unset. */
  return path && *path ? path : NKVL_LOGIN_HELPER;
}

/* The PAM configuration directory: pam_wrapper's when a test turned it on. */
static const char *service_directory(void) {
  const char *wrapped = getenv("PAM_WRAPPER");
  const char *dir = getenv("PAM_WRAPPER_SERVICE_DIR");
  if (wrapped && strcmp(wrapped, "1") == 0 && dir && *dir) return dir;
  return "/etc/pam.d";
}

bool nkvl_login_missing(char *out, size_t size) {
  const char *helper = nkvl_login_helper();
  if (access(helper, X_OK) != 0) {
    snprintf(out, size, "%s", helper);
    return true;
  }
  char service[4096];
  struct stat st;
  const int n = snprintf(service, sizeof service, "%s/%s", service_directory(), NKVL_LOGIN_SERVICE);
  /* A path of 4096 bytes or more was cut by snprintf: it counts as missing, so a shortened name is
     never looked up. */
  if (n > 0 && (size_t)n < sizeof service && stat(service, &st) == 0 && S_ISREG(st.st_mode)) return false;
  snprintf(out, size, "%s", service);
  return true;
}
