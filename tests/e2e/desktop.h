// What the end-to-end tests look for on the screen: polling with a deadline, and a
// program's windows told apart by where they are.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "x_client.h"

namespace e2e {

template <class F>
bool Eventually(F condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The windows of one program, found by their title: the full-screen lock window,
// the desktop icon at the bottom left corner, and any other (a message box).
class ProgramWindows {
 public:
  ProgramWindows(XClient& x, std::string title) : x_(x), title_(std::move(title)) {}

  std::optional<WindowInfo> lockWindow() { return find(Kind::Lock); }
  std::optional<WindowInfo> icon() { return find(Kind::Icon); }
  std::optional<WindowInfo> box() { return find(Kind::Other); }

 private:
  enum class Kind { Lock, Icon, Other };
  std::optional<WindowInfo> find(Kind kind) {
    for (const WindowInfo& w : x_.viewableWindows(title_))
      if (kindOf(w) == kind) return w;
    return std::nullopt;
  }
  Kind kindOf(const WindowInfo& w) const {
    if (w.x == 0 && w.y == 0 && w.width == x_.screenWidth() && w.height == x_.screenHeight()) return Kind::Lock;
    if (w.x == 0 && w.y + w.height == x_.screenHeight()) return Kind::Icon;
    return Kind::Other;
  }

  XClient& x_;
  std::string title_;
};

}  // namespace e2e
