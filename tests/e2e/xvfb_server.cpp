#include "xvfb_server.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace e2e {

XvfbServer::XvfbServer(const std::vector<std::string>& options) {
  // The server takes a free display number itself and says which once it takes
  // connections: a number picked here could be taken by another run meanwhile, and a
  // test would then talk to that run's server.
  int ready[2];
  if (pipe(ready) != 0) return;
  std::vector<std::string> args{"-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-noreset"};
  args.insert(args.end(), options.begin(), options.end());
  server_ = std::make_unique<ChildProcess>("/usr/bin/Xvfb", std::map<std::string, std::string>{}, args);
  close(ready[1]);
  std::string number;
  // Far above the tenth of a second a start takes: one start once named no display
  // within ten seconds, on a machine whose test cores were shared with busy loops.
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(30);
  for (char c = 0; c != '\n';) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fd{ready[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) != 1 || read(ready[0], &c, 1) != 1) break;
    if (c >= '0' && c <= '9') number += c;
  }
  close(ready[0]);
  if (number.empty()) {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const auto status = server_->waitForExit(std::chrono::milliseconds(0));
    const std::string how = status ? "it ended with status " + std::to_string(*status) : "it still runs";
    std::fprintf(stderr, "Xvfb named no display within %lld ms: %s\n", static_cast<long long>(waited.count()),
                 how.c_str());
    server_.reset();
    return;
  }
  display_ = ":" + number;
}

int RunOn(const std::string& display, const std::string& path, const std::vector<std::string>& args) {
  ChildProcess p(path, {{"DISPLAY", display}}, args);
  return p.waitForExit(std::chrono::seconds(10)).value_or(-1);
}

}  // namespace e2e
