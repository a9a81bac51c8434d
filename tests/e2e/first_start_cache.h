// What a first start of the program leaves in its Windows directory (the pattern
// file it computes, win.ini), kept beside the tests' build for that build of the
// program: each test runs in a process of its own, and one that is not about the
// first start needs only what it leaves. The first test that asks makes it.
#pragma once
#include <string>

namespace e2e {

// Copies the files kept under this name into the Windows directory, its name in
// win.ini instead of the one they were made in; false when none are kept yet.
bool CopyFirstStart(const std::string& kind, const std::string& windowsDir);
// Keeps the files a first start left in the Windows directory under this name.
void KeepFirstStart(const std::string& kind, const std::string& windowsDir);

}  // namespace e2e
