/*
 * Keeps up to two finished messages against a lock, the profile's and the program's, and shows the
 * standing one when a lock window is about to be restored. NoteProfileUnreadable words its message
 * at once and SetLockRefusal stores the program's; LockRefusal puts the profile's first, and both
 * MayRestore and GetLockRefusal read it from there.
 */
#include "platform/core/lock_policy.h"

#include <cstdio>
#include <cstring>

#include "platform/core/codepage.h"
#include "platform/core/profile_text.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/texts.h"

namespace platform {
namespace {

struct Policy {
  std::optional<std::string> profile;  // latched for the run
  std::optional<std::string> program;
};

Policy& State() {
  static Policy policy;
  return policy;
}

std::string Format(const char* format, const std::string& a, const char* b = "") {
  // This call only measures; the length leaves out the terminator, for which the second call is
  // given one byte more.
  const int n = std::snprintf(nullptr, 0, format, a.c_str(), b);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b);
  return out;
}

std::string ProfileMessage(const std::string& path, ProfileProblem problem) {
  // The name as the program writes names, so that the box shows it as it is.
  const std::string name = PathFromNative(path);
  switch (problem) {
    case ProfileProblem::kNoWindowsDirectory:
      return name.empty() ? texts::kMsgNoWindowsDirectory : Format(texts::kFmtNoWindowsDirectory, name);
    case ProfileProblem::kNotRegularFile: return Format(texts::kFmtProfileUnreadable, name, texts::kReasonNotRegularFile);
    case ProfileProblem::kTooLarge: return Format(texts::kFmtProfileUnreadable, name, texts::kReasonTooLarge);
    case ProfileProblem::kNoPermission: return Format(texts::kFmtProfileUnreadable, name, texts::kReasonNoPermission);
    case ProfileProblem::kReadError: break;
  }
  return Format(texts::kFmtProfileUnreadable, name, texts::kReasonReadError);
}

}  // namespace

void NoteProfileUnreadable(const std::string& path, ProfileProblem problem) {
  // Worded only for the first problem; later ones leave the message as it is.
  if (!State().profile) State().profile = ProfileMessage(path, problem);
}

bool ProfileWasUnreadable() { return State().profile.has_value(); }

void SetProgramRefusal(std::optional<std::string> message) { State().program = std::move(message); }

std::optional<std::string> LockRefusal() { return State().profile ? State().profile : State().program; }

// A lock is known by its looks: a topmost popup that covers the whole desktop. On a desktop of
// 1920 by 1080 at 0,0 a window from -1,-1 to 1921,1081 counts, one whose bottom is 1079 does not.
bool IsLockWindow(const WindowRecord& rec, const RECT& desktop) {
  return (rec.style & WS_POPUP) && (rec.exStyle & WS_EX_TOPMOST) && rec.rect.left <= desktop.left &&
         rec.rect.top <= desktop.top && rec.rect.right >= desktop.right && rec.rect.bottom >= desktop.bottom;
}

bool MayRestore(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec || !IsLockWindow(*rec, CurrentBackend().desktopRect())) return true;
  const std::optional<std::string> reason = LockRefusal();
  if (!reason) return true;
  MessageBox(nullptr, reason->c_str(), texts::kCaption, MB_OK | MB_ICONHAND);
  return false;
}

void ResetLockPolicy() { State() = Policy{}; }

}  // namespace platform

int GetLockRefusal(LPSTR out, int size) {
  const std::optional<std::string> reason = platform::LockRefusal();
  if (out && size > 0) {
    // One byte of size is kept for the terminator, so size 1 gives an empty string. Without a
    // reason n is 0, and the copy below must not touch the empty optional.
    const std::size_t n = reason ? platform::profile::Cp932Prefix(*reason, static_cast<std::size_t>(size) - 1) : 0;
    if (n) std::memcpy(out, reason->data(), n);
    out[n] = '\0';
  }
  // The whole length, even when the copy was cut short, so the caller can compare it with its
  // size; 0 for no reason or an empty one.
  return reason ? static_cast<int>(reason->size()) : 0;
}

void SetLockRefusal(LPCSTR message) {
  platform::SetProgramRefusal(message ? std::optional<std::string>(message) : std::nullopt);
}
