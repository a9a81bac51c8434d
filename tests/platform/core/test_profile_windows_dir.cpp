/*
 * Checks where the Windows directory is placed, how its path is copied out and what happens when
 * it cannot be made. Environment variables are the shared state: the tests change them through
 * scoped guards, then call the platform functions, which are expected to follow the new values on
 * the next call. The profile functions are checked against the same directory, since win.ini is
 * expected inside it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/kernel.h"
#include "support/temp_dir.h"

namespace {

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  // Empty optional means the variable was unset, which is restored differently from a variable set
  // to "".
  std::optional<std::string> old_;
};

std::string WindowsDir() {
  char buf[4096];
  const UINT n = GetWindowsDirectory(buf, sizeof buf);
  EXPECT_EQ(n, std::strlen(buf));
  return buf;
}

TEST(WindowsDirectory, ComesFromTheEnvironmentAndIsCreatedOwnerOnly) {
  nkvl_test::TempDir base;
  const std::string b = base.path();
  struct Case {
    const char* name;
    std::optional<std::string> windir, xdg;
    std::string expected;
  };
  const Case cases[] = {
      {"NKVL_WINDIR, nested and with trailing slashes", b + "/w/x//", b + "/xdg", b + "/w/x"},
      {"empty NKVL_WINDIR: XDG_CONFIG_HOME", "", b + "/xdg", b + "/xdg/windows-korvel"},
      {"neither: HOME", std::nullopt, std::nullopt, b + "/home/.config/windows-korvel"},
      {"relative XDG_CONFIG_HOME is ignored", std::nullopt, "rel", b + "/home/.config/windows-korvel"},
  };
  const ScopedEnv home("HOME", (b + "/home").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both guards end with each pass, so no case sees the previous one's values.
    const ScopedEnv windir("NKVL_WINDIR", c.windir ? c.windir->c_str() : nullptr);
    const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg ? c.xdg->c_str() : nullptr);
    EXPECT_EQ(WindowsDir(), c.expected);
    struct stat st{};
    ASSERT_EQ(stat(c.expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The profile lives there.
    EXPECT_TRUE(WriteProfileString("S", "K", "v"));
    EXPECT_TRUE(std::filesystem::exists(c.expected + "/win.ini"));
  }
}

TEST(WindowsDirectory, CopyIsBoundedAndReportsTheSizeNeeded) {
  const std::string dir = nkvl_test::TestWindowsDir();
  const auto len = static_cast<UINT>(dir.size());
  struct Case {
    UINT size;
    UINT result;
    std::string copied;
  };
  // A buffer of len + 1 holds the path and its NUL, giving len. One byte less gives len + 1, the
  // size needed, and a copy cut to len - 1 characters.
  const Case cases[] = {
      {len + 1, len, dir},
      {len, len + 1, dir.substr(0, len - 1)},
      {1, len + 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string buf(len + 8, '#');
    EXPECT_EQ(GetWindowsDirectory(buf.data(), c.size), c.result);
    EXPECT_EQ(std::string(buf.c_str()), c.copied);
    // Bytes from c.size on must keep their filler; with size len + 1, seven of the len + 8 remain.
    EXPECT_EQ(buf.substr(c.size), std::string(buf.size() - c.size, '#'));
  }
  char untouched = '#';
  EXPECT_EQ(GetWindowsDirectory(&untouched, 0), len + 1);
  EXPECT_EQ(untouched, '#');
}

TEST(WindowsDirectory, ADirectoryThatCannotBeMadeIsAFailure) {
  const std::string file = nkvl_test::TestWorkDir() + "/plain-file";
  nkvl_test::WriteFile(file, "x");
  // A regular file cannot have a subdirectory, so creation must fail.
  const ScopedEnv windir("NKVL_WINDIR", (file + "/sub").c_str());
  // Starts non-empty so that the later check for "" proves the failed call cleared it.
  char buf[64] = "#";
  EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(WriteProfileString("S", "K", "v"));
  EXPECT_EQ(GetProfileString("S", "K", "dflt", buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "dflt");
}

}  // namespace
