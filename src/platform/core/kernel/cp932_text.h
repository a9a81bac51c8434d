/* Code page 932 bytes and UTF-8, as far as C code needs them: the keeper's look
 * at the settings before its first cover reads text by the same rules as the
 * program (codepage.h builds on these). */
#ifndef NKVL_CORE_KERNEL_CP932_TEXT_H
#define NKVL_CORE_KERNEL_CP932_TEXT_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The first byte of a double-byte code page 932 character. */
static inline bool nkvl_cp932_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

/* The bytes of the character at the start of non-empty text: a lead byte takes
 * the next. */
static inline size_t nkvl_cp932_char_width(const char *s, size_t size) {
  return nkvl_cp932_lead_byte((unsigned char)s[0]) && size > 1 ? 2 : 1;
}

/* The length of the well-formed UTF-8 sequence at the start (no overlong form,
 * no surrogate, nothing above U+10FFFF), or 0. */
size_t nkvl_utf8_length(const char *s, size_t size);

/* Whole UTF-8 with at least one character beyond ASCII: an editor's text, not
 * code page 932 (whose text almost never reads so). */
bool nkvl_looks_like_utf8(const char *s, size_t size);

/* Whether the bytes are code page 932 text: no double-byte character that the
 * code page lacks, and not text that reads as UTF-8. */
bool nkvl_cp932_text(const char *s, size_t size);

#ifdef __cplusplus
}
#endif

#endif
