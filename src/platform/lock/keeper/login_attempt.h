/* The login password in the keeper alone (--login-password): the text typed
 * since the last Return, edited as the program's lock edits it (BackSpace takes
 * the last character back, Escape and Ctrl+U start again), is checked through
 * the login helper in the background on a Return that the lock's own rule does
 * not open on, as the program checks it. A Return while a check runs keeps its
 * text for when that check has failed. Every copy of a text is wiped once it has
 * been sent, and all of them when the lock ends. */
#ifndef NKVL_KEEPER_LOGIN_ATTEMPT_H
#define NKVL_KEEPER_LOGIN_ATTEMPT_H

#include <stdbool.h>
#include <stddef.h>

#include "platform/login/login_client.h"

/* Code page 932 bytes of one attempt: its UTF-8 form (three bytes for a
 * double-byte character at most) must fit what the helper takes. */
#define LOGIN_ATTEMPT_SIZE (NKVL_LOGIN_MAX_SECRET * 2 / 3)

struct login_text {
  char bytes[LOGIN_ATTEMPT_SIZE];
  size_t size;
  bool overflowed; /* more was typed than it holds: no attempt */
};

struct login_attempts {
  struct nkvl_login_check check;
  struct login_text typed;   /* since the last Return */
  struct login_text waiting; /* a Return's text while another is checked */
};

void login_attempts_init(struct login_attempts *a, const char *helper);
/* A byte typed (the keeper's bytes: code page 932 and control bytes), not Return. */
void login_attempts_key(struct login_attempts *a, char c);
/* A Return the lock's own rule did not open on: its text is checked. */
void login_attempts_submit(struct login_attempts *a);
/* The running check's descriptor (readable: call login_attempts_readable), or -1. */
int login_attempts_descriptor(const struct login_attempts *a);
/* Takes in what the helper said; true once it has accepted. */
bool login_attempts_readable(struct login_attempts *a);
/* The check under way given up, every text wiped. */
void login_attempts_end(struct login_attempts *a);
void login_attempts_free(struct login_attempts *a);

/* The UTF-8 form of code page 932 bytes, as the program converts them (U+FFFD for
 * a byte that starts no character); out holds 3 * size bytes. Gives its size. */
size_t login_text_utf8(const char *cp932, size_t size, char *out);

#endif
