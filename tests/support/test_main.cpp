// Test entry: every test gets a fresh Windows directory ($NKVL_WINDIR) and working
// directory, so no test ever touches the user's profile or home; the headless
// back end is installed for code that needs one, and the layer starts afresh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/core/backend.h"
#include "platform/core/process_state.h"
#include "platform/headless/headless_backend.h"
#include "support/temp_dir.h"

namespace nkvl_test {
namespace {

std::string g_windir;
std::string g_workdir;

class IsolationListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    windir_ = std::make_unique<TempDir>();
    workdir_ = std::make_unique<TempDir>();
    g_windir = windir_->path();
    g_workdir = workdir_->path();
    setenv("NKVL_WINDIR", g_windir.c_str(), 1);
    // What one test left in the layer (a class, a window, a queued message) is
    // gone before the next, whatever order they run in.
    platform::ResetProcessState();
    platform::headless::Instance() = platform::headless::HeadlessBackend{};
    char buf[4096];
    original_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(g_workdir.c_str()) != 0) std::abort();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (chdir(original_.c_str()) != 0) std::abort();
    windir_.reset();
    workdir_.reset();
  }

 private:
  std::unique_ptr<TempDir> windir_;
  std::unique_ptr<TempDir> workdir_;
  std::string original_;
};

}  // namespace

const std::string& TestWindowsDir() { return g_windir; }
const std::string& TestWorkDir() { return g_workdir; }

}  // namespace nkvl_test

int main(int argc, char** argv) {
  // Test discovery runs the binary without the test environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Never fall back on the user's home, even in a test that forgets the listener.
  unsetenv("XDG_CONFIG_HOME");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new nkvl_test::IsolationListener);
  platform::headless::HeadlessBackend backend;
  platform::SetBackend(&backend);
  return RUN_ALL_TESTS();
}
