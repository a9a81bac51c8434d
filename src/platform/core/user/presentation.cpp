// What was drawn into windows on its way to the display, who shows each window,
// and the desktop's reports (its pixels under a window, a change of screens).
#include "platform/core/user/presentation.h"

#include <algorithm>

#include "platform/core/backend.h"
#include "platform/core/events.h"
#include "platform/core/kernel/codepage.h"

namespace platform {
namespace {

// Carries what was drawn from each window's surface to whoever displays it: the back end, a
// dialog's view or a control's view. Drawing marks a box with MarkDirty, which gathers everything
// into one rectangle per window; PresentPending hands these rectangles over, clears them and
// flushes once. The Show functions pass on state, title and surface by the same three-way choice.
// Desktop reports come in the other way, filling surfaces with pixels or resizing lock windows.
bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The early lock keeps the pixels of the window it shows itself.
bool NeedsSurface(const WindowRecord& rec, WindowState state) {
  // Hidden counts as needing pixels, so they exist before the window is first shown. Only an
  // iconic window without background does without.
  return rec.hasBackground || state != WindowState::Iconic;
}

void AnnounceSurface(HWND hWnd, WindowRecord& rec, bool present) {
  const bool had = !rec.surface.pixels.empty();
  if (present) {
    rec.surface.allocate();
  } else {
    rec.surface.release();
  }
  // Reported only when the pixels appeared or went away; asking for the state the surface is
  // already in tells nobody.
  if (had != !rec.surface.pixels.empty()) ShowSurface(hWnd, rec);
}

void ShowSurface(HWND hWnd, const WindowRecord& rec) {
  if (rec.control) {
    if (rec.control->view) rec.control->view->setSurface(rec.surface.view());
  } else if (!rec.dialog) {
    CurrentBackend().surfaceChanged(hWnd, rec.rect, rec.surface.view());
  }
}

// A dialog's view knows only shown or not shown, so iconic and hidden are the same to it. A
// failure can come only from the back end, for a window that is not a dialog.
LockFailure ShowState(HWND hWnd, WindowRecord& rec, WindowState state) {
  if (!rec.dialog) return CurrentBackend().setWindowState(hWnd, state);
  if (rec.dialog->view) rec.dialog->view->setShown(state == WindowState::Restored);
  return LockFailure::None;
}

void ShowTitle(HWND hWnd, const WindowRecord& rec) {
  if (!rec.dialog) return CurrentBackend().titleChanged(hWnd, Cp932ToUtf8(rec.title));
  if (rec.dialog->view) rec.dialog->view->setTitle(Cp932ToUtf8(rec.title));
}

void ShowEnabled(HWND hWnd, bool enabled) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (rec && rec->control) {
    ControlRecord& c = *rec->control;
    // Stored first, because the view is handed this state, and kept even while the control has no
    // view.
    c.state.enabled = enabled;
    if (c.view) c.view->changed(c.state, kEnabledChanged);
  } else if (rec && rec->dialog) {
    if (rec->dialog->view) rec->dialog->view->setEnabled(enabled);
  } else {
    CurrentBackend().windowEnabled(hWnd, enabled);
  }
}

void SetWindowRect(HWND hWnd, const RECT& rect) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec) return;
  rec->rect = rect;
  rec->surface.resize(rect.right - rect.left, rect.bottom - rect.top);
  // The old box was measured on the old size, so it is dropped. A caller that wants the new area
  // shown must mark it after this call, not before.
  rec->dirty = RECT{};
  ShowSurface(hWnd, *rec);
}

void MarkDirty(HWND hWnd, const RECT& box) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec) return;
  RECT b{std::max<LONG>(box.left, 0), std::max<LONG>(box.top, 0), std::min<LONG>(box.right, rec->surface.width),
         std::min<LONG>(box.bottom, rec->surface.height)};
  if (IsEmpty(b)) return;
  rec->surface.drawn(b);
  RECT& d = rec->dirty;
  if (IsEmpty(d)) {
    d = b;
  } else {
    // The smallest box around both: {10,10,20,20} joined with {30,5,40,15} gives {10,5,40,20},
    // including parts that nobody drew.
    d = RECT{std::min(d.left, b.left), std::min(d.top, b.top), std::max(d.right, b.right), std::max(d.bottom, b.bottom)};
  }
}

void PresentPending() {
  for (HWND h : AllWindows()) {
    WindowRecord* rec = FindWindowRecord(h);
    if (IsEmpty(rec->dirty)) continue;
    const RECT d = rec->dirty;
    // Cleared before the state is checked, so drawing in a window that is not restored is dropped,
    // not saved for later. Clearing before the present call also keeps any box marked during it
    // for the next round.
    rec->dirty = RECT{};
    if (rec->state != WindowState::Restored && !rec->shownAhead) continue;
    if (rec->control) {
      if (rec->control->view) rec->control->view->present(d);
    } else if (!rec->dialog) {  // a dialog's view draws itself
      CurrentBackend().present(h, d);
    }
  }
  CurrentBackend().flush();
}

namespace events {

void DesktopSnapshot(HWND hWnd, const std::uint32_t* pixels, int width, int height, int stride) {
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec || !pixels || stride < width) return;
  Surface& s = rec->surface;
  if (s.pixels.empty()) return;
  const int w = std::min(s.width, width), h = std::min(s.height, height);
  for (int y = 0; y < h; ++y) {
    // The stride counts pixels, not bytes: with a stride of 1928, row 2 starts at pixel 3856. The
    // surface has no padding, so its rows are s.width apart.
    const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t* out = s.pixels.data() + static_cast<std::ptrdiff_t>(y) * s.width;
    for (int x = 0; x < w; ++x) out[x] = in[x] & 0x00FFFFFFu;
  }
}

void DesktopChanged() {
  const RECT desktop = CurrentBackend().desktopRect();
  for (HWND h : AllWindows()) {
    WindowRecord* rec = FindWindowRecord(h);
    // The back end may report one change more than once (root size, RandR).
    if (!rec->lock || SameRect(rec->rect, desktop)) continue;
    // This order matters, since SetWindowRect empties the dirty box. The box is in window
    // coordinates: a desktop from -1920 to 1920 across is marked from 0 to 3840.
    SetWindowRect(h, desktop);
    MarkDirty(h, RECT{0, 0, desktop.right - desktop.left, desktop.bottom - desktop.top});
  }
  PresentPending();
}

}  // namespace events
}  // namespace platform
