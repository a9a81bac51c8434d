// The log the test fixtures (small programs on the desktop back end) write for the
// end-to-end tests, one line per thing that arrived, to the file named by
// $NKVL_FIXTURE_LOG; and the tests' side, reading it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace e2e {

// In a fixture: one line, printf style; nothing without $NKVL_FIXTURE_LOG.
__attribute__((format(printf, 1, 2))) void FixtureLog(const char* format, ...);

// In a test: the log of a fixture started with NKVL_FIXTURE_LOG=path().
class FixtureLogReader {
 public:
  explicit FixtureLogReader(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  std::vector<std::string> lines() const;
  bool hasLine(const std::string& line) const;
  // The lines from the marked one on, once `last` has come (or all there are when it
  // does not come within five seconds).
  std::vector<std::string> linesUntil(std::size_t from, const std::string& last) const;

 private:
  std::string path_;
};

}  // namespace e2e
