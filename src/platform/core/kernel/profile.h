// What the profile could not read during this run. A read that failed gave the
// caller its default in place of the file's value; whoever must not build on such
// stand-ins asks here (the lock's rules refuse locks; WriteProfileString refuses
// to write back).
#pragma once
#include <optional>
#include <string>

namespace platform {

// kKeyTwice: a key the program asked for is there more than once, so which value
// holds cannot be said; kUtf16: the text is UTF-16, no code page 932 at all.
enum class ProfileProblem { kNotRegularFile, kTooLarge, kNoPermission, kReadError, kNoWindowsDirectory, kKeyTwice, kUtf16 };

struct ProfileUnreadable {
  // A file-system name: the profile's; the Windows directory for
  // kNoWindowsDirectory, empty when none can be named.
  std::string path;
  ProfileProblem problem;
};

// The first read of this run that failed; none while every read has succeeded.
const std::optional<ProfileUnreadable>& ProfileReadFailure();
// Forgotten, as in a fresh process.
void ForgetProfileReadFailure();

}  // namespace platform
