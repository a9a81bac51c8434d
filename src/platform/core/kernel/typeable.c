#include "platform/core/kernel/typeable.h"

#include <stdint.h>

#include "platform/core/kernel/cp932_text.h"

/* The code page 932 characters beyond ASCII that keys type without an input
 * method: what a key of some X keyboard layout gives, or a compose sequence of
 * such keys (Greek, Cyrillic, the kana layout's katakana and signs, symbols,
 * circled digits, the yen and yuan signs of a currency dead key). No key types
 * hiragana, a voiced katakana, half-width kana or other kanji: those need an
 * input method. Sorted. */
static const uint16_t kTypedCodes[] = {
#include "platform/core/kernel/typed_codes.inc"
};

bool nkvl_keys_type_character(const char *cp932, size_t size) {
  if (size == 1) return (unsigned char)cp932[0] >= 0x20 && (unsigned char)cp932[0] < 0x7F;
  if (size != 2) return false;
  const uint16_t code = (uint16_t)((unsigned char)cp932[0] << 8 | (unsigned char)cp932[1]);
  size_t lo = 0, hi = sizeof kTypedCodes / sizeof kTypedCodes[0];
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (kTypedCodes[mid] == code) return true;
    if (kTypedCodes[mid] < code) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

bool nkvl_key_types_control_byte(unsigned char b) {
  return (b >= 1 && b <= 26) || b == '\x1b'; /* Ctrl+letter (Return, Backspace and Tab among them), Escape */
}

enum nkvl_typeability nkvl_check_typeable(const char *cp932, size_t size) {
  if (!nkvl_cp932_text(cp932, size)) return NKVL_NOT_CP932;
  for (size_t i = 0; i < size;) {
    const unsigned char b = (unsigned char)cp932[i];
    const size_t n = nkvl_cp932_char_width(cp932 + i, size - i);
    if (b < 0x20 || b == 0x7F) {
      /* Return ends the typed text, so it can only be the password's last
       * character. */
      if (!nkvl_key_types_control_byte(b) || (b == '\r' && i + 1 < size)) return NKVL_UNTYPEABLE;
    } else if (!nkvl_keys_type_character(cp932 + i, n)) {
      return NKVL_UNTYPEABLE;
    }
    i += n;
  }
  return NKVL_TYPEABLE;
}
