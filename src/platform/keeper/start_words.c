#include "start_words.h"

#include <string.h>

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
    ++p; /* the letter after the prefix, whatever it is, is not a prefix itself */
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
    if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "-?") == 0 ||
        strcmp(arg, "--version") == 0)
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
