/* What a lock can receive of a text: every character one that a key types there
 * without an input method (one WM_CHAR per code page 932 byte). C, so that the
 * keeper, which types at the lock should the program stop and looks at the
 * stored password before its first cover, reads the one table the program reads
 * (typed_text.h builds on these). */
#ifndef NKVL_CORE_KERNEL_TYPEABLE_H
#define NKVL_CORE_KERNEL_TYPEABLE_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum nkvl_typeability {
  NKVL_TYPEABLE,
  NKVL_NOT_CP932,  /* not code page 932 text, or text that reads as UTF-8 (an editor's) */
  NKVL_UNTYPEABLE, /* a control character or a character no key types (hiragana, kanji) */
};

/* Whether keys type this code page 932 character (one or two bytes) without an
 * input method, on some keyboard layout, with its dead keys and compose
 * sequences: printable ASCII, or a code of typed_codes.inc. */
bool nkvl_keys_type_character(const char *cp932, size_t size);

/* Whether a key types this control byte (below 0x20, or 0x7F): Return,
 * Backspace, Tab, Escape or Ctrl with a letter (1 to 26). */
bool nkvl_key_types_control_byte(unsigned char b);

/* The text as a password: a Return only as its last character. */
enum nkvl_typeability nkvl_check_typeable(const char *cp932, size_t size);

#ifdef __cplusplus
}
#endif

#endif
