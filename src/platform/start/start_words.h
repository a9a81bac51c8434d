/* The start-up's reading of the command line, shared by the keeper (which
 * decides whether to lock before the program is even started) and the program's
 * own start-up: the toolkit's options, which the toolkit takes out of argv, and
 * what the program's own command line then holds. */
#ifndef NKVL_START_WORDS_H
#define NKVL_START_WORDS_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The toolkit's own options (its application's, its widgets' and the X11
 * platform's, with the X11 spellings). Those that take a value take the next
 * word, whatever it looks like, unless given as -name=value. */
struct toolkit_option {
  const char *name;
  bool takes_value;
};
extern const struct toolkit_option nkvl_toolkit_options[];
extern const size_t nkvl_toolkit_option_count;

/* The option of that name (the part of arg before any '='), or null. */
const struct toolkit_option *nkvl_toolkit_option(const char *arg);

/* Whether a start with these words locks at once: the program's -o, and no word
 * that makes the start answer and end (help, version) or refuse (an unknown
 * word of two dashes, -t with --hide-desktop). The lock's kind comes with it.
 */
bool nkvl_start_locks_at_once(int argc, char **argv, bool *hide_desktop, bool *see_through);

/* The program's option of this lower-case letter in a command line: the letter
 * in either case right after a '-' or '/', as the program reads its options. */
bool nkvl_has_program_option(const char *command_line, char letter);

/* What a lock needs of the process's limits (ulimit -v, -d, -s, -n): below them
 * the toolkit waits for ever for a thread it could not start, or ends the
 * process when it runs out of descriptors. The keeper locks early only where
 * the program will hold; the program refuses otherwise. */
struct nkvl_limit_need {
  int resource;
  unsigned long long least;
};
extern const struct nkvl_limit_need nkvl_limit_needs[];
extern const size_t nkvl_limit_need_count;
/* The first need the limits leave short (an index of nkvl_limit_needs, its soft
 * limit in *have), or -1 when all hold. A soft limit below the need is raised
 * as far as the hard one allows first (not the stack's: the C library has taken
 * the threads' stacks from it by then). */
int nkvl_short_limit(unsigned long long *have);

#ifdef __cplusplus
}
#endif

#endif
