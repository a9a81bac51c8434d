// The back ends' input becomes the program's messages here.
#include "platform/core/events.h"

#include "platform/core/lock/login_password.h"
#include "platform/core/user/window_registry.h"
#include "platform/user.h"

namespace platform::events {

// The input of a disabled window (the owner of an open dialog or box: the icon's
// double click and its menu among it) is dropped here.
void MousePressed(HWND hWnd, Button button, int x, int y) {
  if (!TakesInput(hWnd)) return;
  UINT message = WM_LBUTTONDOWN;
  if (button == Button::Right) message = WM_RBUTTONDOWN;
  if (button == Button::Middle) message = WM_MBUTTONDOWN;
  PostMessage(hWnd, message, 0, MAKELPARAM(x, y));
}

void Typed(HWND hWnd, std::string_view cp932) {
  if (!TakesInput(hWnd)) return;
  if (LoginPasswordTakes(hWnd, cp932)) return;  // a locked lock with --login-password
  for (const char byte : cp932) PostMessage(hWnd, WM_CHAR, static_cast<unsigned char>(byte), 0);
}

void DescriptorReadable(int fd) { LoginCheckReadable(fd); }

void CloseRequested(HWND hWnd) {
  if (TakesInput(hWnd)) PostMessage(hWnd, WM_CLOSE, 0, 0);
}

void SystemCommand(HWND hWnd, UINT command) {
  if (TakesInput(hWnd)) PostMessage(hWnd, WM_SYSCOMMAND, command, 0);
}

}  // namespace platform::events
