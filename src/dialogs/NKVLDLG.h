// The About box and the password dialog of the lock window's system menu.
#pragma once
#include "platform/win.h"

class AboutDialog {
 public:
  AboutDialog(HINSTANCE hinst, HWND hwnd);
  // Shows the About box modally; returns when it is closed (OK or Return only).
  void Execute();
  static BOOL CALLBACK DLGProc(HWND hwnd, unsigned msg, unsigned wParam, long lParam);

  HINSTANCE hInstance = nullptr;
  HWND hWnd = nullptr;
};

class PasswordDialog {
 public:
  PasswordDialog(HINSTANCE hinst, HWND hwnd);
  // Shows the password dialog with pass (a 100-byte buffer) as its text; when the
  // user set or saved, the new text replaces pass. Gives 1 for save, else 0.
  int Execute(char* pass);
  static BOOL CALLBACK DLGProc(HWND hwnd, unsigned msg, unsigned wParam, long lParam);

  HINSTANCE hInstance = nullptr;
  HWND hWnd = nullptr;
};

// What the password dialog's procedure and Execute exchange.
struct PasswordInfo {
  char password[100];  // code page 932, at most 99 bytes and a NUL
  int save;            // 1 when left with the save button
};

extern PasswordInfo pwinfo;
