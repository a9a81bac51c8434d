// What the end-to-end tests look for on the screen: polling with a deadline, and a
// program's windows told apart by where they are.
#pragma once
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "x_client.h"

namespace e2e {

// The one wait of the end-to-end tests: polls until the condition holds, for at
// most `limit`. Its caller says what did not come:
//   ASSERT_TRUE(Eventually([&] { return ...; })) << "the lock window did not come";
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

// A popup of a program (a menu, a list's drop-down) has opened and takes the keys:
// it is mapped, and the program has answered a ping sent after that, so its grab,
// asked for with the map, is in place. Keys sent before would go elsewhere.
inline bool PopupTakesKeys(XClient& x, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  unsigned long popup = 0;
  if (!Eventually(
          [&] {
            const auto popups = x.viewableOverrideRedirectWindows();
            popup = popups.empty() ? 0 : popups.front().id;
            return popup != 0;
          },
          limit))
    return false;
  return x.ping(popup);
}

// A dialog on the screen and its template's size in dialog units: where a point
// given in those units is.
struct DialogPlace {
  WindowInfo box;
  int unitsWide = 1, unitsHigh = 1;
  int x(int du) const { return box.x + du * box.width / unitsWide; }
  int y(int du) const { return box.y + du * box.height / unitsHigh; }
};

// A window as the screen shows it, as NAME.png in $NKVL_E2E_SHOTS (nothing without
// it), for a person to look at. False when the picture could not be written.
inline bool Screenshot(XClient& x, const WindowInfo& w, const std::string& name) {
  const char* dir = std::getenv("NKVL_E2E_SHOTS");
  if (!dir) return true;
  std::string bytes;
  for (std::uint32_t p : x.image(w.x, w.y, w.width, w.height))
    bytes += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
  const std::string raw = std::string(dir) + "/" + name + ".rgb";
  std::ofstream(raw, std::ios::binary) << bytes;
  const std::string convert = "convert -size " + std::to_string(w.width) + "x" + std::to_string(w.height) +
                              " -depth 8 rgb:" + raw + " " + dir + "/" + name + ".png";
  return std::system(convert.c_str()) == 0;
}

}  // namespace e2e
