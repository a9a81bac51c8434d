// Window classes and the life of a window: its creation, how it shows and is
// painted again, its end, and the default window procedure.
#include <algorithm>
#include <map>
#include <memory>
#include <strings.h>

#include "platform/core/backend.h"
#include "platform/core/icon.h"
#include "platform/core/kernel/clock.h"
#include "platform/core/kernel/codepage.h"
#include "platform/core/lock/cover.h"
#include "platform/core/lock/early_lock.h"
#include "platform/core/lock/lock_state.h"
#include "platform/core/lock/policy.h"
#include "platform/core/lock/refusal.h"
#include "platform/core/user/menu.h"
#include "platform/core/user/message_queue.h"
#include "platform/core/user/presentation.h"
#include "platform/core/user/window.h"
#include "platform/core/user/window_properties.h"
#include "platform/core/user/window_registry.h"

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

// The default handling of WM_SETTEXT: the title, told to whoever shows it.
LRESULT SetTitle(HWND hWnd, LPCSTR text) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec) return FALSE;
  rec->title = text ? text : "";
  ShowTitle(hWnd, *rec);
  return TRUE;
}

}  // namespace

void ForgetWindowsAndClasses() {
  // The newest first: a dialog's controls before the dialog, whose view holds theirs.
  const std::vector<HWND> windows = AllWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (const WindowRecord* rec = FindWindowRecord(*it)) DestroyMenuRecord(rec->systemMenu);
    RemoveWindowRecord(*it);
  }
  Classes().clear();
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
  rec.lock = platform::IsLock(style, exStyle, rect, platform::CurrentBackend().desktopRect());
  rec.surface.start = platform::TraitsOf(rec).hasBackground ? platform::SurfaceStart::Black : platform::SurfaceStart::Desktop;
  rec.surface.resize(rect.right - rect.left, rect.bottom - rect.top);
  const bool startsIconic = (style & WS_VISIBLE) && (style & WS_MINIMIZE);
  if (platform::NeedsSurface(rec, startsIconic ? WindowState::Iconic : WindowState::Hidden)) rec.surface.allocate();
  rec.icon = wc.hIcon;
  rec.extra.assign(static_cast<std::size_t>(wc.cbWndExtra), 0);
  const HWND hWnd = platform::AddWindowRecord(std::move(owned));
  if (!hWnd) return nullptr;  // every handle in use
  // From the first window on, what was drawn is on the screen before Sleep waits
  // (an animation draws a step, then sleeps).
  platform::SetBeforeSleep(&platform::PresentPending);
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
  platform::LockWindowGone(hWnd);
  platform::DiscardMessagesFor(hWnd);
  if (WindowRecord* gone = FindWindowRecord(hWnd)) platform::DestroyMenuRecord(gone->systemMenu);
  platform::RemoveWindowRecord(hWnd);
  return TRUE;
}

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
  // The lock's moves (lock/lock_state.h): a lock window restored begins a lock,
  // one that holds the screen and goes begins the unlock.
  if (rec->lock && !platform::EarlyLockShows(hWnd)) {
    if (next == WindowState::Restored) {
      platform::BeginLock(hWnd);
    } else {
      platform::BeginUnlock(hWnd);
    }
  }
  if (next == WindowState::Restored && !platform::MayRestore(hWnd)) {  // a lock refused now
    if ((rec = FindWindowRecord(hWnd))) platform::EndEarlyLock(hWnd, *rec);
    platform::LockEnded();
    return wasVisible;
  }
  // A lock shown ahead of the program is on the screen already: the program's
  // states follow it until it restores the window itself (or hides it).
  const bool shownAhead = platform::EarlyLockShows(hWnd) && next != WindowState::Hidden;
  if (next != WindowState::Iconic) platform::EarlyLockTakenOver(hWnd, next);
  if (!shownAhead) {
    // Pixels come before the back end shows the window (the snapshot goes into
    // them) and go once it no longer shows them.
    const bool had = !rec->surface.pixels.empty();
    if (!had && platform::NeedsSurface(*rec, next)) platform::AnnounceSurface(hWnd, *rec, true);
    const platform::LockFailure failure = platform::ShowState(hWnd, *rec, next);
    if (failure != platform::LockFailure::None) {
      if (!had) platform::AnnounceSurface(hWnd, *rec, false);
      platform::ReportLockFailure(hWnd, failure);
      platform::LockEnded();
      return wasVisible;
    }
    rec = FindWindowRecord(hWnd);  // the back end may have run a nested loop
    if (!rec) return wasVisible;
    if (next == WindowState::Restored) platform::LockHeld(hWnd);
    if (!platform::NeedsSurface(*rec, next)) platform::AnnounceSurface(hWnd, *rec, false);
  }
  rec->state = next;
  rec->style &= ~(WS_VISIBLE | WS_MINIMIZE);
  if (next != WindowState::Hidden) rec->style |= WS_VISIBLE;
  if (next == WindowState::Iconic) rec->style |= WS_MINIMIZE;
  rec->dirty = RECT{};  // a restored window starts from its fresh snapshot
  if (next != WindowState::Restored) platform::Unlocked(hWnd, next);
  return wasVisible;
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

void UpdateWindow(HWND hWnd) {
  if (FindWindowRecord(hWnd)) platform::PresentPending();
}

LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT:
      return platform::SetTitle(hWnd, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT: {
      const platform::WindowRecord* rec = platform::FindWindowRecord(hWnd);
      return rec ? platform::CopyText(rec->title, wParam, lParam) : 0;
    }
    case WM_GETTEXTLENGTH: {
      const platform::WindowRecord* rec = platform::FindWindowRecord(hWnd);
      return rec ? static_cast<LRESULT>(rec->title.size()) : 0;
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_CLOSE: SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        case SC_MOVE:
          // An icon is moved as the platform moves icons; a captionless full-screen
          // window has nowhere to go.
          if (IsIconic(hWnd)) platform::CurrentBackend().moveIcon(hWnd);
          break;
        default: break;  // size, maximise: a captionless full-screen window has none
      }
      return 0;
    case WM_ERASEBKGND:
      return 0;  // no window of this program has a background brush
    default:
      return 0;
  }
}
