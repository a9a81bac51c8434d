// Window classes, windows and their records.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

#include "platform/core/backend.h"
#include "platform/core/icon.h"
#include "platform/core/kernel/codepage.h"
#include "platform/core/lock/cover.h"
#include "platform/core/lock/early_lock.h"
#include "platform/core/lock/exit_after_unlock.h"
#include "platform/core/lock/policy.h"
#include "platform/core/lock/refusal.h"
#include "platform/core/lock/sleep_lock.h"
#include "platform/core/user/handle_table.h"
#include "platform/core/user/window_internal.h"
#include "platform/core/user/window_registry.h"
#include "platform/gdi.h"

namespace platform {
namespace {

struct ClassRecord {
  WNDCLASS wc{};
  std::string name;
};

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::map<std::string, ClassRecord, CaseLess>& Classes() {
  static std::map<std::string, ClassRecord, CaseLess> classes;
  return classes;
}

// The desktop is a window of its own that no program creates.
HWND DesktopHandle() {
  static HWND desktop = [] {
    auto rec = std::make_unique<WindowRecord>();
    rec->className = "#desktop";
    rec->state = WindowState::Restored;
    HWND h = MakeHandle<HWND>(Handles().add(HandleKind::Window, std::move(rec)));
    FindWindowRecord(h)->handle = h;
    return h;
  }();
  return desktop;
}

// A topmost popup that covers the whole desktop locks the screen while restored.
bool IsLock(DWORD style, DWORD exStyle, const RECT& rect, const RECT& desktop) {
  return (style & WS_POPUP) && (exStyle & WS_EX_TOPMOST) && rect.left <= desktop.left && rect.top <= desktop.top &&
         rect.right >= desktop.right && rect.bottom >= desktop.bottom;
}

WindowTraits TraitsOf(const WindowRecord& rec) {
  WindowTraits t;
  t.lock = rec.lock;
  t.transparent = (rec.exStyle & WS_EX_TRANSPARENT) != 0;
  // A lock that hides the desktop is black: it reads nothing of what lay under it.
  t.hasBackground = rec.hasBackground || (rec.lock && HidesDesktop());
  t.style = rec.style;
  t.exStyle = rec.exStyle;
  t.rect = rec.rect;
  t.title = Cp932ToUtf8(rec.title);
  t.icon = IconPixels(rec.icon);
  return t;
}

}  // namespace

HWND AddWindowRecord(std::unique_ptr<WindowRecord> record) {
  WindowRecord* rec = record.get();
  const HWND hWnd = MakeHandle<HWND>(Handles().add(HandleKind::Window, std::move(record)));
  if (hWnd) rec->handle = hWnd;
  return hWnd;
}

WindowRecord* FindWindowRecord(HWND hWnd) {
  return Handles().find<WindowRecord>(HandleKind::Window, HandleValue(hWnd));
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> out;
  const HWND desktop = DesktopHandle();
  for (std::uintptr_t v : Handles().live(HandleKind::Window))
    if (MakeHandle<HWND>(v) != desktop) out.push_back(MakeHandle<HWND>(v));
  return out;
}

}  // namespace platform

using platform::FindWindowRecord;
using platform::WindowRecord;
using platform::WindowState;

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 || wc->cbWndExtra > 1024) return 0;
  auto& classes = platform::Classes();
  if (classes.count(wc->lpszClassName)) return 0;  // already registered
  platform::ClassRecord rec;
  rec.wc = *wc;
  rec.name = wc->lpszClassName;
  rec.wc.lpszClassName = nullptr;  // the caller's text may not outlive the class
  classes.emplace(rec.name, rec);
  return static_cast<ATOM>(0xC000 + classes.size());
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU, HINSTANCE instance, void* param) {
  if (!className) return nullptr;
  auto it = platform::Classes().find(className);
  if (it == platform::Classes().end()) return nullptr;
  const WNDCLASS& wc = it->second.wc;

  const RECT rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  auto owned = std::make_unique<WindowRecord>();
  WindowRecord& rec = *owned;
  rec.className = it->second.name;
  rec.title = windowName ? windowName : "";
  rec.proc = wc.lpfnWndProc;
  rec.style = style & ~(WS_VISIBLE | WS_MINIMIZE);  // set when it is shown below
  rec.exStyle = exStyle;
  rec.rect = rect;
  rec.hasBackground = wc.hbrBackground != nullptr;
  rec.surface.resize(rect.right - rect.left, rect.bottom - rect.top);
  const bool startsIconic = (style & WS_VISIBLE) && (style & WS_MINIMIZE);
  if (platform::NeedsSurface(rec, startsIconic ? WindowState::Iconic : WindowState::Hidden)) rec.surface.allocate();
  rec.lock = platform::IsLock(style, exStyle, rect, platform::CurrentBackend().desktopRect());
  rec.icon = wc.hIcon;
  rec.extra.assign(static_cast<std::size_t>(wc.cbWndExtra), 0);
  const HWND hWnd =
      platform::MakeHandle<HWND>(platform::Handles().add(platform::HandleKind::Window, std::move(owned)));
  if (!hWnd) return nullptr;  // every handle in use
  rec.handle = hWnd;
  platform::CurrentBackend().windowCreated(hWnd, platform::TraitsOf(rec));
  platform::ShowSurface(hWnd, rec);
  platform::EarlyLockWindowCreated(hWnd, rec);  // before anything else of the window shows
  if (style & WS_SYSMENU) rec.systemMenu = platform::CreateSystemMenu(hWnd);

  CREATESTRUCT cs{param, instance, nullptr, parent, height, width, y, x, static_cast<LONG>(style),
                  windowName,   className, exStyle};
  const LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
  // The sizing query and non-client creation come before WM_CREATE, as on the original.
  SendMessage(hWnd, WM_GETMINMAXINFO, 0, 0);
  if (!SendMessage(hWnd, WM_NCCREATE, 0, csParam) || SendMessage(hWnd, WM_CREATE, 0, csParam) == -1) {
    DestroyWindow(hWnd);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(hWnd, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
  return hWnd;
}

BOOL DestroyWindow(HWND hWnd) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec || hWnd == platform::DesktopHandle() || rec->destroying) return FALSE;
  rec->destroying = true;
  // A dialog's and a control's views go with their records (at WM_NCDESTROY).
  const bool topLevel = !rec->dialog && !rec->control;
  // A dialog's controls go first.
  for (HWND child : platform::AllWindows())
    if (const WindowRecord* c = FindWindowRecord(child); c && c->parent == hWnd) DestroyWindow(child);
  SendMessage(hWnd, WM_DESTROY, 0, 0);
  SendMessage(hWnd, WM_NCDESTROY, 0, 0);
  if (topLevel) platform::CurrentBackend().windowDestroyed(hWnd);
  platform::DiscardMessagesFor(hWnd);
  if (WindowRecord* gone = FindWindowRecord(hWnd)) platform::DestroyMenuRecord(gone->systemMenu);
  platform::Handles().remove(platform::HandleKind::Window, platform::HandleValue(hWnd));
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return FindWindowRecord(hWnd) != nullptr; }

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec || hWnd == platform::DesktopHandle()) return FALSE;
  const BOOL wasVisible = rec->state != WindowState::Hidden;
  WindowState next;
  switch (nCmdShow) {
    case SW_HIDE: next = WindowState::Hidden; break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: next = WindowState::Iconic; break;
    default: next = WindowState::Restored; break;
  }
  if (next == rec->state) return wasVisible;
  if (next == WindowState::Restored && !platform::MayRestore(hWnd)) {  // a lock refused now
    if ((rec = FindWindowRecord(hWnd))) platform::EndEarlyLock(hWnd, *rec);
    return wasVisible;
  }
  // A lock shown ahead of the program is on the screen already: the program's
  // states follow it until it restores the window itself (or hides it).
  const bool shownAhead = platform::EarlyLockShows(hWnd) && next != WindowState::Hidden;
  if (next != WindowState::Iconic) platform::EarlyLockTakenOver(hWnd);
  if (!shownAhead) {
    // Pixels come before the back end shows the window (the snapshot goes into
    // them) and go once it no longer shows them.
    const bool had = !rec->surface.pixels.empty();
    if (!had && platform::NeedsSurface(*rec, next)) platform::AnnounceSurface(hWnd, *rec, true);
    const platform::LockFailure failure = platform::ShowState(hWnd, *rec, next);
    if (failure != platform::LockFailure::None) {
      if (!had) platform::AnnounceSurface(hWnd, *rec, false);
      platform::ReportLockFailure(hWnd, failure);
      return wasVisible;
    }
    rec = FindWindowRecord(hWnd);  // the back end may have run a nested loop
    if (!rec) return wasVisible;
    if (next == WindowState::Restored && rec->lock) platform::ReleaseSleepLock();  // locked now
    if (!platform::NeedsSurface(*rec, next)) platform::AnnounceSurface(hWnd, *rec, false);
  }
  const WindowState previous = rec->state;
  rec->state = next;
  rec->style &= ~(WS_VISIBLE | WS_MINIMIZE);
  if (next != WindowState::Hidden) rec->style |= WS_VISIBLE;
  if (next == WindowState::Iconic) rec->style |= WS_MINIMIZE;
  rec->dirty = RECT{};  // a restored window starts from its fresh snapshot
  platform::WindowStateChanged(hWnd, previous, next);
  return wasVisible;
}

BOOL SetWindowText(HWND hWnd, LPCSTR text) {
  if (!FindWindowRecord(hWnd)) return FALSE;
  return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hWnd, LPSTR text, int max) {
  if (!text || max <= 0) return 0;
  text[0] = '\0';
  return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(text)));
}

namespace platform {

LRESULT SetTitle(HWND hWnd, LPCSTR text) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec) return FALSE;
  rec->title = text ? text : "";
  ShowTitle(hWnd, *rec);
  return TRUE;
}

LRESULT CopyText(const std::string& text, WPARAM max, LPARAM buffer) {
  // Up to a NUL in the text, as a C string reads.
  return static_cast<LRESULT>(CopyCp932(text.c_str(), reinterpret_cast<char*>(buffer), static_cast<std::size_t>(max)));
}

}  // namespace platform

BOOL EnableWindow(HWND hWnd, BOOL enable) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec) return FALSE;
  const BOOL wasDisabled = rec->disabled ? TRUE : FALSE;
  if (rec->disabled == !enable) return wasDisabled;
  rec->disabled = !enable;
  SendMessage(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  platform::WindowEnabledChanged(hWnd, enable != FALSE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  return rec && !rec->disabled;
}

HWND GetParent(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  return rec ? rec->parent : nullptr;
}

BOOL IsIconic(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  return rec && rec->state == WindowState::Iconic;
}

void UpdateWindow(HWND hWnd) {
  if (FindWindowRecord(hWnd)) platform::PresentPending();
}

HWND GetDesktopWindow() { return platform::DesktopHandle(); }

void GetWindowRect(HWND hWnd, RECT* rect) {
  if (!rect) return;
  if (hWnd == platform::DesktopHandle()) {
    *rect = platform::CurrentBackend().desktopRect();
    return;
  }
  const WindowRecord* rec = FindWindowRecord(hWnd);
  *rect = rec ? rec->rect : RECT{};
}

void GetClientRect(HWND hWnd, RECT* rect) {
  if (!rect) return;
  GetWindowRect(hWnd, rect);
  *rect = RECT{0, 0, rect->right - rect->left, rect->bottom - rect->top};
}

namespace {

// The extra bytes of a window at index, or null when they do not hold n bytes there.
unsigned char* ExtraBytes(HWND hWnd, int index, std::size_t n) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec || index < 0 || static_cast<std::size_t>(index) + n > rec->extra.size()) return nullptr;
  return rec->extra.data() + index;
}

template <class T>
T ReadExtra(HWND hWnd, int index) {
  T v{};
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
    DWORD& field = index == GWL_STYLE ? rec->style : rec->exStyle;
    const LONG old = static_cast<LONG>(field);
    field = static_cast<DWORD>(value);
    return old;
  }
  return WriteExtra(hWnd, index, value);
}

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL) {
  if (!hWnd) {
    platform::CurrentBackend().invalidateScreen();
    return TRUE;
  }
  if (!FindWindowRecord(hWnd)) return FALSE;
  platform::PostPaint(hWnd);
  return TRUE;
}
