// A private X server for one test: Xvfb on a free display number, with the test's
// own screens and extensions. Stopped when the object goes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace e2e {

class XvfbServer {
 public:
  // options as Xvfb takes them, e.g. {"-screen", "0", "1280x1024x24"}.
  explicit XvfbServer(const std::vector<std::string>& options);
  // Empty when no server could be started.
  const std::string& display() const { return display_; }

 private:
  std::string display_;
  std::unique_ptr<ChildProcess> server_;
};

// Runs a program on the display and gives its exit status (-1: it did not end
// within 10 s).
int RunOn(const std::string& display, const std::string& path, const std::vector<std::string>& args);

}  // namespace e2e
