#include "platform/core/lock/login_password.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/kernel/codepage.h"
#include "platform/core/lock/lock_state.h"
#include "platform/core/lock/policy.h"
#include "platform/core/lock/start_notice.h"
#include "platform/core/user/window_registry.h"
#include "platform/kernel.h"
#include "platform/login/login_check.h"
#include "platform/user.h"

namespace platform {
namespace {

// A text typed at the lock, in a buffer of its own that is wiped, never copied
// around by a container.
template <std::size_t N>
struct Typed {
  char bytes[N + 1] = {};
  std::size_t size = 0;
  bool overflowed = false;  // more was typed than it holds: no attempt
  std::string_view view() const { return {bytes, size}; }
  void Wipe() {
    SecureZeroMemory(bytes, sizeof bytes);
    size = 0;
    overflowed = false;
  }
  void Append(char c) {
    if (size == N) {
      overflowed = true;
      return;
    }
    bytes[size++] = c;
  }
  // Drops the oldest byte first when full (the lock window's own rule).
  void Push(char c) {
    if (size == N) std::memmove(bytes, bytes + 1, --size);
    bytes[size++] = c;
  }
  void TakeFrom(Typed& other) {
    Wipe();
    std::memcpy(bytes, other.bytes, sizeof bytes);
    size = other.size;
    overflowed = other.overflowed;
    other.Wipe();
  }
};

// What one attempt may hold in code page 932: its UTF-8 form (three bytes for a
// double-byte character at most) must fit the helper's bound.
constexpr std::size_t kAttemptBytes = login::kMaxSecret * 2 / 3;
// The lock window compares its password with the last 99 bytes before a Return.
constexpr std::size_t kWindowRuleBytes = 99;
// The lines of PAM messages shown at once: the latest.
constexpr std::size_t kShownLines = 4;

struct LoginPassword {
  bool on = false;
  char password[100] = {};  // the lock window's own (SetLockPassword)
  Typed<kAttemptBytes> attempt;    // since the last Return, as the user edited it
  Typed<kAttemptBytes> waiting;    // a Return's text while another is checked
  Typed<kWindowRuleBytes> window;  // what the lock window holds since its last Return
  HWND lock = nullptr;             // the window of the attempt under way
  std::string helper = login::HelperPath();
  std::unique_ptr<login::LoginCheck> check;
  int watched = -1;
  std::vector<std::string> shown;  // the messages on the lock

  ~LoginPassword() { WipeAll(); }
  void WipeAll() {
    attempt.Wipe();
    waiting.Wipe();
    window.Wipe();
  }
};

LoginPassword& State() {
  static LoginPassword state;
  return state;
}

void Watch(int fd) {
  LoginPassword& s = State();
  if (s.watched == fd) return;
  if (s.watched >= 0) CurrentBackend().watchDescriptor(s.watched, false);
  s.watched = fd;
  if (fd >= 0) CurrentBackend().watchDescriptor(fd, true);
}

void Show(HWND hWnd) {
  std::string text;
  for (const std::string& line : State().shown) text += (text.empty() ? "" : "\n") + line;
  CurrentBackend().lockMessage(hWnd, text);
}

void ClearMessages(HWND hWnd) {
  if (State().shown.empty()) return;
  State().shown.clear();
  Show(hWnd);
}

void Post(HWND hWnd, std::string_view bytes) {
  for (const char b : bytes) PostMessage(hWnd, WM_CHAR, static_cast<unsigned char>(b), 0);
}

// Sends the attempt to a new helper; one that cannot start is a failed attempt.
void StartCheck(HWND hWnd, Typed<kAttemptBytes>& text) {
  LoginPassword& s = State();
  const bool usable = text.size > 0 && !text.overflowed;
  std::string secret = usable ? Cp932ToUtf8(text.view()) : std::string();
  text.Wipe();
  if (!usable) return;
  if (!s.check) s.check = std::make_unique<login::LoginCheck>(s.helper);
  s.lock = hWnd;
  const bool started = s.check->Start(secret);
  SecureZeroMemory(secret.data(), secret.size());
  Watch(started ? s.check->Descriptor() : -1);
}

void Submit(HWND hWnd) {
  LoginPassword& s = State();
  if (s.check && s.check->Running()) {
    s.waiting.TakeFrom(s.attempt);  // a later Return replaces an earlier one waiting
    return;
  }
  StartCheck(hWnd, s.attempt);
}

void EndAttempts() {
  LoginPassword& s = State();
  if (s.check) s.check->Cancel();
  Watch(-1);
  s.WipeAll();
  if (s.lock) ClearMessages(s.lock);
  s.lock = nullptr;
}

// The user's editing of the attempt: Backspace takes the last character back,
// Escape and Ctrl+U start again.
void Edit(Typed<kAttemptBytes>& text, char c) {
  if (c == '\b') {
    std::size_t last = 0;
    for (std::size_t at = 0; at < text.size; at += Cp932CharWidth(text.view().substr(at))) last = at;
    SecureZeroMemory(text.bytes + last, text.size - last);
    text.size = last;
    return;
  }
  if (c == 27 || c == 21) {
    text.Wipe();
    return;
  }
  text.Append(c);
}

}  // namespace

void UseLoginPassword() {
  State().on = true;
  const std::string missing = login::MissingPart();
  if (!missing.empty()) NoteLoginPasswordUnavailable(missing);
}

bool LoginPasswordOn() { return State().on; }

void ResetLoginPassword() {
  EndAttempts();
  LoginPassword& s = State();
  s.check.reset();
  s.on = false;
  SecureZeroMemory(s.password, sizeof s.password);
  s.helper = login::HelperPath();
}

bool LoginPasswordTakes(HWND hWnd, std::string_view cp932) {
  LoginPassword& s = State();
  if (!s.on || !LockCovers(hWnd)) return false;
  const bool ownPassword = s.password[0] != '\0';
  for (const char c : cp932) {
    ClearMessages(hWnd);  // until the next key
    if (c != '\r') {
      Edit(s.attempt, c);
      // Without a password of its own the window would only keep the bytes.
      if (ownPassword) {
        s.window.Push(c);
        Post(hWnd, {&c, 1});
      }
      continue;
    }
    // The window's own rule: its password within the last bytes before a Return.
    const bool windowUnlocks =
        ownPassword && s.window.view().find(std::string_view(s.password)) != std::string_view::npos;
    s.window.Wipe();
    if (ownPassword) PostMessage(hWnd, WM_CHAR, '\r', 0);  // it unlocks, or empties its text
    if (windowUnlocks) {
      EndAttempts();
      continue;
    }
    Submit(hWnd);
  }
  return true;
}

void LoginCheckReadable(int fd) {
  LoginPassword& s = State();
  if (!s.check || fd != s.watched) return;
  std::vector<login::Message> messages;
  const login::Outcome outcome = s.check->Advance(messages);
  const HWND hWnd = s.lock;
  if (!LockCovers(hWnd)) return EndAttempts();
  for (login::Message& m : messages) s.shown.push_back(std::move(m.text));
  if (s.shown.size() > kShownLines) s.shown.erase(s.shown.begin(), s.shown.end() - kShownLines);
  if (!messages.empty()) Show(hWnd);
  if (outcome == login::Outcome::kRunning) return;
  Watch(-1);
  if (outcome == login::Outcome::kAccepted) {
    // What the window's own rule unlocks on; a Return alone without a password.
    Post(hWnd, s.password);
    PostMessage(hWnd, WM_CHAR, '\r', 0);
    s.attempt.Wipe();
    s.waiting.Wipe();
    return;
  }
  if (s.waiting.size > 0 || s.waiting.overflowed) StartCheck(hWnd, s.waiting);
}

void LoginPasswordUnlocked() {
  if (State().on) EndAttempts();
}

}  // namespace platform

void SetLockPassword(LPCSTR password) {
  char* own = platform::State().password;
  SecureZeroMemory(own, sizeof platform::State().password);
  if (password) platform::CopyCp932(password, own, sizeof platform::State().password);
  platform::NoteLockPassword(own);
  // Whatever holds the lock beside the program (the keeper) opens on it too, should
  // the program stop while locked.
  platform::CurrentBackend().setLockPassword(own);
}
