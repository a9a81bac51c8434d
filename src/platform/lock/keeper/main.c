/* nkvl: the keeper. The process a user or an auto-lock tool starts. It starts
 * the program (the toolkit process, which draws the lock and its waves) as its
 * child and holds the lock for it: the grabs and a cover on every screen, from
 * the lock to the unlock, on one connection. Started locked (-o), it takes both
 * before the program's libraries are even loaded.
 *
 * Should the program die while locked, or stop answering, the keeper keeps
 * every screen covered and grabbed and unlocks only on the password the lock
 * would have taken (with --login-password the login password too), then ends
 * with KEEPER_ALONE_EXIT. Otherwise it ends with
 * the program's own exit code. While unlocked it holds nothing and sleeps in
 * poll(). */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "login_attempt.h"
#include "protocol.h"
#include "screen_lock.h"
#include "platform/start/start_words.h"
#include "start_look.h"
#include "typed_keys.h"

/* The program stopped while locked and the password unlocked: not a normal end.
 */
#define KEEPER_ALONE_EXIT 3
/* While locked the program is asked this often whether it still answers... */
#define PING_INTERVAL_MS 1000
/* ...and taken for hung after this long without an answer. */
#define PROGRAM_PATIENCE_MS 6000
/* After SIGTERM the program has this long to end before it is killed. */
#define TERMINATION_PATIENCE_MS 3000
/* Messages kept for a program that does not read its channel for a while. */
#define QUEUE_SIZE 4096
#define QUEUE_BUTTONS_MAX 256

static int g_signal_pipe[2] = {-1, -1};

/* A fault signal that another process sends (si_code <= 0: kill, sigqueue,
 * tgkill) is no fault: ignored, as the program ignores it. Its own faults end
 * the keeper as they would. */
static const int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};

static void on_fault(int sig, siginfo_t *info, void *context) {
  (void)context;
  if (info->si_code <= 0) return;
  signal(sig, SIG_DFL);
  raise(sig);
}

static void on_signal(int sig) {
  const int saved = errno;
  const char byte = (char)sig;
  ssize_t n = write(g_signal_pipe[1], &byte, 1);
  (void)n;
  errno = saved;
}

/* The signals of the README's table: the terminal's and the job control's are
 * ignored, so are those whose default would end the keeper for nothing; SIGTERM
 * and SIGCHLD come through the loop. */
static void prepare_signals(void) {
  static const int ignored[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGUSR1,  SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT};
  struct sigaction ignore = {0};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (size_t i = 0; i < sizeof ignored / sizeof ignored[0]; ++i) sigaction(ignored[i], &ignore, NULL);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &ignore, NULL);
  struct sigaction fault = {0};
  fault.sa_sigaction = on_fault;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_SIGINFO | SA_RESTART;
  for (size_t i = 0; i < sizeof kFaults / sizeof kFaults[0]; ++i) sigaction(kFaults[i], &fault, NULL);
  if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction handle = {0};
  handle.sa_handler = on_signal;
  sigemptyset(&handle.sa_mask);
  handle.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &handle, NULL);
  sigaction(SIGCHLD, &handle, NULL);
}

static long now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

/* An auto-lock tool's sleep lock: a descriptor it lets the machine suspend
 * after, once closed. Ours to close when the screen is locked; otherwise the
 * program's. */
static int take_sleep_lock(void) {
  const char *value = getenv("XSS_SLEEP_LOCK_FD");
  if (!value) return -1;
  char *end = NULL;
  errno = 0;
  const long fd = strtol(value, &end, 10);
  if (errno != 0 || end == value || *end != '\0' || fd <= 2 || fd > 65535 || fcntl((int)fd, F_GETFD) < 0) return -1;
  return (int)fd;
}

/* The program beside the keeper: in the build tree next to it, installed in the
 * package's own libexec folder. */
static bool program_path(char *out, size_t size) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  char *slash = strrchr(self, '/');
  if (!slash) return false;
  *slash = '\0';
  static const char *const kPlaces[] = {"/nkvl-desktop", "/../libexec/windows-korvel/nkvl-desktop"};
  for (size_t i = 0; i < sizeof kPlaces / sizeof kPlaces[0]; ++i) {
    if (snprintf(out, size, "%s%s", self, kPlaces[i]) >= (int)size) continue;
    if (access(out, X_OK) == 0) return true;
  }
  return false;
}

struct keeper {
  struct screen_lock lock;
  bool connected;
  struct typed_keys *keys;
  int channel;
  pid_t program;
  int program_status;
  bool program_gone;
  bool alone;       /* the program is gone while locked: the keeper unlocks itself */
  bool terminating; /* SIGTERM: the program's end is no crash */
  bool serving;     /* started by the program, whose keeper had died */
  char password[100];
  /* Until the program has read it, no password is known, and nothing the keeper
   * alone is typed unlocks (SIGTERM still ends it). */
  bool have_password;
  /* --login-password: the login password unlocks too, checked by the program,
   * and by the keeper once alone. */
  bool login_password;
  struct login_attempts login;
  char typed[TYPED_TEXT_SIZE];
  long last_pong;
  long next_ping;
  /* What the channel could not take at once (the program busy with a wave):
   * sent in order as it empties. Keys are always kept; presses beyond a backlog
   * that the program would drop anyway are not. */
  struct pending {
    uint8_t size;
    char bytes[1 + TYPED_MAX];
  } queue[QUEUE_SIZE];
  size_t queue_head, queue_count;
};

/* Sends what waits, in order, as far as the channel takes it. */
static void flush_queue(struct keeper *k) {
  while (k->queue_count > 0 && k->channel >= 0) {
    struct pending *p = &k->queue[k->queue_head];
    if (send(k->channel, p->bytes, p->size, MSG_DONTWAIT | MSG_NOSIGNAL) < 0) return;
    explicit_bzero(p, sizeof *p);
    k->queue_head = (k->queue_head + 1) % QUEUE_SIZE;
    --k->queue_count;
  }
}

static void send_message(struct keeper *k, char type, const void *payload, size_t size) {
  if (k->channel < 0 || size + 1 > sizeof k->queue[0].bytes) return;
  flush_queue(k);
  char message[sizeof k->queue[0].bytes];
  message[0] = type;
  if (size) memcpy(message + 1, payload, size);
  /* A program that does not read its channel must not stop the keeper. */
  if (k->queue_count > 0 || send(k->channel, message, size + 1, MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
    const bool droppable = type == KEEPER_BUTTON || type == KEEPER_PING;
    if (k->queue_count < QUEUE_SIZE && !(droppable && k->queue_count >= QUEUE_BUTTONS_MAX)) {
      struct pending *p = &k->queue[(k->queue_head + k->queue_count) % QUEUE_SIZE];
      p->size = (uint8_t)(size + 1);
      memcpy(p->bytes, message, size + 1);
      ++k->queue_count;
    }
  }
  explicit_bzero(message, sizeof message);
}

static void send_cover(struct keeper *k) {
  const uint32_t cover = screen_lock_cover(&k->lock);
  send_message(k, KEEPER_LOCKED, &cover, sizeof cover);
}

static enum grab_outcome lock_now(struct keeper *k, bool hide_desktop, bool see_through) {
  if (!k->connected) k->connected = screen_lock_connect(&k->lock);
  if (!k->connected) return GRAB_REFUSED;
  const enum grab_outcome outcome = screen_lock_take(&k->lock, hide_desktop, see_through);
  /* The keyboard's map and the compose table once the screen is held: the keys
   * typed meanwhile wait in the server's queue. */
  if (outcome == GRAB_TAKEN && !k->keys) k->keys = typed_keys_new(k->lock.c);
  if (outcome == GRAB_TAKEN && !k->keys) {
    screen_lock_release(&k->lock); /* no keys, no password: no lock */
    return GRAB_REFUSED;
  }
  if (outcome == GRAB_TAKEN) {
    k->last_pong = now_ms();
    k->next_ping = k->last_pong + PING_INTERVAL_MS;
    explicit_bzero(k->typed, sizeof k->typed);
  }
  return outcome;
}

static void unlock(struct keeper *k) {
  screen_lock_release(&k->lock);
  explicit_bzero(k->typed, sizeof k->typed);
}

/* A byte typed at the keeper alone: the lock's rule for the program's password,
 * and with the login password the attempt that a Return not opening on it sends
 * to the check. */
static void alone_typed(struct keeper *k, char c) {
  const bool opens = typed_text_add(k->typed, c, k->password) && k->have_password;
  if (opens) {
    unlock(k);
  } else if (k->login_password && c == '\r') {
    login_attempts_submit(&k->login);
  } else if (k->login_password) {
    login_attempts_key(&k->login, c);
  }
}

static void on_key(void *data, const xcb_key_press_event_t *event) {
  struct keeper *k = data;
  char bytes[TYPED_MAX];
  const size_t n = typed_keys_press(k->keys, event, bytes);
  if (!k->alone) {
    send_message(k, KEEPER_TYPED, bytes, n);
  } else {
    for (size_t i = 0; i < n && k->lock.locked; ++i) alone_typed(k, bytes[i]);
  }
  explicit_bzero(bytes, sizeof bytes);
}

static void on_button(void *data, const xcb_button_press_event_t *event, bool pressed) {
  struct keeper *k = data;
  if (k->alone) return;
  const struct keeper_button b = {event->root_x, event->root_y, event->detail, pressed};
  send_message(k, KEEPER_BUTTON, &b, sizeof b);
}

static void read_channel(struct keeper *k) {
  char m[NKVL_KEEPER_MESSAGE_MAX];
  const ssize_t n = recv(k->channel, m, sizeof m, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    /* The program is gone (or closed its end): what it showed went with it. */
    close(k->channel);
    k->channel = -1;
    explicit_bzero(k->queue, sizeof k->queue);
    k->queue_count = 0;
    if (k->lock.locked && !k->terminating) {
      k->alone = true;
      screen_lock_alone(&k->lock);
    }
    return;
  }
  const char *payload = m + 1;
  const size_t size = (size_t)n - 1;
  switch (m[0]) {
    case NKVL_TO_KEEPER_LOCK: {
      const unsigned flags = size > 0 ? (unsigned char)payload[0] : 0u;
      const enum grab_outcome outcome =
          lock_now(k, (flags & NKVL_LOCK_HIDE_DESKTOP) != 0, (flags & NKVL_LOCK_SEE_THROUGH) != 0);
      if (outcome == GRAB_TAKEN) {
        send_cover(k);
      } else {
        const char reason = outcome == GRAB_KEYBOARD_BUSY  ? KEEPER_REFUSED_KEYBOARD
                            : outcome == GRAB_POINTER_BUSY ? KEEPER_REFUSED_POINTER
                                                           : KEEPER_REFUSED_OTHER;
        send_message(k, KEEPER_REFUSED, &reason, 1);
      }
      break;
    }
    case NKVL_TO_KEEPER_PASSWORD:
      explicit_bzero(k->password, sizeof k->password);
      memcpy(k->password, payload, size < sizeof k->password - 1 ? size : sizeof k->password - 1);
      /* With the login password an empty one is none: Return alone never unlocks.
       */
      k->have_password = size > 0 || !k->login_password;
      break;
    case NKVL_TO_KEEPER_UNLOCK:
      unlock(k);
      send_message(k, KEEPER_UNLOCKED, NULL, 0);
      break;
    case NKVL_TO_KEEPER_ADOPT:
      if (size == sizeof(uint32_t)) {
        uint32_t window;
        memcpy(&window, payload, sizeof window);
        screen_lock_adopt(&k->lock, window);
      }
      break;
    case NKVL_TO_KEEPER_PONG:
      k->last_pong = now_ms();
      break;
    default:
      break;
  }
  explicit_bzero(m, sizeof m);
}

static void read_display(struct keeper *k) {
  const struct lock_input input = {on_key, on_button, k};
  xcb_generic_event_t *event;
  while ((event = xcb_poll_for_event(k->lock.c)) != NULL) {
    if (!typed_keys_handle(k->keys, event) && screen_lock_handle(&k->lock, event, &input) && !k->alone) send_cover(k);
    free(event);
  }
}

/* Reaps the program once it has ended; true then. */
static bool reap(struct keeper *k, int options) {
  if (k->program_gone) return true;
  if (k->serving) return k->channel < 0; /* the program is our parent: its channel says */
  int status = 0;
  if (waitpid(k->program, &status, options) != k->program) return false;
  k->program_gone = true;
  k->program_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

/* SIGTERM: a session's logout. The program ends cleanly (it lets the lock go),
 * or is made to; then the keeper lets go too. */
static int terminate(struct keeper *k) {
  if (!k->program_gone) {
    kill(k->program, SIGTERM);
    k->terminating = true;
    const long deadline = now_ms() + TERMINATION_PATIENCE_MS;
    while (!reap(k, WNOHANG) && now_ms() < deadline) {
      /* The program lets its lock go first, and waits for the answer. */
      struct pollfd p = {k->channel, POLLIN, 0};
      if (k->channel >= 0 && poll(&p, 1, 10) > 0) {
        read_channel(k);
      } else if (k->channel < 0) {
        poll(NULL, 0, 10);
      }
    }
    if (!reap(k, WNOHANG)) {
      kill(k->program, SIGKILL);
      reap(k, 0);
    }
  }
  unlock(k);
  return 0;
}

static pid_t start_program(const char *path, char **argv, int channel, int sleep_fd, bool login_password) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  /* The channel is the one descriptor of the keeper's the program keeps. */
  char number[16];
  const int fd = fcntl(channel, F_DUPFD, 3);
  snprintf(number, sizeof number, "%d", fd);
  setenv(NKVL_KEEPER_FD_ENV, number, 1);
  /* For a keeper the program starts should this one die: it gets no options. */
  if (login_password) setenv(NKVL_KEEPER_LOGIN_ENV, "1", 1);
  if (sleep_fd >= 0) {
    snprintf(number, sizeof number, "%d", sleep_fd);
    setenv("XSS_SLEEP_LOCK_FD", number, 1);
    fcntl(sleep_fd, F_SETFD, 0);
  }
  /* The large process is the one the out-of-memory killer takes first. */
  const int adj = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
  if (adj >= 0) {
    ssize_t n = write(adj, "1000", 4);
    (void)n;
    close(adj);
  }
  execv(path, argv);
  fprintf(stderr, "nkvl: cannot start %s: %s\n", path, strerror(errno));
  _exit(127);
}

static int serve_program(struct keeper *k);

int main(int argc, char **argv) {
  prepare_signals();
  static struct keeper k; /* its queue is large for a stack */
  k.channel = -1;
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--login-password") == 0) k.login_password = true;
  /* A keeper the program starts gets no options: the first keeper told it. */
  if (getenv(NKVL_KEEPER_SERVE_ENV) && getenv(NKVL_KEEPER_LOGIN_ENV)) k.login_password = true;
  unsetenv(NKVL_KEEPER_LOGIN_ENV);
  int sleep_fd = take_sleep_lock();
  unsetenv("XSS_SLEEP_LOCK_FD");
  if (sleep_fd >= 0) fcntl(sleep_fd, F_SETFD, FD_CLOEXEC);

  /* A program whose keeper died starts a new one on a channel of its own. */
  const char *serve = getenv(NKVL_KEEPER_SERVE_ENV);
  if (serve) {
    char *end = NULL;
    const long fd = strtol(serve, &end, 10);
    unsetenv(NKVL_KEEPER_SERVE_ENV);
    if (end == serve || *end != '\0' || fd <= 2 || fd > 65535 || fcntl((int)fd, F_SETFD, FD_CLOEXEC) != 0) return 1;
    k.channel = (int)fd;
    k.serving = true;
    k.program = getppid();
    return serve_program(&k);
  }

  /* Locked at once, when the start asks for it, before anything else is loaded;
   * not where the program would or might refuse (its limits too small, settings
   * it cannot read or a password the lock cannot take): it says why before
   * anything shows, or asks for the lock. */
  bool hide_desktop = false, see_through = false;
  const char *display = getenv("DISPLAY");
  const char *wayland = getenv("WAYLAND_DISPLAY");
  const char *session = getenv("XDG_SESSION_TYPE");
  const bool x11_only = !(wayland && *wayland) && !(session && strcmp(session, "wayland") == 0);
  unsigned long long have = 0;
  const bool limits_hold = nkvl_short_limit(&have) < 0;
  if (display && *display && x11_only && limits_hold &&
      nkvl_start_locks_at_once(argc, argv, &hide_desktop, &see_through) && nkvl_start_look_holds(k.login_password)) {
    const enum grab_outcome outcome = lock_now(&k, hide_desktop, see_through);
    if (outcome == GRAB_TAKEN) {
      setenv(NKVL_KEEPER_LOCKED_ENV, "1", 1);
      if (sleep_fd >= 0) close(sleep_fd); /* locked: the machine may sleep */
      sleep_fd = -1;
    } else if (outcome == GRAB_KEYBOARD_BUSY || outcome == GRAB_POINTER_BUSY) {
      setenv(NKVL_KEEPER_LOCKED_ENV,
             outcome == GRAB_KEYBOARD_BUSY ? NKVL_KEEPER_START_KEYBOARD : NKVL_KEEPER_START_POINTER, 1);
    }
  }

  char path[PATH_MAX];
  int pair[2];
  if (!program_path(path, sizeof path)) {
    fprintf(stderr, "nkvl: the program nkvl-desktop is not installed beside %s\n", argv[0]);
    unlock(&k);
    return 1;
  }
  /* Under limits the program will not start under (it says which), nothing is
   * held: the program answers in the keeper's place. */
  if (!limits_hold) {
    if (sleep_fd >= 0) {
      char number[16];
      snprintf(number, sizeof number, "%d", sleep_fd);
      setenv("XSS_SLEEP_LOCK_FD", number, 1);
      fcntl(sleep_fd, F_SETFD, 0);
    }
    execv(path, argv);
    fprintf(stderr, "nkvl: cannot start %s: %s\n", path, strerror(errno));
    return 1;
  }
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    perror("nkvl: socketpair");
    unlock(&k);
    return 1;
  }
  k.program = start_program(path, argv, pair[1], sleep_fd, k.login_password);
  close(pair[1]);
  if (sleep_fd >= 0) close(sleep_fd); /* the program's to close now */
  if (k.program < 0) {
    perror("nkvl: fork");
    unlock(&k);
    return 1;
  }
  k.channel = pair[0];
  return serve_program(&k);
}

/* Serves the program until it has gone and the screen is free. */
static int serve_loop(struct keeper *k) {
  for (;;) {
    struct pollfd fds[4] = {{g_signal_pipe[0], POLLIN, 0},
                            {k->channel, (short)(POLLIN | (k->queue_count > 0 ? POLLOUT : 0)), 0},
                            {-1, POLLIN, 0},
                            {-1, POLLIN, 0}};
    if (k->connected) fds[2].fd = xcb_get_file_descriptor(k->lock.c);
    if (k->login_password) fds[3].fd = login_attempts_descriptor(&k->login);
    /* Only a lock held for a living program wakes the keeper on its own. */
    const bool watching = k->lock.locked && !k->alone && k->channel >= 0;
    int timeout = -1;
    if (watching) timeout = (int)(k->next_ping > now_ms() ? k->next_ping - now_ms() : 0);
    if (k->connected) xcb_flush(k->lock.c);
    if (poll(fds, 4, timeout) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      char sig;
      while (read(g_signal_pipe[0], &sig, 1) == 1)
        if (sig == SIGTERM) return terminate(k);
    }
    if (k->channel >= 0 && (fds[1].revents & POLLOUT)) flush_queue(k);
    if (k->channel >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) read_channel(k);
    if (fds[3].fd >= 0 && (fds[3].revents & POLLIN) && login_attempts_readable(&k->login)) unlock(k);
    if (k->connected) {
      read_display(k);
      if (xcb_connection_has_error(k->lock.c)) {
        /* The server went or ended our connection: nothing of ours holds any
         * more. */
        k->lock.locked = false;
        if (k->alone) return KEEPER_ALONE_EXIT;
      }
    }
    if (k->alone && !k->lock.locked) {
      reap(k, 0);
      return KEEPER_ALONE_EXIT;
    }
    if (watching && now_ms() >= k->next_ping) {
      if (now_ms() - k->last_pong > PROGRAM_PATIENCE_MS) {
        /* Hung: it would never let the lock go. Its windows go with it. */
        kill(k->program, SIGKILL);
      } else {
        send_message(k, KEEPER_PING, NULL, 0);
      }
      k->next_ping = now_ms() + PING_INTERVAL_MS;
    }
    if (k->channel < 0 && !k->lock.locked) {
      reap(k, 0);
      return k->program_status;
    }
  }
  return 1;
}

/* The login check is only ever needed alone, and ends with the loop: every
 * unlock alone ends it, and the attempts with it. */
static int serve_program(struct keeper *k) {
  if (k->login_password) login_attempts_init(&k->login, nkvl_login_helper());
  const int code = serve_loop(k);
  if (k->login_password) login_attempts_free(&k->login);
  return code;
}
