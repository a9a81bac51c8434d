#include "support/pam_stack.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <pwd.h>

#include "support/temp_dir.h"

namespace nkvl_test {
namespace {
std::string UserName() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw ? pw->pw_name : "root";
}
}  // namespace

std::string MatrixLines(const std::string& dir, const std::string& password) {
  const std::string passdb = dir + "/passdb";
  WriteFile(passdb, UserName() + ":" + password + ":windows-korvel\n");
  const std::string module = NKVL_PAM_WRAPPER_MODULES "/pam_matrix.so passdb=" + passdb + "\n";
  return "auth required " + module + "account required " + module;
}

std::string ChattyLines(bool info, bool error) {
  return std::string("auth optional " NKVL_PAM_WRAPPER_MODULES "/pam_chatty.so num_lines=1") +
         (info ? " info" : "") + (error ? " error" : "") + "\n";
}

std::string SleepLines(int seconds) {
  return "auth optional " NKVL_PAM_EXEC " quiet /bin/sleep " + std::to_string(seconds) + "\n";
}

PamStack::PamStack(const std::string& dir, const std::string& lines)
    : services_(dir + "/pam.d"), helper_(dir + "/login-check") {
  std::filesystem::create_directories(services_);
  WriteFile(services_ + "/windows-korvel", lines);
  // The sanitizers' runtime must come first among preloads, which pam_wrapper
  // cannot; they refuse its deep binding too (the version of Debian 12 reads its
  // switch under a sister wrapper's name, so both are given).
  WriteFile(helper_, "#!/bin/sh\n"
                     "export PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR='" + services_ + "'\n"
                     "export PAM_WRAPPER_DISABLE_DEEPBIND=1 UID_WRAPPER_DISABLE_DEEPBIND=1 ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"\n"
                     "LD_PRELOAD=" NKVL_PAM_WRAPPER_LIBRARY " exec '" NKVL_BINARY_DIR "/nkvl-login-check'\n");
  std::filesystem::permissions(helper_, std::filesystem::perms::owner_all);
}

std::vector<std::pair<std::string, std::string>> PamStack::Environment() const {
  return {{"PAM_WRAPPER", "1"}, {"PAM_WRAPPER_SERVICE_DIR", services_}, {"NKVL_LOGIN_CHECK", helper_}};
}

void PamStack::Export() const {
  for (const auto& [name, value] : Environment()) ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace nkvl_test
