/*
 * Registers one window class on first use and creates popups from it, without WS_VISIBLE.
 */
#include "support/test_window.h"

namespace nkvl_test {

HWND MakeTestWindow(int width, int height, DWORD exStyle) {
  // Runs once per process; a failed registration makes later calls return null too.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "NkvlTestWindow";
    return RegisterClass(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowEx(exStyle, "NkvlTestWindow", "", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                        nullptr);
}

}  // namespace nkvl_test
