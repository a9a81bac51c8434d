/*
 * Carries the program's side of the talk with the keeper over one socket, a type byte and its
 * payload to each message. The link comes from a descriptor in the environment or from a keeper
 * spawned here. pump drains what has arrived and passes it to dispatch, which calls the hooks.
 * lock and unlock send a request and wait in await, which dispatches whatever else comes
 * meanwhile, so hooks can run inside those calls. When receive finds the channel closed, gone
 * resets the state and calls the lost hook.
 */
#include "platform/lock/keeper_link.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/lock/keeper/protocol.h"

namespace platform::lock {
namespace {

// The keeper answers a lock within its grab patience (about a second); far more
// than that means it is stuck, and the lock is refused.
constexpr int kAnswerPatienceMs = 5000;

// The bytes are overwritten before clear, which only sets the length to zero and would leave them
// in memory.
void Wipe(std::string& s) {
  if (!s.empty()) explicit_bzero(s.data(), s.size());
  s.clear();
}

}  // namespace

std::unique_ptr<KeeperLink> KeeperLink::FromEnvironment() {
  const char* value = std::getenv(NKVL_KEEPER_FD_ENV);
  const std::string_view early = std::getenv(NKVL_KEEPER_LOCKED_ENV) ? std::getenv(NKVL_KEEPER_LOCKED_ENV) : "";
  // early points into the environment's own string, so all that depends on it is worked out before
  // unsetenv below.
  const bool lockedAtStart = early == "1";
  std::optional<Outcome> refused;
  if (early == NKVL_KEEPER_START_KEYBOARD) refused = Outcome::KeyboardBusy;
  if (early == NKVL_KEEPER_START_POINTER) refused = Outcome::PointerBusy;
  char* end = nullptr;
  const long fd = value ? std::strtol(value, &end, 10) : -1;
  // The whole value must be a number, so 12x is refused, and 0 to 2 are left to the standard
  // streams.
  const bool number = value && end != value && *end == '\0' && fd > 2 && fd <= 65535;
  unsetenv(NKVL_KEEPER_FD_ENV);
  unsetenv(NKVL_KEEPER_LOCKED_ENV);
  if (!number || fcntl(static_cast<int>(fd), F_GETFD) < 0) return nullptr;
  // No program the program starts inherits it.
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  return std::unique_ptr<KeeperLink>(new KeeperLink(static_cast<int>(fd), lockedAtStart, refused));
}

namespace {

// The keeper's binary beside the program: in the build tree next to it, installed
// in the bin folder two up from the package's libexec folder.
std::string KeeperPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  // readlink writes no NUL, so the string is built from the length it gives.
  std::string dir(self, static_cast<std::size_t>(n));
  dir.erase(dir.rfind('/'));
  // For a program at /usr/libexec/x/prog the second place is /usr/libexec/x/../../bin/nkvl, that
  // is /usr/bin/nkvl.
  for (const char* place : {"/nkvl", "/../../bin/nkvl"}) {
    const std::string path = dir + place;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

}  // namespace

std::unique_ptr<KeeperLink> KeeperLink::Spawn() {
  const std::string path = KeeperPath();
  int pair[2];
  // SOCK_SEQPACKET keeps message boundaries, so one recv gives one message and no length has to be
  // sent.
  if (path.empty() || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
  // Its end kept open across the exec (a dup2 onto itself clears close-on-exec),
  // every other descriptor of ours closed on it.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], pair[1]);
  const std::string variable = std::string(NKVL_KEEPER_SERVE_ENV) + "=" + std::to_string(pair[1]);
  // The vector only borrows its strings: variable and path must live until posix_spawn has
  // returned.
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  // Were our copy of the keeper's end left open, the channel would not read as closed when the
  // keeper dies.
  close(pair[1]);
  if (failed != 0) {
    close(pair[0]);
    return nullptr;
  }
  return std::unique_ptr<KeeperLink>(new KeeperLink(pair[0], false));
}

KeeperLink::KeeperLink(int fd, bool locked, std::optional<Outcome> refused)
    : fd_(fd), locked_(locked), startRefusal_(refused) {}

KeeperLink::~KeeperLink() {
  if (fd_ >= 0) close(fd_);
}

void KeeperLink::setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

void KeeperLink::send(char type, std::string_view payload) {
  // A message that does not fit with its type byte is dropped without a word to the caller.
  if (fd_ < 0 || payload.size() + 1 > NKVL_KEEPER_MESSAGE_MAX) return;
  std::string message(1, type);
  message.append(payload);
  // MSG_NOSIGNAL turns a closed channel into an error instead of a SIGPIPE. That error is passed
  // over here; receive is where the loss is noticed.
  while (::send(fd_, message.data(), message.size(), MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
  Wipe(message);
}

// False means a timeout, an interrupted wait or a lost keeper; fd_ tells the last from the others.
// On true the message has at least its type byte, which dispatch and await read unchecked.
bool KeeperLink::receive(std::string& message, int timeoutMs) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  if (ready <= 0) return false;
  char buffer[NKVL_KEEPER_MESSAGE_MAX];
  const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  if (n <= 0) {
    gone();
    return false;
  }
  message.assign(buffer, static_cast<std::size_t>(n));
  // The message may be keys typed at the lock, so no copy stays on the stack.
  explicit_bzero(buffer, sizeof buffer);
  return true;
}

void KeeperLink::gone() {
  // The state is reset before the hook runs, so the hook already sees present() and locked()
  // false. await reads fd_ again afterwards, so the hook must leave this object alive.
  close(fd_);
  fd_ = -1;
  locked_ = false;
  if (hooks_.lost) hooks_.lost();
}

char KeeperLink::dispatch(const std::string& m) {
  const std::string_view payload = std::string_view(m).substr(1);
  switch (m[0]) {
    case KEEPER_PING: send(NKVL_TO_KEEPER_PONG, {}); break;
    case KEEPER_TYPED:
      if (hooks_.typed) hooks_.typed(payload);
      break;
    case KEEPER_BUTTON:
      // A payload of another size is ignored. The struct is copied out because the bytes in the
      // string need not be aligned for it.
      if (payload.size() == sizeof(keeper_button) && hooks_.button) {
        keeper_button b;
        std::memcpy(&b, payload.data(), sizeof b);
        hooks_.button(b.x, b.y, b.button, b.pressed != 0);
      }
      break;
    case KEEPER_LOCKED:
      // Unasked: another client destroyed the cover, and this is the new one.
      if (payload.size() == sizeof(std::uint32_t) && hooks_.coverChanged) {
        std::uint32_t cover;
        std::memcpy(&cover, payload.data(), sizeof cover);
        hooks_.coverChanged(cover);
      }
      break;
    default: break;
  }
  return m[0];
}

void KeeperLink::pump() {
  std::string m;
  while (receive(m, 0)) {
    dispatch(m);
    Wipe(m);
  }
}

std::string KeeperLink::await(std::string_view types) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerPatienceMs);
  std::string m;
  while (fd_ >= 0) {
    // The deadline is set once and the rest worked out each round, so a stream of other messages
    // cannot prolong the wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    if (!receive(m, static_cast<int>(left))) continue;
    // Tested before dispatch, so a KEEPER_LOCKED that answers lock is not taken for a changed
    // cover.
    if (types.find(m[0]) != std::string_view::npos) return m;
    // Keys typed meanwhile are the lock's all the same (an early lock's first keys).
    dispatch(m);
    Wipe(m);
  }
  // Empty when the time ran out or the keeper went; lock takes that as Refused.
  return {};
}

KeeperLink::Outcome KeeperLink::lock(bool hideDesktop, bool seeThrough, xcb_window_t* cover) {
  // The keeper waited its patience for that grab a moment ago.
  if (const std::optional<Outcome> refused = std::exchange(startRefusal_, std::nullopt)) return *refused;
  const char flags = static_cast<char>((hideDesktop ? NKVL_LOCK_HIDE_DESKTOP : 0u) | (seeThrough ? NKVL_LOCK_SEE_THROUGH : 0u));
  send(NKVL_TO_KEEPER_LOCK, std::string_view(&flags, 1));
  const std::string answer = await(std::string_view("lr", 2));
  // A full answer is five bytes: the type and a four-byte window id. On any other answer cover and
  // locked_ are not set.
  if (answer.size() == 1 + sizeof(std::uint32_t) && answer[0] == KEEPER_LOCKED) {
    std::uint32_t id;
    std::memcpy(&id, answer.data() + 1, sizeof id);
    *cover = id;
    locked_ = true;
    return Outcome::Locked;
  }
  if (answer.size() == 2 && answer[1] == KEEPER_REFUSED_KEYBOARD) return Outcome::KeyboardBusy;
  if (answer.size() == 2 && answer[1] == KEEPER_REFUSED_POINTER) return Outcome::PointerBusy;
  return Outcome::Refused;
}

void KeeperLink::unlock() {
  if (!locked_) return;
  send(NKVL_TO_KEEPER_UNLOCK, {});
  await(std::string_view("u", 1));
  // Cleared whether or not the answer came, so unlock ends within the patience of await.
  locked_ = false;
}

void KeeperLink::setPassword(std::string_view cp932) { send(NKVL_TO_KEEPER_PASSWORD, cp932); }

void KeeperLink::adopt(xcb_window_t window) {
  // The id goes as four bytes in the machine's own order, as both ends run on one host.
  const std::uint32_t id = window;
  send(NKVL_TO_KEEPER_ADOPT, std::string_view(reinterpret_cast<const char*>(&id), sizeof id));
}

}  // namespace platform::lock
