#include "support/test_window.h"

namespace nkvl_test {

HWND MakeTestWindow(int width, int height, DWORD exStyle) {
  // Each test starts without classes; a second window of the same test finds the
  // class registered, and the creation below fails without one.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "NkvlTestWindow";
  RegisterClass(&wc);
  return CreateWindowEx(exStyle, "NkvlTestWindow", "", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                        nullptr);
}

}  // namespace nkvl_test
