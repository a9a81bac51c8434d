// The first start of this program in a benchmark's fresh Windows directory: its
// pattern message (over the lock, with -o) answered with Return once it has the
// keyboard focus, then the pattern file waited for. False when either did not come
// within `limit`.
#pragma once
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "desktop.h"
#include "x_client.h"

inline bool AnswerFirstStart(e2e::XClient& x, const std::string& windowsDir, std::chrono::milliseconds limit) {
  constexpr char kBoxTitle[] = "Windows Korvel";
  if (!e2e::Eventually(
          [&] {
            const auto boxes = x.viewableWindows(kBoxTitle);
            return !boxes.empty() && x.focusWindow() == boxes.front().id;
          },
          limit))
    return false;
  x.key(XK_Return);
  const std::string pattern = windowsDir + "/nkvlbmp.dat";
  return e2e::Eventually(
      [&] {
        std::error_code e;
        return std::filesystem::file_size(pattern, e) == 109237u;
      },
      limit);
}
