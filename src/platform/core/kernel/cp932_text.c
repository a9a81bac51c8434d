#include "platform/core/kernel/cp932_text.h"

#include <iconv.h>

size_t nkvl_utf8_length(const char *text, size_t size) {
  const unsigned char *s = (const unsigned char *)text;
#define AT(i) ((i) < size ? s[i] : 0u)
#define CONT(i, lo, hi) (AT(i) >= (lo) && AT(i) <= (hi))
  if (size == 0) return 0;
  const unsigned b = s[0];
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return CONT(1, 0x80, 0xBF) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    const bool second = b == 0xE0 ? CONT(1, 0xA0, 0xBF) : b == 0xED ? CONT(1, 0x80, 0x9F) : CONT(1, 0x80, 0xBF);
    return second && CONT(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const bool second = b == 0xF0 ? CONT(1, 0x90, 0xBF) : b == 0xF4 ? CONT(1, 0x80, 0x8F) : CONT(1, 0x80, 0xBF);
    return second && CONT(2, 0x80, 0xBF) && CONT(3, 0x80, 0xBF) ? 4 : 0;
  }
#undef CONT
#undef AT
  return 0;
}

bool nkvl_looks_like_utf8(const char *s, size_t size) {
  bool multi_byte = false;
  for (size_t i = 0; i < size;) {
    const size_t n = nkvl_utf8_length(s + i, size - i);
    if (n == 0) return false;
    multi_byte |= n > 1;
    i += n;
  }
  return multi_byte;
}

/* Whether the converter takes these bytes whole. */
static bool converts(iconv_t cd, const char *bytes, size_t size) {
  char out[16];
  char *in = (char *)bytes, *to = out; /* iconv's signature; it never writes there */
  size_t in_left = size, out_left = sizeof out;
  iconv(cd, NULL, NULL, NULL, NULL);
  return iconv(cd, &in, &in_left, &to, &out_left) != (size_t)-1 && in_left == 0;
}

bool nkvl_cp932_text(const char *s, size_t size) {
  if (nkvl_looks_like_utf8(s, size)) return false;
  /* ASCII needs no converter: a start's look at an ASCII password loads none. */
  iconv_t cd = (iconv_t)-1;
  bool ok = true;
  for (size_t i = 0; i < size && ok;) {
    const size_t n = nkvl_cp932_char_width(s + i, size - i);
    if ((unsigned char)s[i] >= 0x80) {
      if (cd == (iconv_t)-1) cd = iconv_open("UTF-8", "CP932");
      ok = cd != (iconv_t)-1 && converts(cd, s + i, n);
    }
    i += n;
  }
  if (cd != (iconv_t)-1) iconv_close(cd);
  return ok;
}
