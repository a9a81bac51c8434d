// The login check for the program's layer: the shared client (login_client.h)
// with the caller's types.
#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/login/login_client.h"

namespace platform::login {

// The helper's path: the installed one, or the one $NKVL_LOGIN_CHECK names.
inline std::string HelperPath() { return nkvl_login_helper(); }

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
  explicit LoginCheck(const std::string& helper = HelperPath(),
                      std::chrono::milliseconds bound = std::chrono::milliseconds(NKVL_LOGIN_BOUND_MS)) {
    nkvl_login_check_init(&check_, helper.c_str(), static_cast<long>(bound.count()));
  }
  ~LoginCheck() { nkvl_login_check_destroy(&check_); }
  LoginCheck(const LoginCheck&) = delete;
  LoginCheck& operator=(const LoginCheck&) = delete;

  // Starts checking `secret` (what was typed, UTF-8); a check still running is
  // given up first. False when no helper could be started: a rejection then.
  bool Start(std::string_view secret) { return nkvl_login_check_start(&check_, secret.data(), secret.size()); }
  bool Running() const { return nkvl_login_check_running(&check_); }
  // Readable when the helper said something, ended or ran out of time: then call
  // Advance. -1 while no check runs.
  int Descriptor() const { return nkvl_login_check_descriptor(&check_); }
  // Takes in what the helper said (never waits): its messages are added to
  // `messages`; the outcome once it is known, which also ends the check.
  Outcome Advance(std::vector<Message>& messages);
  // Gives the running check up (its helper killed).
  void Cancel() { nkvl_login_check_cancel(&check_); }

 private:
  nkvl_login_check check_;
};

inline constexpr char kInfoRecord = NKVL_LOGIN_INFO_RECORD;
inline constexpr char kErrorRecord = NKVL_LOGIN_ERROR_RECORD;
inline constexpr char kOutcomeRecord = NKVL_LOGIN_OUTCOME_RECORD;
inline constexpr std::size_t kMaxRecordText = NKVL_LOGIN_MAX_RECORD_TEXT;
inline constexpr std::size_t kMaxSecret = NKVL_LOGIN_MAX_SECRET;

}  // namespace platform::login
