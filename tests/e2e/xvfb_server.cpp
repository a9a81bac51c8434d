#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace e2e {
namespace {

bool Taken(int n) {
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n), lock = "/tmp/.X" + std::to_string(n) + "-lock";
  return access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0;
}

bool Answers(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

}  // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& options) {
  // Another run on this machine may take a number between our look and the start:
  // that server then ends at once, and the next number is tried.
  for (int n = 200; n < 260; ++n) {
    if (Taken(n)) continue;
    const std::string display = ":" + std::to_string(n);
    std::vector<std::string> args{display, "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), options.begin(), options.end());
    server_ = std::make_unique<ChildProcess>("/usr/bin/Xvfb", std::map<std::string, std::string>{}, args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && !server_->waitForExit(std::chrono::milliseconds(0))) {
      if (Answers(display)) {
        display_ = display;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    server_.reset();
  }
}

int RunOn(const std::string& display, const std::string& path, const std::vector<std::string>& args) {
  ChildProcess p(path, {{"DISPLAY", display}}, args);
  return p.waitForExit(std::chrono::seconds(10)).value_or(-1);
}

}  // namespace e2e
