// A back end without a display: it keeps what the core told it (each window's
// traits, state, menu and title), records locks and message boxes, and answers
// boxes at once. For tests and offscreen runs.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/events.h"

namespace platform::headless {

struct RecordedBox {
  HWND owner;
  std::string text;     // UTF-8
  std::string caption;  // UTF-8
  UINT type;
  bool ownerEnabled;  // as the back end was told when the box came
};

// What the back end was told of one window.
struct ShownWindow {
  WindowTraits traits;
  WindowState state = WindowState::Hidden;
  SurfaceView surface;
  std::vector<MenuEntry> menu;
  bool locked = false;  // a lock window while restored: grabs held
  bool enabled = true;
};

// What the back end was told of one dialog and of one control.
struct ShownDialog {
  DialogTraits traits;
  std::vector<HWND> controls;  // in the order made: template order
  HWND focus = nullptr;
  bool shown = false;
  bool enabled = true;
};

struct ShownControl {
  HWND dialog = nullptr;
  ControlTraits traits;
  ControlState state;
  SurfaceView surface;  // owner-drawn
  int presents = 0;     // owner-drawn: boxes of its surface pushed
};

class HeadlessBackend : public Backend {
 public:
  void processEvents(bool block) override;
  RECT desktopRect() override { return desktop; }
  void windowCreated(HWND hWnd, const WindowTraits& traits) override;
  void windowDestroyed(HWND hWnd) override;
  void surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) override;
  void titleChanged(HWND hWnd, const std::string& title) override;
  void menuChanged(HWND hWnd, const std::vector<MenuEntry>& items) override { windows[hWnd].menu = items; }
  LockFailure setWindowState(HWND hWnd, WindowState state) override;
  bool holdInputAhead(bool hold) override {
    heldAhead = hold && lockFailure == LockFailure::None;
    if (heldAhead) ++inputHolds;
    return heldAhead;
  }
  void present(HWND hWnd, const RECT&) override;
  void flush() override {
    ++flushes;
    if (onFlush) onFlush();
  }
  int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  void setCursor(CursorShape shape) override { cursors.push_back(shape); }
  void moveIcon(HWND hWnd) override { iconMoves.push_back(hWnd); }
  void invalidateScreen() override { ++screenInvalidations; }
  int rasterCaps() override { return caps; }
  SIZE dialogBaseUnits() override { return baseUnits; }
  // The views write what they are told into `dialogs` and `controls`, and take
  // their entries away when they go.
  std::unique_ptr<DialogPort> createDialog(HWND hDlg, const DialogTraits& traits) override;
  void windowEnabled(HWND hWnd, bool enabled) override { windows[hWnd].enabled = enabled; }
  // A test polls the watched descriptors itself and reports them readable.
  void watchDescriptor(int fd, bool on) override {
    if (on) watched.insert(fd);
    else watched.erase(fd);
  }
  void lockMessage(HWND hWnd, const std::string& utf8) override { lockMessages[hWnd] = utf8; }
  void openFileDialog(DialogPort* owner, const FileDialogRequest& request) override;

  // A person at the dialogs, as the desktop views report it. Each action is queued
  // in `script` and runs when the core's message loop next waits for input (every
  // message before it handled), so a
  // test lays out what the user does while a dialog runs; a loop that waits with
  // nothing left to do is a test that never closes its dialog, and aborts.
  std::deque<std::function<void()>> script;
  void then(std::function<void()> step) { script.push_back(std::move(step)); }
  // The innermost dialog shown and not yet gone; null when none.
  HWND topDialog() const;
  // A click: the focus first (for a control that takes it), then the press.
  void click(HWND hCtl);
  // Typing at the end of an edit's text, one character (UTF-8) at a time; without
  // ES_AUTOHSCROLL a character that would pass the visible width is not taken.
  void type(HWND hEdit, const std::string& utf8);
  // Replaces the whole text, as a paste over a selection does.
  void replaceText(HWND hEdit, const std::string& utf8);
  // Opening the list, choosing an item and the list closing.
  void pick(HWND hList, int index);
  void scroll(HWND hBar, int code, int pos = 0) { events::Scrolled(hBar, code, pos); }
  void key(HWND hDlg, events::DialogKey k) { events::DialogKeyPressed(hDlg, k); }
  // The user puts the focus on a control (a click into it).
  void focus(HWND hCtl);

  // Whether some window holds the lock now.
  bool anyLocked() const;

  RECT desktop{0, 0, 1024, 768};
  int caps = 0;
  // Restoring a lock window fails with this reason, as when grabs cannot be had.
  LockFailure lockFailure = LockFailure::None;
  int locksTaken = 0;
  bool heldAhead = false;  // the input held for a lock window to come
  int inputHolds = 0;      // how often it was held so
  int boxAnswer = 1;  // IDOK
  std::map<HWND, ShownWindow> windows;
  std::set<int> watched;                     // descriptors the core watches
  std::map<HWND, std::string> lockMessages;  // what each lock window shows over its pixels
  std::vector<RecordedBox> boxes;
  std::vector<CursorShape> cursors;
  std::vector<HWND> iconMoves;
  int presents = 0;
  int flushes = 0;
  // Called at each flush, after the count: a test sees what the screen would show.
  std::function<void()> onFlush;
  int screenInvalidations = 0;
  SIZE baseUnits{8, 16};  // the system font: 8 x 16 pixels
  std::map<HWND, ShownDialog> dialogs;
  std::map<HWND, ShownControl> controls;
  std::vector<FileDialogRequest> fileDialogs;
  // The file-open dialog's answer: a path (UTF-8) or a cancel.
  std::optional<std::string> fileAnswer;
};

// The back end installed by the test entry point.
HeadlessBackend& Instance();

}  // namespace platform::headless
