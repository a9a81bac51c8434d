// The account's login password, checked through PAM by a helper process of its
// own (nkvl-login-check), so that a slow module (a network account, a reader, a
// failure delay) never holds the caller: the caller polls one descriptor and reads
// what the helper said. On libc alone, for the program's layer and the keeper.
#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform::login {

// The helper's path (login_parts.h).
std::string HelperPath();

// Why no login password can be checked here: the missing file (the helper or the
// service's file), or empty when nothing is missing.
std::string MissingPart();

// What PAM said during a check: an information or an error for the user.
struct Message {
  bool error = false;
  std::string text;  // as the module gave it (UTF-8 on this system)
};

enum class Outcome { kRunning, kAccepted, kRejected };

// One check at a time. A helper that crashes, says nothing whole or outlives the
// bound is killed and reaped: a rejection, never an acceptance.
class LoginCheck {
 public:
  explicit LoginCheck(std::string helper = HelperPath(),
                      std::chrono::milliseconds bound = std::chrono::seconds(30));
  ~LoginCheck();
  LoginCheck(const LoginCheck&) = delete;
  LoginCheck& operator=(const LoginCheck&) = delete;

  // Starts checking `secret` (what was typed, UTF-8); a check still running is
  // given up first. False when no helper could be started: a rejection then.
  bool Start(std::string_view secret);
  bool Running() const { return pid_ > 0; }
  // Readable when the helper said something, ended or ran out of time: then call
  // Advance. -1 while no check runs.
  int Descriptor() const { return Running() ? poll_ : -1; }
  // Takes in what the helper said (never waits): its messages are added to
  // `messages`; the outcome once it is known, which also ends the check.
  Outcome Advance(std::vector<Message>& messages);
  // Gives the running check up (its helper killed).
  void Cancel();

 private:
  void Finish();

  std::string helper_;
  std::chrono::milliseconds bound_;
  int poll_ = -1;   // epoll: the helper's output and the timer
  int timer_ = -1;  // timerfd: the bound
  int out_ = -1;    // the helper's socket, non-blocking
  int proc_ = -1;   // pidfd: readable once the helper has ended
  pid_t pid_ = -1;
  std::string said_;  // what the helper wrote and was not taken yet
  int outcome_ = -1;  // its outcome record: 1 accepted, 0 rejected, -1 none yet
};

// The records the helper writes, one after the other: a kind byte, the length of
// the text in two bytes (high byte first), the text. The last one is the outcome.
inline constexpr char kInfoRecord = 'i';
inline constexpr char kErrorRecord = 'e';
inline constexpr char kOutcomeRecord = 'r';  // text "1": accepted, anything else: rejected
inline constexpr std::size_t kMaxRecordText = 1024;
// The longest text a check takes; longer is refused unread.
inline constexpr std::size_t kMaxSecret = 512;

}  // namespace platform::login
