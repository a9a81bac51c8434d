/*
 * Reads the test's profile through the same profile API the program uses, or as raw file text.
 */
#include "support/profile.h"

#include <cstdio>

#include "platform/win.h"
#include "support/temp_dir.h"

namespace nkvl_test {

std::string SlotKey(const char* format, int n) {
  char key[64];
  std::snprintf(key, sizeof key, format, n);
  return key;
}

std::string ProfileValue(const std::string& key, const char* fallback) {
  char value[4096];
  // The buffer limits a value to 4095 characters.
  GetProfileString(profile::kSection, key.c_str(), fallback, value, sizeof value);
  return value;
}

std::string WinIni() { return ReadFile(TestWindowsDir() + "/win.ini"); }

}  // namespace nkvl_test
