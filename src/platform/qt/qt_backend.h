// The desktop back end: Qt 6 windows on X11, with the lock's grabs and stacking
// done on Qt's xcb connection. Made with the command line, it starts its own
// QApplication (xcb platform) when the program first needs the desktop, so that a
// start locked holds the input (on the start's own connection, session.h) before
// Qt is up; made without, it needs one to exist already.
#pragma once
#include <QObject>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/backend.h"

class QApplication;
class QSocketNotifier;
class QWindow;

namespace platform::lock {
class KeeperLink;
class LeavingFrames;
class StackingGuard;
}  // namespace platform::lock

namespace platform::qt {

class SurfaceWindow;
class WindowIcon;
namespace x11 {
class EventHook;
}

class QtBackend : public Backend {
 public:
  QtBackend();
  // argc and argv outlive the back end; Qt takes its own options out of them.
  QtBackend(int& argc, char** argv);
  ~QtBackend() override;
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  void processEvents(bool block) override;
  RECT desktopRect() override;
  std::unique_ptr<SurfaceMemory> allocateSurface(int width, int height, SurfaceStart fill) override;
  void windowCreated(HWND hWnd, const WindowTraits& traits) override;
  void windowDestroyed(HWND hWnd) override;
  void surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) override;
  void titleChanged(HWND hWnd, const std::string& title) override;
  void menuChanged(HWND hWnd, const std::vector<MenuEntry>& items) override;
  LockFailure setWindowState(HWND hWnd, WindowState state) override;
  bool holdInputAhead(bool hold) override;
  void present(HWND hWnd, const RECT& dirty) override;
  void flush() override;
  int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  void setCursor(CursorShape shape) override;
  void moveIcon(HWND hWnd) override;
  void invalidateScreen() override;
  int rasterCaps() override { return 0; }
  SIZE dialogBaseUnits() override;
  std::unique_ptr<DialogPort> createDialog(HWND hDlg, const DialogTraits& traits) override;
  void windowEnabled(HWND hWnd, bool enabled) override;
  void openFileDialog(DialogPort* owner, const FileDialogRequest& request) override;
  void setLockPassword(std::string_view cp932) override;
  void watchDescriptor(int fd, bool on) override;
  void lockMessage(HWND hWnd, const std::string& utf8) override;

 private:
  struct Entry {
    WindowTraits traits;
    RECT rect{};
    SurfaceView surface;
    std::vector<MenuEntry> menu;
    std::unique_ptr<SurfaceWindow> window;
    std::unique_ptr<WindowIcon> icon;  // made when the window is first minimised
    bool enabled = true;
  };

  // Qt is up from here on, and holds what the start's connection held.
  void start();
  void restore(Entry& entry);
  LockFailure lock(HWND hWnd, Entry& entry);
  // Puts the lock window into the lock's layer, shows it and guards it.
  LockFailure takeLock(const Entry& entry);
  void showLock(Entry& entry, bool snapshot);
  // The lock window was destroyed by another client: a new one takes its place.
  void rebuildLock();
  void showIcon(HWND hWnd, Entry& entry);
  void hideIcon(Entry& entry);
  // Ends the lock of a lock window: its grabs and its guard.
  void release(Entry& entry);
  // Puts up the cursor last asked for.
  void showCursor();
  // The keeper's input while it holds the lock: for a box over the lock, else for
  // the lock window.
  void keeperTyped(std::string_view cp932);
  void keeperButton(int x, int y, int button, bool pressed);
  // The keeper died while locked: the lock is the program's own from now on.
  void keeperLost();
  // A keeper holds the lock for the program (it started the program and lives).
  bool kept() const;
  // The keeper's input and news reach this back end.
  void hookKeeper();
  // SIGTERM: frees the screen, takes every window away and ends the program.
  [[noreturn]] void terminate();

  // What a dialog or box of this owner is transient for: the lock while it holds
  // the screen, else the owner's icon on the screen; null for none.
  QWindow* transientParent(HWND owner) const;
  // The icons take no input while their window is disabled (a modal dialog or box
  // of its own is open) or any box of the program runs.
  void updateIcons();

  int* argc_ = nullptr;  // with argv_: for the QApplication made here
  char** argv_ = nullptr;
  std::unique_ptr<QApplication> app_;  // first made, last gone
  bool started_ = false;
  std::map<HWND, Entry> windows_;
  std::unique_ptr<lock::StackingGuard> guard_;
  std::unique_ptr<lock::LeavingFrames> frames_;  // kept out of the lock's picture
  std::unique_ptr<x11::EventHook> guardEvents_;  // Qt's events, shown to the guard first
  std::unique_ptr<lock::KeeperLink> keeper_;     // when a keeper started the program
  std::unique_ptr<QSocketNotifier> keeperReadable_;  // while the keeper's channel is open
  std::string typedAhead_;  // typed at the keeper's early lock before the lock window showed
  std::string lockPassword_;       // the lock's password, for a keeper started later
  bool lockPasswordTold_ = false;  // the program has told one (maybe empty)
  HWND locked_ = nullptr;  // the lock window while it holds the lock
  std::unique_ptr<QSocketNotifier> termination_;
  std::map<int, std::unique_ptr<QSocketNotifier>> watched_;  // for the core (the login check)
  QObject context_;  // ties the signal connections to this back end's life
  int openBoxes_ = 0;  // message boxes running
  bool waitCursor_ = false;  // shown
  bool wantWait_ = false;    // asked for
  std::chrono::steady_clock::time_point cursorAsked_{};
};

}  // namespace platform::qt
