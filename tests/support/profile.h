// The program's profile section as the tests read it, with the names of
// shell/profile_keys.h.
#pragma once
#include <string>

#include "common/profile_keys.h"

namespace nkvl_test {

// The key of slot n for a key format with one %d (profile::kColorKeyFormat,
// profile::kSoundKeyFormat).
std::string SlotKey(const char* format, int n);

// The value of key in the program's section, or fallback when it has none.
std::string ProfileValue(const std::string& key, const char* fallback = "");

// The whole win.ini of the running test's Windows directory.
std::string WinIni();

}  // namespace nkvl_test
