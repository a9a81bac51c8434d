// The keyboard focus of dialogs: which control has it, which can take it, the tab
// order, and the dialogs that run.
#include "platform/core/user/focus.h"

#include <algorithm>
#include <vector>

#include "platform/core/handles/handle_table.h"
#include "platform/user.h"

namespace platform {
namespace {

// The dialogs that run, the innermost last.
std::vector<HWND>& Running() {
  static std::vector<HWND> running;
  return running;
}

}  // namespace

// Needs both a control record and a window record, so a top-level window's handle is refused.
// Visibility and the disabled flag are the control's own; a scroll bar counts only when it carries
// WS_TABSTOP.
bool Focusable(HWND hCtl) {
  const ControlRecord* c = FindControl(hCtl);
  const WindowRecord* rec = FindWindowRecord(hCtl);
  if (!c || !rec || rec->disabled || !(rec->style & WS_VISIBLE)) return false;
  switch (c->kind) {
    case ControlKind::Text:
    case ControlKind::Icon:
    case ControlKind::Frame: return false;
    case ControlKind::ScrollBar: return (c->style & WS_TABSTOP) != 0;
    default: return true;
  }
}

HWND NextTabStop(const DialogRecord& d, HWND from, bool backwards) {
  const auto& list = d.controls;
  const int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  const auto it = std::find(list.begin(), list.end(), from);
  // A `from` outside the list starts one step before the end it enters by. With 5 controls,
  // forwards starts at 4 and tries 0 first, backwards starts at 0 and tries 4 first.
  int start = it == list.end() ? (backwards ? 0 : n - 1) : static_cast<int>(it - list.begin());
  for (int step = 1; step <= n; ++step) {
    // The added n repairs C++'s negative remainder: backwards from 1 with n = 5, step 3 gives -2,
    // then 3. Step n comes back to the start, so a sole tab stop yields itself.
    const int i = ((start + (backwards ? -step : step)) % n + n) % n;
    const ControlRecord* c = FindControl(list[static_cast<std::size_t>(i)]);
    if (c && (c->style & WS_TABSTOP) && Focusable(list[static_cast<std::size_t>(i)]))
      return list[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

HWND FirstTabStop(const DialogRecord& d) { return d.controls.empty() ? nullptr : NextTabStop(d, nullptr, false); }

HWND MoveFocus(HWND hDlg, HWND to, bool byUser) {
  DialogRecord* d = FindDialog(hDlg);
  if (!d) return nullptr;
  const HWND from = d->focus;
  if (from == to) return from;
  // Stored before either message goes out, so a handler that asks GetFocus while its dialog is the
  // innermost already gets the new control.
  d->focus = to;
  if (from && IsWindow(from)) SendMessage(from, WM_KILLFOCUS, static_cast<WPARAM>(HandleValue(to)), 0);
  // The WM_KILLFOCUS handler may have destroyed the dialog; d is used below only after a new
  // lookup finds it.
  if (!FindDialog(hDlg)) return from;
  if (!byUser && d->view) d->view->focusControl(to);
  if (to) SendMessage(to, WM_SETFOCUS, static_cast<WPARAM>(HandleValue(from)), 0);
  return from;
}

void DialogRuns(HWND hDlg) { Running().push_back(hDlg); }

void DialogGone(HWND hDlg) {
  auto& running = Running();
  // Removes the dialog wherever it stands, so dialogs may end out of order; one that is not listed
  // changes nothing.
  running.erase(std::remove(running.begin(), running.end(), hDlg), running.end());
}

void ForgetRunningDialogs() { Running().clear(); }

}  // namespace platform

HWND SetFocus(HWND hWnd) {
  const HWND hDlg = GetParent(hWnd);
  // A dialog passes the focus on to its first tab stop.
  if (const platform::DialogRecord* d = platform::FindDialog(hWnd)) return SetFocus(platform::FirstTabStop(*d));
  // MoveFocus does not test its target, so the check is made here. Null means a refusal, but also
  // that no control had the focus before.
  if (!platform::FindDialog(hDlg) || !platform::Focusable(hWnd)) return nullptr;
  return platform::MoveFocus(hDlg, hWnd);
}

HWND GetFocus() {
  const auto& running = platform::Running();
  const platform::DialogRecord* d = running.empty() ? nullptr : platform::FindDialog(running.back());
  return d ? d->focus : nullptr;
}
