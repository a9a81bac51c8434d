// A lock window as the program makes it: a topmost popup over the whole desktop,
// of a class registered anew in each test's fresh layer (again within a test,
// which the layer refuses harmlessly).
#pragma once
#include "platform/headless/headless_backend.h"
#include "platform/win.h"

inline HWND MakeLockWindow(const char* className, WNDPROC_T proc = DefWindowProc, DWORD style = WS_POPUP) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClass(&wc);
  const RECT desk = platform::headless::Instance().desktopRect();
  return CreateWindowEx(WS_EX_TOPMOST, className, "", style, 0, 0, desk.right, desk.bottom, nullptr, nullptr, nullptr,
                        nullptr);
}
