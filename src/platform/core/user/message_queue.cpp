// The program's one message queue: what is posted waits here in order, what is
// sent goes straight to the window's procedure.
#include "platform/core/user/message_queue.h"

#include <algorithm>
#include <deque>

#include "platform/core/user/window_registry.h"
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

void ClearQueue() { Queue() = QueueState{}; }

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
