#include "platform/login/login_check.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/login/login_parts.h"

extern char** environ;

namespace platform::login {
namespace {

// What the helper may write at most before its outcome: a few messages.
constexpr std::size_t kMaxSaid = 16 * 1024;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Helpers that were killed but had not ended yet: reaped later, never waited for
// (one in an uninterruptible sleep must not hold the caller).
std::vector<pid_t>& Unreaped() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapKilled() {
  auto& pids = Unreaped();
  std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void Kill(pid_t pid) {
  ::kill(pid, SIGKILL);
  if (::waitpid(pid, nullptr, WNOHANG) == 0) Unreaped().push_back(pid);
}

}  // namespace

std::string HelperPath() { return nkvl_login_helper(); }

std::string MissingPart() {
  char missing[4096];
  return nkvl_login_missing(missing, sizeof missing) ? missing : "";
}

LoginCheck::LoginCheck(std::string helper, std::chrono::milliseconds bound)
    : helper_(std::move(helper)), bound_(bound) {
  poll_ = ::epoll_create1(EPOLL_CLOEXEC);
  timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (poll_ >= 0 && timer_ >= 0) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = timer_;
    ::epoll_ctl(poll_, EPOLL_CTL_ADD, timer_, &ev);
  }
}

LoginCheck::~LoginCheck() {
  Cancel();
  ReapKilled();
  CloseFd(timer_);
  CloseFd(poll_);
}

bool LoginCheck::Start(std::string_view secret) {
  Cancel();
  ReapKilled();
  if (poll_ < 0 || timer_ < 0 || secret.size() > kMaxSecret) return false;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  // The helper gets its end as its input and output and nothing else of ours: no
  // other descriptor, default signal handling, no blocked signal.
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
  char* argv[] = {helper_.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, helper_.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pair[1]);
  if (spawned != 0) {
    ::close(pair[0]);
    return false;
  }
  pid_ = pid;
  out_ = pair[0];
  proc_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // (glibc's own declaration lacks C linkage)
  // The text fits the socket's buffer whole: the send never waits for the helper.
  const bool sent = proc_ >= 0 && ::send(out_, secret.data(), secret.size(), MSG_NOSIGNAL) ==
                                      static_cast<ssize_t>(secret.size());
  ::shutdown(out_, SHUT_WR);
  ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = out_;
  const bool watched = ::epoll_ctl(poll_, EPOLL_CTL_ADD, out_, &ev) == 0 &&
                       (ev.data.fd = proc_, ::epoll_ctl(poll_, EPOLL_CTL_ADD, proc_, &ev) == 0);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(bound_).count();
  itimerspec due{};
  due.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
  due.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
  if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0) due.it_value.tv_nsec = 1;
  if (!sent || !watched || ::timerfd_settime(timer_, 0, &due, nullptr) != 0) {
    Cancel();
    return false;
  }
  return true;
}

Outcome LoginCheck::Advance(std::vector<Message>& messages) {
  if (!Running()) return Outcome::kRejected;
  // Whether it ended first: then everything it wrote is in the socket already.
  int status = 0;
  const pid_t waited = ::waitpid(pid_, &status, WNOHANG);
  const bool ended = waited != 0;  // -1: reaped by someone else, its status unknown
  // At its end the output stays readable for ever (an end of file): it is no
  // longer watched then.
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(out_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      said_.append(buffer, static_cast<std::size_t>(n));
      if (said_.size() > kMaxSaid) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ::epoll_ctl(poll_, EPOLL_CTL_DEL, out_, nullptr);
    break;
  }
  bool broken = said_.size() > kMaxSaid;
  std::size_t at = 0;
  while (!broken && said_.size() - at >= 3) {
    const char kind = said_[at];
    const std::size_t length =
        (static_cast<std::size_t>(static_cast<unsigned char>(said_[at + 1])) << 8) | static_cast<unsigned char>(said_[at + 2]);
    if (length > kMaxRecordText || (kind != kInfoRecord && kind != kErrorRecord && kind != kOutcomeRecord)) {
      broken = true;
      break;
    }
    if (said_.size() - at - 3 < length) break;
    std::string text = said_.substr(at + 3, length);
    at += 3 + length;
    if (kind == kOutcomeRecord) {
      outcome_ = text == "1" ? 1 : 0;
      broken = at != said_.size();  // nothing may follow the outcome
      break;
    }
    if (outcome_ >= 0) {
      broken = true;
      break;
    }
    messages.push_back(Message{kind == kErrorRecord, std::move(text)});
  }
  said_.erase(0, at);

  std::uint64_t expiries = 0;
  const bool late = ::read(timer_, &expiries, sizeof expiries) == static_cast<ssize_t>(sizeof expiries);
  if (!ended && !broken && !late) return Outcome::kRunning;
  if (!ended) Kill(pid_);
  const bool accepted = waited == pid_ && !broken && outcome_ == 1 && said_.empty() && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
  pid_ = -1;
  Finish();
  return accepted ? Outcome::kAccepted : Outcome::kRejected;
}

void LoginCheck::Cancel() {
  if (pid_ > 0) Kill(pid_);
  pid_ = -1;
  Finish();
}

void LoginCheck::Finish() {
  if (out_ >= 0) ::epoll_ctl(poll_, EPOLL_CTL_DEL, out_, nullptr);
  if (proc_ >= 0) ::epoll_ctl(poll_, EPOLL_CTL_DEL, proc_, nullptr);
  CloseFd(out_);
  CloseFd(proc_);
  if (timer_ >= 0) {
    const itimerspec off{};
    ::timerfd_settime(timer_, 0, &off, nullptr);
    std::uint64_t expiries = 0;
    [[maybe_unused]] const ssize_t n = ::read(timer_, &expiries, sizeof expiries);
  }
  explicit_bzero(said_.data(), said_.size());
  said_.clear();
  outcome_ = -1;
}

}  // namespace platform::login
