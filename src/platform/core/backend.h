// What the core asks of a window-system back end. The core owns windows, queue,
// menus and pixels and decides what each window is; a back end is a view: it is
// told what to show when it changes, and reports what the user did through the
// entry points of platform/core/events.h. It never reads the core's records.
// Exactly one back end is installed before WinMain runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/icon.h"
#include "platform/types.h"

namespace platform {

enum class WindowState { Hidden, Iconic, Restored };
enum class CursorShape { Arrow, Wait };

// What a window is, computed by the core when the window is created. Texts are UTF-8.
struct WindowTraits {
  // A topmost popup that covers the desktop: while restored it holds the keyboard
  // and pointer grabs, bypasses the window manager, stays on top and ignores close
  // requests from outside.
  bool lock = false;
  bool transparent = false;    // WS_EX_TRANSPARENT
  bool hasBackground = false;  // without one it shows the desktop that lay under it
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};
  std::string title;
  std::shared_ptr<const IconImage> icon;  // null: no icon of its own
};

// A window's pixels as the core holds them: 0x00RRGGBB words, row-major, top row
// first, `stride` words a row. Valid until the core announces the next surface of
// the window or the window's destruction. Empty (no pixels) while the window has
// no surface: a window without background has none while it is iconic.
struct SurfaceView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// The memory of a surface's words. The back end gives it out, so that it can be
// memory the display server reads and writes itself (then the surface is the very
// buffer pushed to the screen, and the desktop snapshot lands in it); the core owns
// it while the window has that surface.
class SurfaceMemory {
 public:
  virtual ~SurfaceMemory() = default;
  virtual std::uint32_t* words() = 0;
  // Drawing on these words has ended for now: `count` words from `first`, in each
  // of `rows` rows `stride` words apart. Memory that can gives back the pages they
  // lie in that hold only zeros again; those still read as zero.
  virtual void releaseZeroPages(std::size_t, std::size_t, std::size_t, std::size_t) {}
};

// Zeroed memory taken from the system a page at a time, as it is first written:
// what a back end gives when it has nothing better. A surface that is mostly never
// drawn on (a black window with a wave on it) holds little more than what is drawn.
std::unique_ptr<SurfaceMemory> HeapSurfaceMemory(std::size_t words);

// What a surface holds before anything is drawn on it: the desktop under its
// window, read into it when the window appears, or black, the window's own
// background, which the display paints by itself.
enum class SurfaceStart { Desktop, Black };

// One item of a window's system menu as the user sees it. Text UTF-8.
struct MenuEntry {
  UINT id = 0;
  bool separator = false;
  std::string text;
};

// A dialog as the core made it from its template. Texts UTF-8.
struct DialogTraits {
  HWND owner = nullptr;
  RECT rect{};  // the client area in screen pixels
  std::string caption;
  bool modalFrame = false;  // DS_MODALFRAME
  bool systemMenu = false;  // WS_SYSMENU: the frame's close gives CloseRequested
};

enum class ControlKind { Text, Icon, Frame, PushButton, CheckBox, OwnerDrawn, Edit, DropDownList, ScrollBar };

// What a control of a dialog is. Texts UTF-8.
struct ControlTraits {
  ControlKind kind = ControlKind::Text;
  int id = -1;
  RECT rect{};  // pixels, in the dialog's client area
  bool visible = true;
  bool tabStop = false;
  bool defaultButton = false;  // BS_DEFPUSHBUTTON
  bool border = false;         // WS_BORDER (edit)
  bool autoHScroll = false;    // edit: without it, typing stops at the visible width
  int align = 0;               // text: 0 left, 1 centre, 2 right
  std::shared_ptr<const IconImage> icon;  // Icon
};

// What a control shows; the core pushes it down when the program changes it (never
// as an echo of what the user did). Texts UTF-8.
struct ControlState {
  std::string text;                 // caption, or the edit's text
  std::vector<std::string> items;   // drop-down list
  int selection = -1;               // drop-down list, -1 none
  int check = 0;                    // check box
  int min = 0, max = 100, pos = 0;  // scroll bar
  std::optional<std::uint32_t> colour;  // 0x00RRGGBB of the WM_CTLCOLOR brush
  bool enabled = true;
  bool inputMethod = true;  // edit: an input method may compose text in it
  bool secret = false;      // edit: its text is offered to no other client (clipboard, selection, drag)
};

// Which parts of a ControlState a push carries.
enum ControlChange : unsigned {
  kTextChanged = 1u << 0,
  kItemsChanged = 1u << 1,
  kSelectionChanged = 1u << 2,
  kCheckChanged = 1u << 3,
  kScrollChanged = 1u << 4,
  kColourChanged = 1u << 5,
  kEnabledChanged = 1u << 6,
  kInputMethodChanged = 1u << 7,
  kSecretChanged = 1u << 8,
};

// A file-open dialog to show. Texts UTF-8.
struct FileDialogRequest {
  std::vector<std::pair<std::string, std::string>> filters;  // description, patterns ("*.wav;*.wave")
  int filterIndex = 0;                                        // 0-based
  std::string directory;                                      // where it starts
  std::string fileName;                                       // the name it starts with
  std::string title;                                          // empty: the back end's own
  bool pathMustExist = false;
  bool fileMustExist = false;
  // The longest path the caller can take, in code page 932 bytes: a longer one, or
  // one code page 932 cannot hold, is refused in the dialog with these texts.
  std::size_t maxBytes = 0;
  std::string tooLongText;
  std::string notCp932Text;
  std::string refusalCaption;  // the program's title; empty: the dialog's
};

// Why a lock could not be had; the core tells the user. Unsupported: the display
// cannot hold a lock at all (a Wayland session, or no X11 display).
enum class LockFailure { None, KeyboardBusy, PointerBusy, Refused, Unsupported };

// The windows of a back end: top-level windows, their surfaces, states, titles,
// menus and icons, and the lock.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Handles the back end's pending events, reporting input through events.h.
  // With block set, first waits (without spinning) until at least one event came.
  virtual void processEvents(bool block) = 0;

  virtual RECT desktopRect() = 0;

  // Zeroed memory for a surface of width x height words (width a row) that starts
  // as `start` says; null when none can be had, and the window then draws nothing.
  virtual std::unique_ptr<SurfaceMemory> allocateSurface(int width, int height, SurfaceStart) {
    return HeapSurfaceMemory(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  }

  // A window was created, with what it is, or is about to be destroyed.
  virtual void windowCreated(HWND hWnd, const WindowTraits& traits) = 0;
  virtual void windowDestroyed(HWND hWnd) = 0;
  // The window's place and its surface changed (creation, a screen-size change).
  virtual void surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) = 0;
  virtual void titleChanged(HWND hWnd, const std::string& title) = 0;
  virtual void menuChanged(HWND hWnd, const std::vector<MenuEntry>& items) = 0;

  // Moves the window into a state. A window without background that is restored
  // first gets the desktop under it into its surface: written straight into memory
  // the back end gave, else reported through events::DesktopSnapshot. The screen
  // already shows those pixels, so nothing of them is pushed. A transparent window
  // shows only the pixels that differ from that snapshot, and the live desktop
  // everywhere else. A lock window takes its grabs before it is shown (held
  // already from holdInputAhead, they are its own); when they cannot be had it
  // stays as it was and the reason is given back.
  virtual LockFailure setWindowState(HWND hWnd, WindowState state) = 0;

  // Takes the keyboard and pointer grabs now, for a lock window the program is
  // about to make (the early lock, platform/core/lock/early_lock.h); false when
  // they cannot be had. The next lock window shown keeps them. With hold false
  // (asked only while no lock window keeps them) they are given back.
  virtual bool holdInputAhead(bool) { return false; }

  // The password the lock takes now (code page 932; empty: Return alone), for a
  // back end whose lock outlives the program (the keeper unlocks on it should the
  // program stop while locked).
  virtual void setLockPassword(std::string_view) {}

  // Pushes the dirty box of the window's surface towards the display.
  virtual void present(HWND hWnd, const RECT& dirty) = 0;
  // Everything pushed so far is on the display server when this returns.
  virtual void flush() = 0;

  virtual void setCursor(CursorShape shape) = 0;

  // The user moves the window's icon (SC_MOVE of an iconic window): the icon follows
  // the pointer until a click puts it down. Where the icon has no place of its own
  // (a system tray) nothing happens, and the back end shows Move greyed.
  virtual void moveIcon(HWND hWnd) = 0;

  // Every window on the screen repaints itself (InvalidateRect without a window).
  virtual void invalidateScreen() = 0;

  // RASTERCAPS of the screen; a true-colour display has no RC_PALETTE.
  virtual int rasterCaps() { return 0; }
  // Watches a descriptor (the login password's helper) for reading while `on`:
  // once readable it is reported through events::DescriptorReadable, between
  // other events and while processEvents waits.
  virtual void watchDescriptor(int fd, bool on) = 0;
  // A message shown on a lock window, readable over its pixels in the program's
  // font, until replaced; an empty text takes it away. Lines split at '\n'.
  virtual void lockMessage(HWND hWnd, const std::string& utf8) = 0;

  // A top-level window is enabled or disabled (a modal dialog or box is open over
  // it); the core drops the input of a disabled window itself.
  virtual void windowEnabled(HWND hWnd, bool enabled) = 0;
};

// A control of a dialog as the back end shows it: made by its dialog's view,
// held by the core's control record, gone from the screen when it is destroyed
// (with its control). Texts UTF-8.
class ControlPort {
 public:
  virtual ~ControlPort() = default;
  // What the control shows; pushed when the program changes it (never as an echo
  // of what the user did). `changed` says which parts (ControlChange).
  virtual void changed(const ControlState& state, unsigned changed) = 0;
  // An owner-drawn control's surface, and a box of it drawn (WM_DRAWITEM's DC
  // draws on it with the core GDI).
  virtual void setSurface(const SurfaceView& surface) = 0;
  virtual void present(const RECT& dirty) = 0;
};

// A dialog as the back end shows it: made when the core creates the dialog, held
// by the core's dialog record, gone from the screen when it is destroyed (with
// its dialog, after its controls). Texts UTF-8.
class DialogPort {
 public:
  virtual ~DialogPort() = default;
  // The view of a control of this dialog; made in template order.
  virtual std::unique_ptr<ControlPort> addControl(HWND hCtl, const ControlTraits& traits,
                                                  const ControlState& state) = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setShown(bool shown) = 0;
  // The core put the keyboard focus on this control (its first tab stop, Tab,
  // SetFocus): an edit's whole text is selected then. Not told when the user put
  // the focus there (events::FocusGained). After every Tab or Shift+Tab the view
  // is told, even when the focus stays: keys typed after the Tab belong to the
  // control it leads to.
  virtual void focusControl(HWND hCtl) = 0;
  // Disabled while a box or dialog runs over it; the core drops its input itself.
  virtual void setEnabled(bool enabled) = 0;
};

// The dialogs of a back end, and its other modal windows.
class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // The average width and the height of the system font's characters, in pixels:
  // a dialog unit is a quarter of the first and an eighth of the second.
  virtual SIZE dialogBaseUnits() = 0;
  // The view of a new dialog, hidden until shown; its controls follow.
  virtual std::unique_ptr<DialogPort> createDialog(HWND hDlg, const DialogTraits& traits) = 0;
  // A modal message box; runs nested until closed. Texts are UTF-8.
  virtual int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
  // Opens the file-open dialog over the owner (a dialog's view, or null) and
  // returns at once; the answer comes through events::FileDialogClosed.
  virtual void openFileDialog(DialogPort* owner, const FileDialogRequest& request) = 0;
};

// A back end: its windows and its dialogs.
class Backend : public WindowBackend, public DialogBackend {};

void SetBackend(Backend* backend);
Backend& CurrentBackend();

}  // namespace platform
