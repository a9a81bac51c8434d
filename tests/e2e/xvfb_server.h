// A private X server for one test: Xvfb on a free display number, with the test's
// own screens and extensions. Stopped when the object goes.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace e2e {

// The display numbers the tests may take: $NKVL_TEST_DISPLAYS as FIRST-LAST
// (both included), 90-999 when unset; none when the value is malformed.
struct DisplayRange {
  int first, last;
};
std::optional<DisplayRange> ParseDisplayRange(const char* value);

class XvfbServer {
 public:
  // options as Xvfb takes them, e.g. {"-screen", "0", "1280x1024x24"}.
  explicit XvfbServer(const std::vector<std::string>& options);
  // Empty when no server could be started.
  const std::string& display() const { return display_; }

 private:
  // Starts Xvfb on display n; false when it did not take it.
  bool start(int n, const std::vector<std::string>& options);

  std::string display_;
  std::unique_ptr<ChildProcess> server_;
};

// Runs a program on the display and gives its exit status (-1: it did not end
// within 10 s).
int RunOn(const std::string& display, const std::string& path, const std::vector<std::string>& args);

}  // namespace e2e
