// A PAM stack of a test's own, under pam_wrapper: a service file for the
// program's service in a directory of the test's, pam_matrix's account file, and a
// helper command that runs the build's nkvl-login-check with pam_wrapper preloaded
// (so that nothing else the test starts is). Environment() gives what the program
// needs to see that directory as PAM's.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace nkvl_test {

// Module lines of a service file.
std::string MatrixLines(const std::string& dir, const std::string& password);  // the caller's account
std::string ChattyLines(bool info, bool error);  // one message of each kind, then success
std::string SleepLines(int seconds);             // pam_exec: the module takes that long

class PamStack {
 public:
  // `dir`: the test's directory (the files go below it); `lines`: the service.
  PamStack(const std::string& dir, const std::string& lines);
  const std::string& helper() const { return helper_; }
  // PAM_WRAPPER and PAM_WRAPPER_SERVICE_DIR, for the program's own check.
  std::vector<std::pair<std::string, std::string>> Environment() const;
  // Sets them in this process (its children see them).
  void Export() const;

 private:
  std::string services_;
  std::string helper_;
};

}  // namespace nkvl_test
