/* The reading of a profile file's text (win.ini) as code page 932 bytes, by the
 * rules of profile_text.h: its lines, headers and entries, and the value a key
 * holds. C, so that the keeper's look at the settings before its first cover and
 * the program's profile read a file the same way. */
#ifndef NKVL_CORE_KERNEL_PROFILE_LINES_H
#define NKVL_CORE_KERNEL_PROFILE_LINES_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Windows 3.1 kept its profile under 64 KB; 1 MiB keeps any file a person
 * writes while a read, edit and synced rewrite stay in milliseconds. A larger
 * file (a sparse 2 GB one) is refused before a byte of it is read. */
#define NKVL_PROFILE_MAX_BYTES (1 << 20)

struct nkvl_span {
  const char *data;
  size_t size;
};

struct nkvl_line {
  struct nkvl_span body;
  struct nkvl_span end; /* "\n", "\r\n", "\r", or empty for a last line without one */
};

struct nkvl_entry {
  struct nkvl_span key;
  struct nkvl_span value; /* without its blanks and a matching pair of quotation marks */
  size_t value_start;     /* offset in the line of the value's first byte */
};

static inline bool nkvl_profile_blank(char c) { return c == ' ' || c == '\t'; }
struct nkvl_span nkvl_profile_trim(struct nkvl_span s);

/* The position of the single-byte character c (never a trail byte), or
 * s.size when there is none. */
size_t nkvl_profile_find_char(struct nkvl_span s, char c);

/* Names compare without regard to ASCII case; double-byte characters exactly. */
bool nkvl_profile_names_equal(struct nkvl_span a, struct nkvl_span b);

/* The length of a UTF-8 byte-order mark at the start of s: 3 or 0. */
size_t nkvl_profile_mark(struct nkvl_span s);

/* The next line of the text at *pos, which it moves past the line's end (start
 * with 0: a byte-order mark is read past). False once the text is read. */
bool nkvl_profile_next_line(struct nkvl_span text, size_t *pos, struct nkvl_line *line);

/* A header line's name, blanks trimmed; false for any other line. */
bool nkvl_profile_header(struct nkvl_span body, struct nkvl_span *name);

/* What a value means: the text in a matching pair of quotation marks (" or '),
 * blanks and all; else the value itself. */
struct nkvl_span nkvl_profile_unquoted(struct nkvl_span value);

/* An entry line's key and value; false for any other line. */
bool nkvl_profile_entry(struct nkvl_span body, struct nkvl_entry *entry);

/* Line by line in file order (inside starts false): whether the line lies in a
 * part of the section (a header of that name starts one, any other header ends
 * it) and is no header itself. */
bool nkvl_profile_in_section(struct nkvl_span section, bool *inside, struct nkvl_span body);

/* How many lines hold the key in the section (in every part of it); the value
 * of the first of them in *value, when any and value is not null. Names are
 * trimmed first. */
size_t nkvl_profile_key_count(struct nkvl_span text, struct nkvl_span section, struct nkvl_span key,
                              struct nkvl_span *value);

/* Whether the text starts with a UTF-16 byte-order mark. */
bool nkvl_profile_utf16(struct nkvl_span text);

#ifdef __cplusplus
}
#endif

#endif
