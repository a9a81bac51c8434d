// The records of windows in the one handle table, and their pixels.
#include "platform/core/user/window_registry.h"

#include <algorithm>
#include <memory>

#include "platform/core/handles/handle_table.h"

namespace platform {
namespace {

// The live windows but the desktop, in the order they were made: the handle table
// holds the drawing engine's objects too, far more of them.
std::vector<HWND>& Windows() {
  static std::vector<HWND> windows;
  return windows;
}

// The raw pointer is taken before the move because the handle is known only once the table has the
// record; it is written through only when the table gave a handle.
HWND Insert(std::unique_ptr<WindowRecord> record) {
  WindowRecord* rec = record.get();
  const HWND hWnd = MakeHandle<HWND>(Handles().add(HandleKind::Window, std::move(record)));
  if (hWnd) rec->handle = hWnd;
  return hWnd;
}

}  // namespace

HWND AddWindowRecord(std::unique_ptr<WindowRecord> record) {
  const HWND hWnd = Insert(std::move(record));
  if (hWnd) Windows().push_back(hWnd);
  return hWnd;
}

// A handle that is not listed erases nothing from the list, which is how the desktop's would pass.
void RemoveWindowRecord(HWND hWnd) {
  auto& windows = Windows();
  windows.erase(std::remove(windows.begin(), windows.end(), hWnd), windows.end());
  Handles().remove(HandleKind::Window, HandleValue(hWnd));
}

WindowRecord* FindWindowRecord(HWND hWnd) {
  return Handles().find<WindowRecord>(HandleKind::Window, HandleValue(hWnd));
}

DialogRecord* FindDialog(HWND hDlg) {
  WindowRecord* rec = FindWindowRecord(hDlg);
  return rec && rec->dialog ? &*rec->dialog : nullptr;
}

ControlRecord* FindControl(HWND hCtl) {
  WindowRecord* rec = FindWindowRecord(hCtl);
  return rec && rec->control ? &*rec->control : nullptr;
}

// Made on the first call through Insert rather than AddWindowRecord, which keeps it out of
// AllWindows.
HWND DesktopHandle() {
  static HWND desktop = [] {
    auto rec = std::make_unique<WindowRecord>();
    rec->className = "#desktop";
    rec->state = WindowState::Restored;
    return Insert(std::move(rec));
  }();
  return desktop;
}

// A copy, so a caller may remove windows while walking it; a handle in it can go stale and needs
// looking up again.
std::vector<HWND> AllWindows() { return Windows(); }

// Climbs the parents: one disabled window, or a parent whose record is gone, refuses input for all
// below it.
bool TakesInput(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec || rec->disabled) return false;
  return !rec->parent || TakesInput(rec->parent);
}

void Surface::resize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width && h == height) return;
  // A zero side gives no memory, but held_ stays set, so a later resize to a real size gets pixels
  // again.
  std::unique_ptr<SurfaceMemory> next = held_ && w && h ? CurrentBackend().allocateSurface(w, h, start) : nullptr;
  std::uint32_t* out = next ? next->words() : nullptr;
  const int cw = std::min(w, width), ch = std::min(h, height);
  // The new memory is zeroed: only what is not zero is copied, so that pages
  // nothing was drawn on are not taken.
  for (int y = 0; out && !pixels.empty() && y < ch; ++y) {
    const auto row = pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                    static_cast<std::size_t>(cw));
    const auto lit = [](std::uint32_t word) { return word != 0; };
    const auto first = std::find_if(row.begin(), row.end(), lit);
    if (first == row.end()) continue;
    // The reverse search's base is one past the last lit word: for 0 0 5 0 7 0, first is column 2
    // and last column 5, so three words are copied.
    const auto last = std::find_if(row.rbegin(), row.rend(), lit).base();
    std::copy(first, last, out + static_cast<std::ptrdiff_t>(y) * w + (first - row.begin()));
  }
  // Only now may the old memory go: the copy above read it through pixels.
  memory_ = std::move(next);
  pixels = out ? std::span<std::uint32_t>(out, static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
               : std::span<std::uint32_t>();
  width = w;
  height = h;
  drawn_ = RECT{};
}

void Surface::allocate() {
  // Set before the early return, so that a window still without a size gets pixels at its first
  // resize.
  held_ = true;
  if (memory_ || !width || !height) return;
  memory_ = CurrentBackend().allocateSurface(width, height, start);
  if (memory_)
    pixels = std::span<std::uint32_t>(memory_->words(),
                                      static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void Surface::release() {
  held_ = false;
  pixels = {};
  memory_.reset();
  drawn_ = RECT{};
}

void Surface::drawn(const RECT& box) {
  if (box.left >= box.right || box.top >= box.bottom) return;
  if (drawn_.left >= drawn_.right) {
    drawn_ = box;
    return;
  }
  // Grows to enclose both: (10,10,20,20) with (15,5,30,12) gives (10,5,30,20).
  drawn_ = RECT{std::min(drawn_.left, box.left), std::min(drawn_.top, box.top), std::max(drawn_.right, box.right),
                std::max(drawn_.bottom, box.bottom)};
}

void Surface::settle() {
  const RECT d = drawn_;
  drawn_ = RECT{};
  if (!memory_ || pixels.empty() || d.left >= d.right || d.top >= d.bottom) return;
  // Counted in words, unclipped, so the box must lie within the surface: at width 100, box
  // (10,2,30,5) starts at word 210 and spans 20 words in 3 rows.
  memory_->releaseZeroPages(static_cast<std::size_t>(d.top) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(d.left),
                            static_cast<std::size_t>(d.right - d.left), static_cast<std::size_t>(d.bottom - d.top),
                            static_cast<std::size_t>(width));
}

}  // namespace platform
