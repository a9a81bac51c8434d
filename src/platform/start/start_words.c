#include "platform/start/start_words.h"

#include <string.h>
#include <sys/resource.h>

const struct toolkit_option nkvl_toolkit_options[] = {
    {"-display", true},       {"--display", true},     {"-platform", true},        {"-platformpluginpath", true},
    {"-platformtheme", true}, {"-plugin", true},       {"-qwindowgeometry", true}, {"-geometry", true},
    {"-qwindowicon", true},   {"-icon", true},         {"-qwindowtitle", true},    {"-title", true},
    {"-session", true},       {"-style", true},        {"-stylesheet", true},      {"-qmljsdebugger", true},
    {"-reverse", false},      {"-widgetcount", false},
};
const size_t nkvl_toolkit_option_count = sizeof nkvl_toolkit_options / sizeof nkvl_toolkit_options[0];

const struct toolkit_option *nkvl_toolkit_option(const char *arg) {
  const size_t len = strcspn(arg, "=");
  for (size_t i = 0; i < nkvl_toolkit_option_count; ++i)
    if (strlen(nkvl_toolkit_options[i].name) == len && strncmp(arg, nkvl_toolkit_options[i].name, len) == 0)
      return &nkvl_toolkit_options[i];
  return NULL;
}

bool nkvl_has_program_option(const char *p, char letter) {
  const char upper = (char)(letter - 'a' + 'A');
  for (; p && *p; ++p) {
    if (*p != '-' && *p != '/') continue;
    ++p; /* the letter after the prefix, whatever it is, is not a prefix itself
          */
    if (*p == letter || *p == upper) return true;
    if (!*p) break;
  }
  return false;
}

/* The start-up's own words: they never reach the program's command line. */
static bool layer_word(const char *arg, bool *hide_desktop) {
  if (strcmp(arg, "--hide-desktop") == 0) {
    *hide_desktop = true;
    return true;
  }
  return strcmp(arg, "--exit-after-unlock") == 0 || strcmp(arg, "--login-password") == 0;
}

bool nkvl_start_locks_at_once(int argc, char **argv, bool *hide_desktop, bool *see_through) {
  /* The program's command line as the start-up gives it: every word but the
   * layer's and the toolkit's, one space between them. */
  char line[4096];
  size_t used = 0;
  line[0] = '\0';
  *hide_desktop = false;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "-?") == 0 || strcmp(arg, "--version") == 0)
      return false;
    if (layer_word(arg, hide_desktop)) continue;
    const struct toolkit_option *option = nkvl_toolkit_option(arg);
    if (option) {
      if (option->takes_value && !strchr(arg, '=') && i + 1 < argc) ++i;
      continue;
    }
    if (strncmp(arg, "--", 2) == 0) return false; /* a usage error: nothing starts */
    const size_t len = strlen(arg);
    if (used + len + 2 > sizeof line) return false; /* the program decides */
    if (used > 0) line[used++] = ' ';
    memcpy(line + used, arg, len + 1);
    used += len;
  }
  *see_through = nkvl_has_program_option(line, 't');
  if (*see_through && *hide_desktop) return false;
  return nkvl_has_program_option(line, 'o');
}

/* A locked start without Composite (two more X connections, each with its
 * thread) peaks at 125 MB of address space and 13 descriptors; below 120 MB a
 * thread cannot start. The toolkit's threads take their stacks from the stack
 * limit. */
const struct nkvl_limit_need nkvl_limit_needs[] = {
    {RLIMIT_AS, 256ull << 20},
    {RLIMIT_DATA, 256ull << 20},
    {RLIMIT_STACK, 1ull << 20},
    {RLIMIT_NOFILE, 64},
};
const size_t nkvl_limit_need_count = sizeof nkvl_limit_needs / sizeof nkvl_limit_needs[0];

int nkvl_short_limit(unsigned long long *have) {
  for (size_t i = 0; i < nkvl_limit_need_count; ++i) {
    const struct nkvl_limit_need *need = &nkvl_limit_needs[i];
    struct rlimit limit;
    if (getrlimit(need->resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= need->least)
      continue;
    if (need->resource != RLIMIT_STACK && (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= need->least)) {
      limit.rlim_cur = need->least;
      if (setrlimit(need->resource, &limit) == 0) continue;
    }
    *have = limit.rlim_cur;
    return (int)i;
  }
  return -1;
}
