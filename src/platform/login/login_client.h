/* The account's login password, checked through PAM by a helper process of its
 * own (nkvl-login-check), so that a slow module (a network account, a reader, a
 * failure delay) never holds the caller: the caller polls one descriptor and
 * reads what the helper said. In C on libc alone: the keeper, which must not
 * load the C++ runtime, and the program's layer (login_check.h) share it. */
#ifndef NKVL_LOGIN_CLIENT_H
#define NKVL_LOGIN_CLIENT_H

#include <stdbool.h>
#include <stddef.h>
#include <sys/types.h>

#include "platform/login/login_parts.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The records the helper writes, one after the other: a kind byte, the length of
 * the text in two bytes (high byte first), the text. The last one is the outcome,
 * text "1" when accepted, anything else when rejected. */
#define NKVL_LOGIN_INFO_RECORD 'i'
#define NKVL_LOGIN_ERROR_RECORD 'e'
#define NKVL_LOGIN_OUTCOME_RECORD 'r'
#define NKVL_LOGIN_MAX_RECORD_TEXT 1024
/* The longest text a check takes; longer is refused unread. */
#define NKVL_LOGIN_MAX_SECRET 512
/* How long a helper may take before it is killed and the attempt fails. */
#define NKVL_LOGIN_BOUND_MS 30000
/* What the helper may write at most before its outcome: a few messages. */
#define NKVL_LOGIN_MAX_SAID (16 * 1024)

enum nkvl_login_outcome { NKVL_LOGIN_RUNNING, NKVL_LOGIN_ACCEPTED, NKVL_LOGIN_REJECTED };

/* A message PAM gave during a check (an information, or an error when `error`),
 * as the module gave it (UTF-8 on this system); `text` is not NUL-terminated. */
typedef void nkvl_login_message_fn(void *data, bool error, const char *text, size_t size);

/* One check at a time. A helper that crashes, says nothing whole or outlives the
 * bound is killed and reaped: a rejection, never an acceptance. */
struct nkvl_login_check {
  char helper[4096];
  long bound_ms;
  int poll;  /* epoll: the helper's output and the timer */
  int timer; /* timerfd: the bound */
  int out;   /* the helper's socket, non-blocking */
  int proc;  /* pidfd: readable once the helper has ended */
  pid_t pid;
  int outcome; /* its outcome record: 1 accepted, 0 rejected, -1 none yet */
  size_t said_size;
  char said[NKVL_LOGIN_MAX_SAID + 1]; /* what the helper wrote and was not taken yet */
};

void nkvl_login_check_init(struct nkvl_login_check *check, const char *helper, long bound_ms);
/* Ends a running check and lets go of everything. */
void nkvl_login_check_destroy(struct nkvl_login_check *check);
/* Starts checking `secret` (what was typed, UTF-8); a check still running is given
 * up first. False when no helper could be started: a rejection then. */
bool nkvl_login_check_start(struct nkvl_login_check *check, const char *secret, size_t size);
bool nkvl_login_check_running(const struct nkvl_login_check *check);
/* Readable when the helper said something, ended or ran out of time: then call
 * nkvl_login_check_advance. -1 while no check runs. */
int nkvl_login_check_descriptor(const struct nkvl_login_check *check);
/* Takes in what the helper said (never waits): each message goes to `on_message`
 * (which may be null); gives the outcome once it is known, which also ends the
 * check. */
enum nkvl_login_outcome nkvl_login_check_advance(struct nkvl_login_check *check, nkvl_login_message_fn *on_message,
                                                 void *data);
/* Gives the running check up (its helper killed). */
void nkvl_login_check_cancel(struct nkvl_login_check *check);

#ifdef __cplusplus
}
#endif

#endif
