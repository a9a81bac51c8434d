// What a back end reports to the core: the user's input, the desktop under a
// window that is about to appear, and changes of the screen. The only way up.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform::events {

enum class Button { Left, Right, Middle };

// A mouse press at a point of the window (window coordinates).
void MousePressed(HWND hWnd, Button button, int x, int y);
// Text typed on the window: one WM_CHAR per code-page-932 byte.
void Typed(HWND hWnd, std::string_view cp932);
// A descriptor watched for the core (WindowBackend::watchDescriptor) is readable.
void DescriptorReadable(int fd);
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

// What the user did to a dialog's controls. Each is queued and handled in order by
// the core's message loop, which sends the notifications; input for a disabled
// window (the owner of an open dialog or box) is dropped here.
// A push button, check box or owner-drawn button was pressed (mouse or Space).
void ButtonClicked(HWND hCtl);
// The user changed an edit's text; this is its whole text now.
void EditChanged(HWND hCtl, std::string_view utf8);
// The user chose an item of a drop-down list; opened and closed its list.
void ListPicked(HWND hCtl, int index);
void ListOpened(HWND hCtl);
void ListClosed(HWND hCtl);
// A scroll bar action: SB_LINEUP ... SB_ENDSCROLL, with the thumb's position for
// SB_THUMBTRACK and SB_THUMBPOSITION.
void Scrolled(HWND hCtl, int code, int pos);
// The user put the keyboard focus on a control (a click).
void FocusGained(HWND hCtl);
// The dialog's own keys: they never reach a control.
// Space presses the focused button or toggles the focused check box.
enum class DialogKey { Tab, BackTab, Return, Escape, Space };
void DialogKeyPressed(HWND hDlg, DialogKey key);
// The file-open dialog closed: the chosen path, or nothing when cancelled.
void FileDialogClosed(const std::optional<std::string>& utf8Path);
// The dialog's window is gone (another client destroyed it): the dialog ends as if
// cancelled, whatever runs over it.
void DialogLost(HWND hDlg);

}  // namespace platform::events
