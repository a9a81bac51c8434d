// What a test needs of the machine it runs on. Where CI runs (CI=true) a test that
// lacks it fails, so that a CI machine without a display, an X server or a font
// cannot pass by skipping; elsewhere it is skipped and says why.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace nkvl_test {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

}  // namespace nkvl_test

// In a test body or SetUp: fails (under CI) or skips when the condition is false.
#define NKVL_REQUIRE(condition, why)                                     \
  do {                                                                   \
    if (!(condition)) {                                                  \
      if (::nkvl_test::InCi()) FAIL() << (why) << " (CI=true: no skip)"; \
      GTEST_SKIP() << (why);                                             \
    }                                                                    \
  } while (0)

// The end-to-end tests' display.
#define NKVL_REQUIRE_DISPLAY() NKVL_REQUIRE(std::getenv("DISPLAY"), "needs an X display in $DISPLAY")
// A nkvl_test::SmallDisk that could be mounted.
#define NKVL_REQUIRE_TMPFS(disk) \
  NKVL_REQUIRE((disk).mounted(), "needs the right to mount a tmpfs (root or CAP_SYS_ADMIN) for a full disk")
