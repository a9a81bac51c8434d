// The core's record of each window, shared by the window manager, the drawing
// engine and the back ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/user.h"

namespace platform {

// A window's pixels: 32-bit 0x00RRGGBB, row-major, top row first.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  void resize(int w, int h);
};

struct MenuItem {
  UINT id = 0;        // 0 for a separator
  bool separator = false;
  std::string text;   // code page 932
};

struct WindowRecord {
  HWND handle = nullptr;
  std::string className;
  std::string title;  // code page 932
  WNDPROC_T proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};
  bool hasBackground = false;
  HICON icon = nullptr;
  WindowState state = WindowState::Hidden;
  std::vector<unsigned char> extra;  // cbWndExtra bytes
  std::vector<MenuItem> systemMenu;
  HMENU systemMenuHandle = nullptr;
  Surface surface;
  RECT dirty{};  // empty when left >= right
  bool destroying = false;
};

// Null for a handle that is not a live window.
WindowRecord* FindWindowRecord(HWND hWnd);
// Every live window, in creation order.
std::vector<HWND> AllWindows();

// The back end moved or resized the window (a screen-size change); the surface
// follows, keeping what fits.
void SetWindowRect(HWND hWnd, const RECT& rect);

// Marks a box of the window's surface as drawn; clipped to the surface.
void MarkDirty(HWND hWnd, const RECT& box);
// Pushes every window's dirty box to the back end and clears it.
void PresentDirty();

}  // namespace platform
