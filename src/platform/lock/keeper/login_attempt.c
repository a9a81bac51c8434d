#include "login_attempt.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

static const char kReplacement[] = "\xEF\xBF\xBD"; /* U+FFFD */

static bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

static void text_wipe(struct login_text *t) {
  explicit_bzero(t->bytes, sizeof t->bytes);
  t->size = 0;
  t->overflowed = false;
}

size_t login_text_utf8(const char *cp932, size_t size, char *out) {
  char *in = (char *)cp932, *to = out;
  size_t in_left = size, out_left = 3 * size;
  const iconv_t cd = iconv_open("UTF-8", "CP932");
  while (in_left > 0) {
    /* Without a converter only ASCII, which both encodings share, comes through. */
    if (cd != (iconv_t)-1 && iconv(cd, &in, &in_left, &to, &out_left) != (size_t)-1) break;
    if (cd == (iconv_t)-1 && (unsigned char)*in < 0x80) {
      *to++ = *in;
      --out_left;
    } else {
      /* A byte that starts no character, or a lead byte cut off at the end. */
      if (cd != (iconv_t)-1) iconv(cd, NULL, NULL, NULL, NULL);
      if (out_left < sizeof kReplacement - 1) break;
      memcpy(to, kReplacement, sizeof kReplacement - 1);
      to += sizeof kReplacement - 1;
      out_left -= sizeof kReplacement - 1;
    }
    ++in;
    --in_left;
  }
  if (cd != (iconv_t)-1) iconv_close(cd);
  return (size_t)(to - out);
}

void login_attempts_init(struct login_attempts *a, const char *helper) {
  memset(a, 0, sizeof *a);
  nkvl_login_check_init(&a->check, helper, NKVL_LOGIN_BOUND_MS);
}

void login_attempts_key(struct login_attempts *a, char c) {
  struct login_text *t = &a->typed;
  if (c == '\b') {
    size_t last = 0;
    for (size_t at = 0; at < t->size; at += lead_byte((unsigned char)t->bytes[at]) && at + 1 < t->size ? 2 : 1)
      last = at;
    explicit_bzero(t->bytes + last, t->size - last);
    t->size = last;
  } else if (c == 27 || c == 21) {
    text_wipe(t);
  } else if (t->size == sizeof t->bytes) {
    t->overflowed = true;
  } else {
    t->bytes[t->size++] = c;
  }
}

/* Sends a text to a new helper and wipes it; one that cannot start is a failed
 * attempt. */
static void start_check(struct login_attempts *a, struct login_text *t) {
  if (t->size > 0 && !t->overflowed) {
    char secret[3 * LOGIN_ATTEMPT_SIZE];
    const size_t n = login_text_utf8(t->bytes, t->size, secret);
    nkvl_login_check_start(&a->check, secret, n);
    explicit_bzero(secret, sizeof secret);
  }
  text_wipe(t);
}

void login_attempts_submit(struct login_attempts *a) {
  if (!nkvl_login_check_running(&a->check)) {
    start_check(a, &a->typed);
    return;
  }
  /* A later Return replaces an earlier one waiting. */
  text_wipe(&a->waiting);
  memcpy(&a->waiting, &a->typed, sizeof a->waiting);
  text_wipe(&a->typed);
}

int login_attempts_descriptor(const struct login_attempts *a) { return nkvl_login_check_descriptor(&a->check); }

bool login_attempts_readable(struct login_attempts *a) {
  /* The keeper has no font to show what PAM says: its messages go unread. */
  const enum nkvl_login_outcome outcome = nkvl_login_check_advance(&a->check, NULL, NULL);
  if (outcome == NKVL_LOGIN_ACCEPTED) return true;
  if (outcome == NKVL_LOGIN_REJECTED && (a->waiting.size > 0 || a->waiting.overflowed)) start_check(a, &a->waiting);
  return false;
}

void login_attempts_end(struct login_attempts *a) {
  nkvl_login_check_cancel(&a->check);
  text_wipe(&a->typed);
  text_wipe(&a->waiting);
}

void login_attempts_free(struct login_attempts *a) {
  login_attempts_end(a);
  nkvl_login_check_destroy(&a->check);
}
