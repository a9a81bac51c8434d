// A program started by a test, ended (TERM, then KILL) when the object goes.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class ChildProcess {
 public:
  // Where the program's standard output and error go: files, or the test's own
  // streams where a name is empty.
  struct Output {
    std::string out, err;
  };
  // Runs path with its arguments, the test's environment plus these variables, in
  // the test's working directory.
  ChildProcess(const std::string& path, const std::map<std::string, std::string>& env,
               const std::vector<std::string>& args = {}, const Output& output = {});
  pid_t pid() const { return pid_; }
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The exit status once the program has ended within the limit.
  std::optional<int> waitForExit(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The first child of a process (0: none): the program that nkvl, the keeper, started.
pid_t FirstChildOf(pid_t parent);

}  // namespace e2e
