// What a back end reports to the core: the user's input, the desktop under a
// window that is about to appear, and changes of the screen. The only way up.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace platform::events {

enum class Button { Left, Right, Middle };

// A mouse press at a point of the window (window coordinates).
void MousePressed(HWND hWnd, Button button, int x, int y);
// Text typed on the window: one WM_CHAR per code-page-932 byte.
void Typed(HWND hWnd, std::string_view cp932);
// The user asked to close the window (its frame, its icon tile).
void CloseRequested(HWND hWnd);
// The user picked a command of the window's system menu, or double-clicked its
// icon (SC_RESTORE).
void SystemCommand(HWND hWnd, UINT command);

// The desktop under the window, taken just before it is shown: rows of 0x00RRGGBB
// (the top byte is ignored), `stride` words apart, the window's top-left corner
// first. What does not fit the window's surface is dropped.
void DesktopSnapshot(HWND hWnd, const std::uint32_t* pixels, int width, int height, int stride);

// The desktop's size changed: lock windows follow it.
void DesktopChanged();

}  // namespace platform::events
