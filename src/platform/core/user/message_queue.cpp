// The program's one message queue and the default window procedure.
#include <algorithm>
#include <deque>

#include "platform/core/backend.h"
#include "platform/core/lock/early_lock.h"
#include "platform/core/user/window_internal.h"
#include "platform/kernel.h"

namespace platform {
namespace {

struct QueueState {
  std::deque<MSG> messages;
  bool quit = false;
  int quitCode = 0;
  int dispatching = 0;  // nesting of DispatchMessage
};

QueueState& Queue() {
  static QueueState q;
  return q;
}

// Presses that may wait in the queue. Each one plays a wave of 19 x 20 ms (the
// mini swarm about 0.3 s) before the next message is taken, so behind the wave in
// progress and two waiting, whatever is typed acts within about 1.1 s; two still
// keep a quick double press. Later presses are dropped; typed characters never
// are, and kept presses keep their place among them.
constexpr std::ptrdiff_t kPressBacklog = 2;

bool IsPress(UINT msg) { return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN; }

}  // namespace

void DiscardMessagesFor(HWND hWnd) {
  auto& m = Queue().messages;
  m.erase(std::remove_if(m.begin(), m.end(), [&](const MSG& msg) { return msg.hwnd == hWnd; }), m.end());
}

bool InMessageHandler() { return Queue().dispatching > 0; }

void PostPaint(HWND hWnd) {
  auto& m = Queue().messages;
  if (std::none_of(m.begin(), m.end(), [&](const MSG& msg) { return msg.hwnd == hWnd && msg.message == WM_PAINT; }))
    PostMessage(hWnd, WM_PAINT, 0, 0);
}

}  // namespace platform

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !platform::FindWindowRecord(hWnd)) return FALSE;
  auto& q = platform::Queue();
  if (platform::IsPress(msg) &&
      std::count_if(q.messages.begin(), q.messages.end(), [](const MSG& m) { return platform::IsPress(m.message); }) >=
          platform::kPressBacklog)
    return FALSE;
  q.messages.push_back(MSG{hWnd, msg, wParam, lParam, GetTickCount(), POINT{}});
  return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const platform::WindowRecord* rec = platform::FindWindowRecord(hWnd);
  if (!rec || !rec->proc) return 0;
  return rec->proc(hWnd, msg, wParam, lParam);
}

namespace platform {

bool TakeMessage(MSG* msg) {
  auto& q = Queue();
  if (!q.messages.empty()) {
    *msg = q.messages.front();
    q.messages.pop_front();
    return true;
  }
  if (q.quit) {
    q.quit = false;
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), POINT{}};
    return true;
  }
  return false;
}

bool HasQuit() { return Queue().quit; }

}  // namespace platform

BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
  platform::SettleEarlyLock();  // the program's start-up is over
  // First take what the back end already has, every time: a press then meets the
  // backlog soon after it came, not once the queue has run dry.
  if (!platform::HasQuit()) platform::CurrentBackend().processEvents(false);
  for (;;) {
    if (platform::TakeMessage(msg)) return msg->message != WM_QUIT;
    // Block only when there is nothing.
    platform::PresentPending();
    platform::CurrentBackend().processEvents(true);
  }
}

BOOL TranslateMessage(const MSG*) {
  // The back ends already deliver typed text as WM_CHAR.
  return FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  auto& q = platform::Queue();
  ++q.dispatching;
  const LRESULT result = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  --q.dispatching;
  return result;
}

void PostQuitMessage(int exitCode) {
  auto& q = platform::Queue();
  q.quit = true;
  q.quitCode = exitCode;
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
