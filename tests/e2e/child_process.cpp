/*
 * Forks and execs a program with a merged environment, then polls for its end and keeps the
 * decoded exit status. Once a wait has stored that status, later waits and the destructor go by it
 * and leave the pid alone, since a reaped pid may belong to another process. A failed exec is seen
 * only as exit status 127, a failed redirection as 126.
 */
#include "child_process.h"

#include <signal.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace e2e {

ChildProcess::ChildProcess(const std::string& path, const std::map<std::string, std::string>& env,
                           const std::vector<std::string>& args, const Output& output) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    // Inherited variables that env also names are dropped, so its value is the only one.
    if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
  }
  for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers reach into vars, which must stay unchanged until execve.
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Never outlive the test: an orphan would hold the test's output open and
    // keep the test runner waiting.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const auto& [name, fd] : {std::pair{&output.out, 1}, std::pair{&output.err, 2}}) {
      if (name->empty()) continue;
      const int file = open(name->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (file < 0 || dup2(file, fd) < 0) _exit(126);
      close(file);
    }
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGTERM);
  if (!waitForExit(std::chrono::seconds(3))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit) {
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      // Death by a signal gives 128 plus its number: SIGKILL (9) becomes 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return status_;
    }
    // Tested after waitpid, so even a zero limit looks once.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

pid_t FirstChildOf(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  pid_t child = 0;
  // A missing or empty list leaves child at 0.
  children >> child;
  return child;
}

}  // namespace e2e
