// What a program reads and sets of a window: its text, whether it is enabled, its
// parent, state, rectangles, styles and extra bytes.
#include "platform/core/user/window_properties.h"

#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/kernel/codepage.h"
#include "platform/core/user/presentation.h"
#include "platform/core/user/window_registry.h"

using platform::FindWindowRecord;
using platform::WindowRecord;
using platform::WindowState;

BOOL IsWindow(HWND hWnd) { return FindWindowRecord(hWnd) != nullptr; }

BOOL SetWindowText(HWND hWnd, LPCSTR text) {
  if (!FindWindowRecord(hWnd)) return FALSE;
  // A null text goes out as an empty string, so the window procedure gets a readable pointer and
  // the default handling clears the title.
  return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hWnd, LPSTR text, int max) {
  if (!text || max <= 0) return 0;
  // Terminated before the message goes out, so a procedure that answers WM_GETTEXT without writing
  // leaves an empty string, not the caller's old bytes.
  text[0] = '\0';
  return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(text)));
}

namespace platform {

LRESULT CopyText(const std::string& text, WPARAM max, LPARAM buffer) {
  // Up to a NUL in the text, as a C string reads.
  return static_cast<LRESULT>(CopyCp932(text.c_str(), reinterpret_cast<char*>(buffer), static_cast<std::size_t>(max)));
}

}  // namespace platform

BOOL EnableWindow(HWND hWnd, BOOL enable) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec) return FALSE;
  const BOOL wasDisabled = rec->disabled ? TRUE : FALSE;
  // The negation turns a nonzero enable into a plain bool: enabling an enabled window with 5
  // compares false with false and returns here, so a repeated call sends no second WM_ENABLE.
  if (rec->disabled == !enable) return wasDisabled;
  // Set before the message, so a WM_ENABLE handler that asks IsWindowEnabled sees the new state.
  // The handler may also destroy the window, which is why rec is not used after the send.
  rec->disabled = !enable;
  SendMessage(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  platform::ShowEnabled(hWnd, enable != FALSE);
  return wasDisabled;
}

// Tells the window's own flag alone: a control in a disabled dialog still counts as enabled here,
// while TakesInput also asks the parents.
BOOL IsWindowEnabled(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  return rec && !rec->disabled;
}

HWND GetParent(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  // Null means either a window without a parent or a handle that is not live.
  return rec ? rec->parent : nullptr;
}

BOOL IsIconic(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  return rec && rec->state == WindowState::Iconic;
}

HWND GetDesktopWindow() { return platform::DesktopHandle(); }

void GetWindowRect(HWND hWnd, RECT* rect) {
  if (!rect) return;
  // The desktop's record is made without a rectangle, so its size comes from the back end.
  if (hWnd == platform::DesktopHandle()) {
    *rect = platform::CurrentBackend().desktopRect();
    return;
  }
  const WindowRecord* rec = FindWindowRecord(hWnd);
  *rect = rec ? rec->rect : RECT{};
}

void GetClientRect(HWND hWnd, RECT* rect) {
  if (!rect) return;
  // The client area is the whole window moved to the origin, with no frame taken off: {100, 50,
  // 740, 530} becomes {0, 0, 640, 480}.
  GetWindowRect(hWnd, rect);
  *rect = RECT{0, 0, rect->right - rect->left, rect->bottom - rect->top};
}

namespace {

// The extra bytes of a window at index, or null when they do not hold n bytes there.
unsigned char* ExtraBytes(HWND hWnd, int index, std::size_t n) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  // The sign is tested before the cast, which would turn a negative index into a huge one. With 8
  // extra bytes, a 4-byte value fits at index 4 (4 + 4 = 8) but not at 5.
  if (!rec || index < 0 || static_cast<std::size_t>(index) + n > rec->extra.size()) return nullptr;
  return rec->extra.data() + index;
}

template <class T>
T ReadExtra(HWND hWnd, int index) {
  T v{};
  // Copied bytewise because the index need not be aligned for T. Outside the extra bytes the
  // result stays 0, which looks the same as a stored 0.
  if (const unsigned char* p = ExtraBytes(hWnd, index, sizeof(T))) std::memcpy(&v, p, sizeof(T));
  return v;
}

template <class T>
T WriteExtra(HWND hWnd, int index, T value) {
  T old{};
  if (unsigned char* p = ExtraBytes(hWnd, index, sizeof(T))) {
    std::memcpy(&old, p, sizeof(T));
    std::memcpy(p, &value, sizeof(T));
  }
  return old;
}

}  // namespace

LONG_PTR GetWindowLongPtr(HWND hWnd, int index) { return ReadExtra<LONG_PTR>(hWnd, index); }
LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value) { return WriteExtra(hWnd, index, value); }

LONG GetWindowLong(HWND hWnd, int index) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  if (rec && index == GWL_STYLE) return static_cast<LONG>(rec->style);
  if (rec && index == GWL_EXSTYLE) return static_cast<LONG>(rec->exStyle);
  return ReadExtra<LONG>(hWnd, index);
}

LONG SetWindowLong(HWND hWnd, int index, LONG value) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (rec && (index == GWL_STYLE || index == GWL_EXSTYLE)) {
    // This changes the record's bits and nothing else: no message is sent and the window's state
    // stays. Showing or hiding goes through ShowWindow, which sets WS_VISIBLE and WS_MINIMIZE
    // itself.
    DWORD& field = index == GWL_STYLE ? rec->style : rec->exStyle;
    const LONG old = static_cast<LONG>(field);
    field = static_cast<DWORD>(value);
    return old;
  }
  return WriteExtra(hWnd, index, value);
}
