#include "platform/login/login_client.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

/* Helpers that were killed but had not ended yet: reaped later, never waited for
 * (one in an uninterruptible sleep must not hold the caller). Should more than
 * this many hang on in the kernel at once, the others stay zombies until the
 * caller ends: harmless, and nothing to wait for. */
#define UNREAPED_MAX 32
static pid_t g_unreaped[UNREAPED_MAX];
static size_t g_unreaped_count;

static void reap_killed(void) {
  size_t kept = 0;
  for (size_t i = 0; i < g_unreaped_count; ++i)
    if (waitpid(g_unreaped[i], NULL, WNOHANG) == 0) g_unreaped[kept++] = g_unreaped[i];
  g_unreaped_count = kept;
}

static void kill_helper(pid_t pid) {
  kill(pid, SIGKILL);
  if (waitpid(pid, NULL, WNOHANG) == 0 && g_unreaped_count < UNREAPED_MAX) g_unreaped[g_unreaped_count++] = pid;
}

static void close_fd(int *fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

void nkvl_login_check_init(struct nkvl_login_check *c, const char *helper, long bound_ms) {
  memset(c, 0, sizeof *c);
  c->out = c->proc = -1;
  c->pid = -1;
  c->outcome = -1;
  c->bound_ms = bound_ms;
  c->poll = epoll_create1(EPOLL_CLOEXEC);
  c->timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  /* A path too long to hold is no helper: every start fails. */
  if (strlen(helper) < sizeof c->helper) memcpy(c->helper, helper, strlen(helper) + 1);
  if (c->poll >= 0 && c->timer >= 0) {
    struct epoll_event ev = {.events = EPOLLIN, .data.fd = c->timer};
    epoll_ctl(c->poll, EPOLL_CTL_ADD, c->timer, &ev);
  }
}

static void finish(struct nkvl_login_check *c) {
  if (c->out >= 0) epoll_ctl(c->poll, EPOLL_CTL_DEL, c->out, NULL);
  if (c->proc >= 0) epoll_ctl(c->poll, EPOLL_CTL_DEL, c->proc, NULL);
  close_fd(&c->out);
  close_fd(&c->proc);
  if (c->timer >= 0) {
    const struct itimerspec off = {0};
    timerfd_settime(c->timer, 0, &off, NULL);
    uint64_t expiries = 0;
    ssize_t n = read(c->timer, &expiries, sizeof expiries);
    (void)n;
  }
  explicit_bzero(c->said, sizeof c->said);
  c->said_size = 0;
  c->outcome = -1;
}

void nkvl_login_check_destroy(struct nkvl_login_check *c) {
  nkvl_login_check_cancel(c);
  reap_killed();
  close_fd(&c->timer);
  close_fd(&c->poll);
}

bool nkvl_login_check_running(const struct nkvl_login_check *c) { return c->pid > 0; }

int nkvl_login_check_descriptor(const struct nkvl_login_check *c) {
  return nkvl_login_check_running(c) ? c->poll : -1;
}

void nkvl_login_check_cancel(struct nkvl_login_check *c) {
  if (c->pid > 0) kill_helper(c->pid);
  c->pid = -1;
  finish(c);
}

bool nkvl_login_check_start(struct nkvl_login_check *c, const char *secret, size_t size) {
  nkvl_login_check_cancel(c);
  reap_killed();
  if (c->poll < 0 || c->timer < 0 || !c->helper[0] || size > NKVL_LOGIN_MAX_SECRET) return false;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  /* The helper gets its end as its input and output and nothing else of ours: no
   * other descriptor, default signal handling, no blocked signal. */
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char *argv[] = {c->helper, NULL};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, c->helper, &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(pair[1]);
  if (spawned != 0) {
    close(pair[0]);
    return false;
  }
  c->pid = pid;
  c->out = pair[0];
  c->proc = (int)syscall(SYS_pidfd_open, pid, 0);
  /* The text fits the socket's buffer whole: the send never waits for the helper. */
  const bool sent = c->proc >= 0 && send(c->out, secret, size, MSG_NOSIGNAL) == (ssize_t)size;
  shutdown(c->out, SHUT_WR);
  fcntl(c->out, F_SETFL, fcntl(c->out, F_GETFL) | O_NONBLOCK);
  struct epoll_event out = {.events = EPOLLIN, .data.fd = c->out};
  struct epoll_event proc = {.events = EPOLLIN, .data.fd = c->proc};
  const bool watched =
      epoll_ctl(c->poll, EPOLL_CTL_ADD, c->out, &out) == 0 && epoll_ctl(c->poll, EPOLL_CTL_ADD, c->proc, &proc) == 0;
  const long ms = c->bound_ms > 0 ? c->bound_ms : 0;
  struct itimerspec due = {.it_value = {.tv_sec = ms / 1000, .tv_nsec = (ms % 1000) * 1000000L}};
  if (ms == 0) due.it_value.tv_nsec = 1;
  if (!sent || !watched || timerfd_settime(c->timer, 0, &due, NULL) != 0) {
    nkvl_login_check_cancel(c);
    return false;
  }
  return true;
}

/* Takes the whole records in what was said, as far as they go; false when what
 * was said breaks the protocol. */
static bool take_records(struct nkvl_login_check *c, nkvl_login_message_fn *on_message, void *data) {
  if (c->said_size > NKVL_LOGIN_MAX_SAID) return false;
  size_t at = 0;
  bool broken = false;
  while (!broken && c->said_size - at >= 3) {
    const char kind = c->said[at];
    const size_t length = (size_t)(unsigned char)c->said[at + 1] << 8 | (unsigned char)c->said[at + 2];
    if (length > NKVL_LOGIN_MAX_RECORD_TEXT ||
        (kind != NKVL_LOGIN_INFO_RECORD && kind != NKVL_LOGIN_ERROR_RECORD && kind != NKVL_LOGIN_OUTCOME_RECORD)) {
      broken = true;
      break;
    }
    if (c->said_size - at - 3 < length) break;
    const char *text = c->said + at + 3;
    at += 3 + length;
    if (kind == NKVL_LOGIN_OUTCOME_RECORD) {
      c->outcome = length == 1 && text[0] == '1' ? 1 : 0;
      broken = at != c->said_size; /* nothing may follow the outcome */
      break;
    }
    if (c->outcome >= 0) {
      broken = true;
      break;
    }
    if (on_message) on_message(data, kind == NKVL_LOGIN_ERROR_RECORD, text, length);
  }
  memmove(c->said, c->said + at, c->said_size - at);
  explicit_bzero(c->said + c->said_size - at, at);
  c->said_size -= at;
  return !broken;
}

enum nkvl_login_outcome nkvl_login_check_advance(struct nkvl_login_check *c, nkvl_login_message_fn *on_message,
                                                 void *data) {
  if (!nkvl_login_check_running(c)) return NKVL_LOGIN_REJECTED;
  /* Whether it ended first: then everything it wrote is in the socket already. */
  int status = 0;
  const pid_t waited = waitpid(c->pid, &status, WNOHANG);
  const bool ended = waited != 0; /* -1: reaped by someone else, its status unknown */
  /* At its end the output stays readable for ever (an end of file): it is no
   * longer watched then. */
  while (c->said_size < sizeof c->said) {
    const ssize_t n = recv(c->out, c->said + c->said_size, sizeof c->said - c->said_size, MSG_DONTWAIT);
    if (n > 0) {
      c->said_size += (size_t)n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) epoll_ctl(c->poll, EPOLL_CTL_DEL, c->out, NULL);
    break;
  }
  const bool broken = !take_records(c, on_message, data);
  uint64_t expiries = 0;
  const bool late = read(c->timer, &expiries, sizeof expiries) == (ssize_t)sizeof expiries;
  if (!ended && !broken && !late) return NKVL_LOGIN_RUNNING;
  if (!ended) kill_helper(c->pid);
  const bool accepted = waited == c->pid && !broken && c->outcome == 1 && c->said_size == 0 && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
  c->pid = -1;
  finish(c);
  return accepted ? NKVL_LOGIN_ACCEPTED : NKVL_LOGIN_REJECTED;
}
