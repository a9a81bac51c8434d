#include "platform/login/login_check.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::login {
namespace {

// The PAM configuration directory: pam_wrapper's when a test turned it on.
std::string ServiceDirectory() {
  const char* wrapped = std::getenv("PAM_WRAPPER");
  const char* dir = std::getenv("PAM_WRAPPER_SERVICE_DIR");
  if (wrapped && std::strcmp(wrapped, "1") == 0 && dir && *dir) return dir;
  return "/etc/pam.d";
}

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string MissingPart() {
  const std::string helper = HelperPath();
  if (::access(helper.c_str(), X_OK) != 0) return helper;
  std::string service = ServiceDirectory() + "/" + kService;
  if (!IsRegularFile(service)) return service;
  return {};
}

Outcome LoginCheck::Advance(std::vector<Message>& messages) {
  const auto add = [](void* data, bool error, const char* text, std::size_t size) {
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
