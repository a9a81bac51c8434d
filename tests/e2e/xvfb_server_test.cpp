// The tests' X servers take their displays from the range the user sets, never
// one in use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "xvfb_server.h"

namespace {

TEST(DisplayRange, TakesFirstDashLastAndRefusesTheRest) {
  struct Case {
    const char* value;
    bool ok;
    int first, last;
  };
  const Case cases[] = {
      {nullptr, true, 90, 999}, {"", true, 90, 999},  {"200-299", true, 200, 299}, {"7-7", true, 7, 7},
      {"299-200", false, 0, 0}, {"200", false, 0, 0}, {"200-", false, 0, 0},       {"-5-9", false, 0, 0},
      {"1-2x", false, 0, 0},    {" 1-2", false, 0, 0}, {"0-59536", false, 0, 0},   {"1-99999999999", false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto range = e2e::ParseDisplayRange(c.value);
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    ASSERT_EQ(range.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(range->first, c.first);
      EXPECT_EQ(range->last, c.last);
    }
  }
}

// Restores the variable as the test found it.
class DisplaysSet {
 public:
  DisplaysSet() {
    if (const char* v = std::getenv("NKVL_TEST_DISPLAYS")) before_ = v;
  }
  ~DisplaysSet() {
    if (before_.empty()) unsetenv("NKVL_TEST_DISPLAYS");
    else setenv("NKVL_TEST_DISPLAYS", before_.c_str(), 1);
  }
  void set(int first, int last) {
    setenv("NKVL_TEST_DISPLAYS", (std::to_string(first) + "-" + std::to_string(last)).c_str(), 1);
  }

 private:
  std::string before_;
};

TEST(XvfbServer, StaysInTheRangeAndStepsOverADisplayInUse) {
  DisplaysSet displays;
  const auto range = e2e::ParseDisplayRange(std::getenv("NKVL_TEST_DISPLAYS"));
  ASSERT_TRUE(range);
  const std::vector<std::string> screen{"-screen", "0", "320x240x24"};
  e2e::XvfbServer first(screen);
  ASSERT_FALSE(first.display().empty()) << "no Xvfb";
  const int n = std::stoi(first.display().substr(1));
  EXPECT_GE(n, range->first);
  EXPECT_LE(n, range->last);

  // Only its display allowed: taken, so none.
  displays.set(n, n);
  EXPECT_EQ(e2e::XvfbServer(screen).display(), "");
  // From its display on: the next free one after it.
  if (n < range->last) {
    displays.set(n, range->last);
    e2e::XvfbServer second(screen);
    ASSERT_FALSE(second.display().empty());
    const int m = std::stoi(second.display().substr(1));
    EXPECT_GT(m, n);
    EXPECT_LE(m, range->last);
  }
}

}  // namespace
