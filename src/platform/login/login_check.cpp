/*
 * Carries the C client's answers over into C++ strings, messages and outcomes.
 */
#include "platform/login/login_check.h"

namespace platform::login {

std::string MissingPart() {
  char missing[4096];
  return nkvl_login_missing(missing, sizeof missing) ? missing : "";
}

Outcome LoginCheck::Advance(std::vector<Message>& messages) {
  const auto add = [](void* data, bool error, const char* text, std::size_t size) {
    // The text points into the client's buffer, which is shifted and wiped after the callback, and
    // has no NUL: hence the sized copy.
    static_cast<std::vector<Message>*>(data)->push_back(Message{error, std::string(text, size)});
  };
  switch (nkvl_login_check_advance(&check_, add, &messages)) {
    case NKVL_LOGIN_RUNNING: return Outcome::kRunning;
    case NKVL_LOGIN_ACCEPTED: return Outcome::kAccepted;
    case NKVL_LOGIN_REJECTED: break;
  }
  return Outcome::kRejected;
}

}  // namespace platform::login
