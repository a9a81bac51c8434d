// The back ends' input becomes the program's messages here.
#include "platform/core/events.h"

#include "platform/user.h"

namespace platform::events {

void MousePressed(HWND hWnd, Button button, int x, int y) {
  UINT message = WM_LBUTTONDOWN;
  if (button == Button::Right) message = WM_RBUTTONDOWN;
  if (button == Button::Middle) message = WM_MBUTTONDOWN;
  PostMessage(hWnd, message, 0, MAKELPARAM(x, y));
}

void Typed(HWND hWnd, std::string_view cp932) {
  // The cast keeps a byte such as 0x82 from being sign-extended where char is signed. A
  // double-byte character arrives as two messages, lead byte first, so the order of posting
  // matters.
  for (const char byte : cp932) PostMessage(hWnd, WM_CHAR, static_cast<unsigned char>(byte), 0);
}

void CloseRequested(HWND hWnd) { PostMessage(hWnd, WM_CLOSE, 0, 0); }

void SystemCommand(HWND hWnd, UINT command) { PostMessage(hWnd, WM_SYSCOMMAND, command, 0); }

}  // namespace platform::events
