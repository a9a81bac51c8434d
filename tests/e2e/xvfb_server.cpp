#include "xvfb_server.h"

#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace e2e {
namespace {

constexpr DisplayRange kDefaultDisplays{90, 999};
constexpr int kLastDisplay = 65535 - 6000;  // display n listens on TCP port 6000 + n

// A display another server holds (or held: a stale lock is left to its owner).
bool InUse(int n) {
  std::error_code ignored;
  const std::string number = std::to_string(n);
  return std::filesystem::exists("/tmp/.X11-unix/X" + number, ignored) ||
         std::filesystem::exists("/tmp/.X" + number + "-lock", ignored);
}

}  // namespace

std::optional<DisplayRange> ParseDisplayRange(const char* value) {
  if (!value || !*value) return kDefaultDisplays;
  const char* end = value + std::strlen(value);
  DisplayRange range{};
  auto [dash, e1] = std::from_chars(value, end, range.first);
  if (e1 != std::errc() || dash == end || *dash != '-') return std::nullopt;
  auto [rest, e2] = std::from_chars(dash + 1, end, range.last);
  if (e2 != std::errc() || rest != end || range.first < 0 || range.first > range.last || range.last > kLastDisplay)
    return std::nullopt;
  return range;
}

XvfbServer::XvfbServer(const std::vector<std::string>& options) {
  const char* value = std::getenv("NKVL_TEST_DISPLAYS");
  const std::optional<DisplayRange> range = ParseDisplayRange(value);
  if (!range) {
    std::fprintf(stderr, "NKVL_TEST_DISPLAYS=%s: want FIRST-LAST, such as 200-299\n", value);
    return;
  }
  // The server's own lock file decides: another run that took the number between
  // the check and the start makes this server end, and the next number is tried.
  for (int n = range->first; n <= range->last; ++n)
    if (!InUse(n) && start(n, options)) return;
  std::fprintf(stderr, "no free display in %d-%d\n", range->first, range->last);
}

bool XvfbServer::start(int n, const std::vector<std::string>& options) {
  // The server names its display on this pipe once it takes connections; it ends
  // at once when the display is taken.
  int ready[2];
  if (pipe(ready) != 0) return false;
  std::vector<std::string> args{":" + std::to_string(n), "-displayfd", std::to_string(ready[1]),
                                "-nolisten", "tcp", "-noreset"};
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
  if (number == std::to_string(n)) {
    display_ = ":" + number;
    return true;
  }
  // Ended (its display was taken), or hung: either way the next number is tried.
  if (!server_->waitForExit(std::chrono::seconds(1))) {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::fprintf(stderr, "Xvfb :%d named no display within %lld ms and still runs\n", n,
                 static_cast<long long>(waited.count()));
  }
  server_.reset();
  return false;
}

int RunOn(const std::string& display, const std::string& path, const std::vector<std::string>& args) {
  ChildProcess p(path, {{"DISPLAY", display}}, args);
  return p.waitForExit(std::chrono::seconds(10)).value_or(-1);
}

}  // namespace e2e
