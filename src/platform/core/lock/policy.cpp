#include "platform/core/lock/policy.h"

#include <cstdio>
#include <utility>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/profile.h"
#include "platform/core/kernel/terminal.h"
#include "platform/core/lock/refusal.h"
#include "platform/extensions.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace platform {
namespace {

struct Policy {
  std::optional<std::string> login;  // what the login password lacks, latched for the run
  std::optional<ProgramRefusal> program;
};

Policy& State() {
  static Policy policy;
  return policy;
}

// The layer's texts come from the program's string table, in its language.
std::string Text(UINT id) {
  char buffer[512];
  LoadString(nullptr, id, buffer, sizeof buffer);
  return buffer;
}

// Measures, then writes: the first snprintf gives the length without the terminator, and the
// second puts its NUL over the string's own. A format with a single %s ignores b, and a failed
// measure gives an empty string.
std::string Format(const std::string& format, const std::string& a, const std::string& b = "") {
  const int n = std::snprintf(nullptr, 0, format.c_str(), a.c_str(), b.c_str());
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format.c_str(), a.c_str(), b.c_str());
  return out;
}

// Worded when it is told, in the language of whoever reads it (Text or TerminalText).
std::string ProfileMessage(const std::string& path, ProfileProblem problem, std::string (*Text)(UINT)) {
  // The name as the program writes names, so that the box shows it as it is.
  const std::string name = PathFromNative(path);
  switch (problem) {
    case ProfileProblem::kNoWindowsDirectory:
      return name.empty() ? Text(IDS_NO_WINDOWS_DIRECTORY) : Format(Text(IDS_FMT_WINDOWS_DIRECTORY), name);
    case ProfileProblem::kNotRegularFile: return Format(Text(IDS_FMT_PROFILE_UNREADABLE), name, Text(IDS_NOT_REGULAR_FILE));
    case ProfileProblem::kTooLarge: return Format(Text(IDS_FMT_PROFILE_UNREADABLE), name, Text(IDS_TOO_LARGE));
    case ProfileProblem::kNoPermission: return Format(Text(IDS_FMT_PROFILE_UNREADABLE), name, Text(IDS_NO_PERMISSION));
    case ProfileProblem::kKeyTwice: return Format(Text(IDS_FMT_PROFILE_UNREADABLE), name, Text(IDS_KEY_TWICE));
    case ProfileProblem::kUtf16: return Format(Text(IDS_FMT_PROFILE_UNREADABLE), name, Text(IDS_UTF16));
    case ProfileProblem::kReadError: break;
  }
  return Format(Text(IDS_FMT_PROFILE_UNREADABLE), name, Text(IDS_READ_ERROR));
}

}  // namespace

void NoteLoginPasswordUnavailable(const std::string& missing) {
  if (!State().login) State().login = missing;
}

void SetProgramRefusal(std::optional<ProgramRefusal> reason) { State().program = std::move(reason); }

std::optional<std::string> LockRefusal() {
  if (const auto& p = ProfileReadFailure()) return ProfileMessage(p->path, p->problem, Text);
  if (const auto& m = State().login) return Format(Text(IDS_FMT_LOGIN_UNAVAILABLE), PathFromNative(*m));
  if (const auto& r = State().program) return r->id ? Text(r->id) : r->text;
  return std::nullopt;
}

std::optional<std::string> LockRefusalForTerminal() {
  if (const auto& p = ProfileReadFailure()) return ProfileMessage(p->path, p->problem, TerminalText);
  if (const auto& m = State().login) return Format(TerminalText(IDS_FMT_LOGIN_UNAVAILABLE), PathFromNative(*m));
  if (const auto& r = State().program) return r->id ? TerminalText(r->id) : r->text;
  return std::nullopt;
}

bool MayRestore(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec || !rec->lock) return true;
  const std::optional<std::string> reason = LockRefusal();
  if (!reason) return true;
  RefuseLock(hWnd, *reason, LockRefusalForTerminal().value_or(*reason), MB_ICONHAND);
  return false;
}

void ResetLockPolicy() { State() = Policy{}; }

}  // namespace platform

void SetLockRefusal(LPCSTR message) {
  if (!message) return platform::SetProgramRefusal(std::nullopt);
  // A pointer value that fits in 16 bits is a string-table id, not an address: 0x0105 becomes id
  // 261. Null was dealt with above, so the id is never the 0 that means text.
  if (IS_INTRESOURCE(message)) return platform::SetProgramRefusal(platform::ProgramRefusal{{}, LOWORD(reinterpret_cast<std::uintptr_t>(message))});
  // The text is copied, so the caller's buffer may go after the call.
  platform::SetProgramRefusal(platform::ProgramRefusal{message, 0});
}
