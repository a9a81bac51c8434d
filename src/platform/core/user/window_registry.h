// The core's record of each window and the lookups of the one table that holds
// them, shared by the window manager, the dialog manager and the drawing engine.
// Back ends never see it: they are told what they need (backend.h).
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/user.h"

namespace platform {

// A window's pixels: 32-bit 0x00RRGGBB, row-major, top row first, in memory that
// the back end gave. Without memory it keeps its size but has no pixels, and
// drawing on it draws nothing.
struct Surface {
  int width = 0;
  int height = 0;
  std::span<std::uint32_t> pixels;  // width x height words, or none
  // What it holds before it is drawn on (set before it first holds pixels).
  SurfaceStart start = SurfaceStart::Desktop;

  // A new size; while it holds pixels they move to memory of that size, keeping
  // what fits.
  void resize(int w, int h);
  // It holds pixels from now on: zeroed memory of its size, when it has none.
  void allocate();
  // It holds none until the next allocate.
  void release();
  // A box was drawn on; once the drawing has ended for now (settle), memory the
  // boxes drawn since the last settle no longer need (black again) goes back.
  void drawn(const RECT& box);
  void settle();
  SurfaceView view() const { return pixels.empty() ? SurfaceView{} : SurfaceView{pixels.data(), width, height, width}; }

 private:
  std::unique_ptr<SurfaceMemory> memory_;
  bool held_ = false;
  RECT drawn_{};  // empty when left >= right
};

struct MenuItem {
  UINT id = 0;        // 0 for a separator
  bool separator = false;
  std::string text;   // code page 932
};

struct MenuRecord {
  HWND owner = nullptr;
  std::vector<MenuItem> items;
};

// What a dialog is beyond its window.
struct DialogRecord {
  HWND owner = nullptr;
  DLGPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  SIZE baseUnits{8, 16};
  std::vector<HWND> controls;  // template order: the tab order
  HWND focus = nullptr;
  bool ended = false;
  int result = 0;
  std::unique_ptr<DialogPort> view;  // what the back end shows of it
};

// What a control of a dialog is beyond its window.
struct ControlRecord {
  ControlKind kind = ControlKind::Text;
  int id = -1;
  DWORD style = 0;
  ControlState state;         // texts in it UTF-8, as the view gets them
  std::string text;           // code page 932: the caption or the edit's text
  std::vector<std::string> items;  // code page 932
  std::deque<std::string> edits;   // the user's edits not yet handled, UTF-8
  // The program set the text while edits were on their way: the view no longer
  // shows the user's text, and is told it again once the last edit is handled.
  bool editsOverwritten = false;
  std::unique_ptr<ControlPort> view;  // what the back end shows of it
};

struct WindowRecord {
  HWND handle = nullptr;
  std::string className;
  std::string title;  // code page 932
  WNDPROC_T proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};  // screen pixels; for a child (a dialog's control), its parent's client area
  HWND parent = nullptr;  // a control's dialog
  bool disabled = false;
  bool hasBackground = false;
  bool lock = false;  // decided at creation: see WindowTraits::lock
  HICON icon = nullptr;
  WindowState state = WindowState::Hidden;
  std::vector<unsigned char> extra;  // cbWndExtra bytes
  HMENU systemMenu = nullptr;        // null without WS_SYSMENU
  Surface surface;
  RECT dirty{};  // empty when left >= right
  bool destroying = false;
  // On the screen as the early lock, whatever state the program gave it
  // (lock/early_lock.h sets it).
  bool shownAhead = false;
  std::optional<DialogRecord> dialog;    // a dialog's, until its WM_NCDESTROY
  std::optional<ControlRecord> control;  // a dialog control's, until its WM_NCDESTROY
};

// Puts a record into the handle table and gives its handle (the record learns it);
// null when every handle is in use.
HWND AddWindowRecord(std::unique_ptr<WindowRecord> record);
// Takes the window's record out of the table, and frees it.
void RemoveWindowRecord(HWND hWnd);

// Null for a handle that is not a live window.
WindowRecord* FindWindowRecord(HWND hWnd);
// Null for a handle that is not a live dialog or control.
DialogRecord* FindDialog(HWND hDlg);
ControlRecord* FindControl(HWND hCtl);
// The desktop: a window of its own that no program creates.
HWND DesktopHandle();
// Every live window but the desktop, in the order they were made.
std::vector<HWND> AllWindows();

// Whether input for the window is taken: it and its dialog are enabled.
bool TakesInput(HWND hWnd);

}  // namespace platform
