// A temporary directory removed with everything in it when the object goes, by the
// process that made it: a forked child that ends with exit() (a death test of the
// program's exit(1)) runs the destructors of the parent's objects too.
#pragma once
#include <string>

namespace nkvl_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  int owner_;  // the process id
};

// The Windows directory and working directory of the running test (see test_main).
const std::string& TestWindowsDir();
const std::string& TestWorkDir();

// Whole-file helpers for fixtures.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace nkvl_test
