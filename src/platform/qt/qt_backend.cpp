#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/events.h"
#include "platform/lock/keeper_link.h"
#include "platform/lock/screen_repaint.h"
#include "platform/lock/leaving_frames.h"
#include "platform/lock/stacking_guard.h"
#include "platform/qt/box_input.h"
#include "platform/qt/desktop_look.h"
#include "platform/qt/dialog_port.h"
#include "platform/qt/dialog_view.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/message_box.h"
#include "platform/qt/session.h"
#include "platform/qt/shm_surface.h"
#include "platform/qt/surface_window.h"
#include "platform/qt/synthetic_input.h"
#include "platform/qt/window_icon.h"
#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

using lock::KeeperLink;

// Another client's grab (an open menu) usually ends within a moment.
constexpr std::chrono::milliseconds kGrabPatience{1000};
// How long a window manager may take to remove the frame of a window of ours that
// went (a box just answered) before the lock takes the frame off the screen itself.
constexpr std::chrono::milliseconds kFramePatience{250};
// A cursor asked for longer ago than this shows even while no event is handled.
constexpr std::chrono::milliseconds kCursorPatience{100};
// SIGTERM ends the program as its own close does: a session's logout is an
// ordinary end.
constexpr int kTerminatedExitCode = 0;

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
lock::Rect ToLockRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

QtBackend::QtBackend() : keeper_(KeeperLink::FromEnvironment()) { start(); }

QtBackend::QtBackend(int& argc, char** argv)
    : argc_(&argc), argv_(argv), keeper_(KeeperLink::FromEnvironment()) {}

QtBackend::~QtBackend() {
  if (!typedAhead_.empty()) explicit_bzero(typedAhead_.data(), typedAhead_.size());
  if (!lockPassword_.empty()) explicit_bzero(lockPassword_.data(), lockPassword_.size());
  // An end while locked (a refused start) lets the keeper's lock go too: otherwise
  // it would take the end for a crash and hold the screen.
  if (keeper_) keeper_->unlock();
}

void QtBackend::start() {
  if (started_) return;
  started_ = true;
  if (!QCoreApplication::instance()) app_ = std::make_unique<QApplication>(*argc_, argv_);
  // Our windows come and go with the program's states; only WinMain ends the run.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  DropSyntheticInput();
  SetUpDesktopLook();
  // The lock window's loss is answered once Qt is done with its events.
  const auto lockLost = [this] {
    QMetaObject::invokeMethod(&context_, [this] { rebuildLock(); }, Qt::QueuedConnection);
  };
  guard_ = std::make_unique<lock::StackingGuard>(x11::LockDisplay(),
                                                 lock::StackingGuard::Hooks{[] { events::DesktopChanged(); }, lockLost});
  frames_ = std::make_unique<lock::LeavingFrames>(x11::LockDisplay());
  guardEvents_ = std::make_unique<x11::EventHook>([this](xcb_generic_event_t* e) {
    frames_->note(e);
    return guard_->filter(e);
  });
  if (keeper_) hookKeeper();
  if (TerminationFd() >= 0) {
    termination_ = std::make_unique<QSocketNotifier>(TerminationFd(), QSocketNotifier::Read);
    QObject::connect(termination_.get(), &QSocketNotifier::activated, &context_, [this] { terminate(); });
  }
  // What the start's connection held passes to Qt's at once; should it be lost
  // meanwhile, the lock's own grab finds out and refuses.
  if (EndStartConnection() && x11::Connection()) x11::GrabInput(kGrabPatience);
}

void QtBackend::processEvents(bool block) {
  start();
  showCursor();
  if (keeper_) keeper_->pump();
  QCoreApplication::processEvents(block ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                        : QEventLoop::AllEvents);
  // Outside an event loop Qt would keep its deferred deletions for ever.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

RECT QtBackend::desktopRect() {
  start();
  // The root's size: every monitor lies inside it, and the parts of it that no
  // monitor shows are covered all the same.
  QRect r = x11::RootRect(x11::Root());
  if (r.isEmpty()) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    r = screen ? screen->virtualGeometry() : QRect(0, 0, 640, 480);
  }
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

std::unique_ptr<SurfaceMemory> QtBackend::allocateSurface(int width, int height, SurfaceStart fill) {
  start();
  // Shared memory pays where the server writes the desktop into it; a black
  // surface's few drawn boxes go as plain pushes, and its pages are taken only
  // where they are drawn.
  if (fill == SurfaceStart::Desktop)
    if (std::unique_ptr<ShmSurface> shared = ShmSurface::Create(width, height)) return shared;
  return Backend::allocateSurface(width, height, fill);
}

void QtBackend::windowCreated(HWND hWnd, const WindowTraits& traits) {
  start();
  // The program's icon, from its first window that has one, marks every window it
  // shows: message boxes, dialogs and the desktop icon included.
  if (traits.icon && QGuiApplication::windowIcon().isNull()) QGuiApplication::setWindowIcon(ToQIcon(traits.icon));
  Entry& entry = windows_[hWnd];
  entry.traits = traits;
  entry.window = std::make_unique<SurfaceWindow>(hWnd, traits);
}

void QtBackend::surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) {
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return;
  it->second.rect = rect;
  it->second.surface = surface;
  if (hWnd == locked_) guard_->setRect(ToLockRect(rect));
  it->second.window->setSurface(rect, surface);
}

void QtBackend::titleChanged(HWND hWnd, const std::string& title) {
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return;
  it->second.traits.title = title;
  it->second.window->setTitle(QString::fromStdString(title));
  if (it->second.icon) it->second.icon->setTitle(title);
}

void QtBackend::menuChanged(HWND hWnd, const std::vector<MenuEntry>& items) {
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return;
  it->second.menu = items;
  if (it->second.icon) it->second.icon->setMenu(items);
}

void QtBackend::windowDestroyed(HWND hWnd) {
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return;
  release(it->second);
  windows_.erase(it);
  x11::RoundTrip();
}

LockFailure QtBackend::setWindowState(HWND hWnd, WindowState state) {
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return LockFailure::None;
  Entry& entry = it->second;
  switch (state) {
    case WindowState::Restored:
      if (entry.traits.lock) return lock(hWnd, entry);
      restore(entry);
      return LockFailure::None;
    case WindowState::Iconic:
      release(entry);
      entry.window->disappear();
      showIcon(hWnd, entry);
      break;
    case WindowState::Hidden:
      release(entry);
      entry.window->disappear();
      hideIcon(entry);
      break;
  }
  x11::RoundTrip();
  return LockFailure::None;
}

void QtBackend::restore(Entry& entry) {
  hideIcon(entry);
  x11::RoundTrip();  // the icon is off the screen before the snapshot
  entry.window->appear(!entry.traits.hasBackground);
  entry.window->requestActivate();
  x11::RoundTrip();
}

LockFailure QtBackend::lock(HWND hWnd, Entry& entry) {
  // Other clients of a Wayland session never see an X grab; without X there is none.
  if (!x11::Connection() || WaylandSession()) return LockFailure::Unsupported;
  // The cover shows the screen as it is: nothing of ours may be left on it (the
  // icon, a box just closed, its frame). An early lock covered before any showed.
  const bool covered = kept() && keeper_->locked();
  if (!covered) {
    hideIcon(entry);
    frames_->awaitGone(kFramePatience);
  }
  if (const LockFailure failure = takeLock(entry); failure != LockFailure::None) {
    if (!covered) showIcon(hWnd, entry);
    return failure;
  }
  locked_ = hWnd;
  showLock(entry, !entry.traits.hasBackground);
  if (!typedAhead_.empty()) {
    events::Typed(hWnd, typedAhead_);
    explicit_bzero(typedAhead_.data(), typedAhead_.size());
    typedAhead_.clear();
  }
  return LockFailure::None;
}

// The grabs come first: a lock that would not hold the input is no lock. Held
// already for an early lock, they are simply taken again (our own grab, or the
// keeper's, which answers at once).
LockFailure QtBackend::takeLock(const Entry& entry) {
  if (kept()) {
    xcb_window_t cover = XCB_NONE;
    switch (keeper_->lock(entry.traits.hasBackground, entry.traits.transparent, &cover)) {
      case KeeperLink::Outcome::Locked: break;
      case KeeperLink::Outcome::KeyboardBusy: return LockFailure::KeyboardBusy;
      case KeeperLink::Outcome::PointerBusy: return LockFailure::PointerBusy;
      case KeeperLink::Outcome::Refused: return LockFailure::Refused;
    }
    guard_->useKeeper(cover);
    return LockFailure::None;
  }
  switch (x11::GrabInput(kGrabPatience)) {
    case x11::GrabOutcome::Taken: return LockFailure::None;
    case x11::GrabOutcome::KeyboardBusy: return LockFailure::KeyboardBusy;
    case x11::GrabOutcome::PointerBusy: return LockFailure::PointerBusy;
    case x11::GrabOutcome::Refused: break;
  }
  return LockFailure::Refused;
}

bool QtBackend::holdInputAhead(bool hold) {
  // A keeper that locked before the program started holds the input already; one
  // that could not is asked again when the lock window is shown.
  if (kept()) {
    if (!hold) keeper_->unlock();
    return hold && keeper_->locked();
  }
  // The core asks for the release only of grabs it had from here.
  if (!hold) {
    if (!started_) EndStartConnection();
    x11::UngrabInput();
    return false;
  }
  if (WaylandSession()) return false;
  // Before Qt is up, on the start's connection; Qt's takes them over when it starts.
  if (!started_) return HoldInputEarly(kGrabPatience);
  if (!x11::Connection()) return false;
  return x11::GrabInput(kGrabPatience) == x11::GrabOutcome::Taken;
}

void QtBackend::showLock(Entry& entry, bool snapshot) {
  const auto id = static_cast<xcb_window_t>(entry.window->winId());
  guard_->adopt(id, entry.traits.transparent);
  if (keeper_) keeper_->adopt(id);
  entry.window->place();
  entry.window->appear(snapshot);
  guard_->guard(id, ToLockRect(entry.rect));
  x11::RoundTrip();
}

void QtBackend::rebuildLock() {
  auto it = windows_.find(locked_);
  if (it == windows_.end()) return;
  Entry& entry = it->second;
  // The old window's X side is gone; the new one takes its place before it goes.
  const std::unique_ptr<SurfaceWindow> lost = std::move(entry.window);
  entry.window = std::make_unique<SurfaceWindow>(locked_, entry.traits);
  entry.window->setSurface(entry.rect, entry.surface);
  // Black until it has painted, not what the destroyed window uncovered.
  x11::SetBlackBackground(static_cast<xcb_window_t>(entry.window->winId()), !entry.traits.transparent);
  showLock(entry, false);
}

void QtBackend::release(Entry& entry) {
  if (!entry.traits.lock || guard_->guarded() != static_cast<xcb_window_t>(entry.window->winId())) return;
  guard_->guard(XCB_NONE, {});
  entry.window->disappear();
  guard_->end(static_cast<xcb_window_t>(entry.window->winId()));
  if (keeper_ && keeper_->locked()) {
    keeper_->unlock();
  } else {
    x11::UngrabInput();
  }
  locked_ = nullptr;
}

void QtBackend::terminate() {
  // A session's logout: the screen is free and every window gone before the end.
  for (auto& [hWnd, entry] : windows_) {
    release(entry);
    entry.window->hide();
    hideIcon(entry);
  }
  x11::RoundTrip();
  std::fflush(nullptr);
  std::_Exit(kTerminatedExitCode);
}

void QtBackend::setLockPassword(std::string_view cp932) {
  // Kept for a keeper started later (the first one died).
  if (!lockPassword_.empty()) explicit_bzero(lockPassword_.data(), lockPassword_.size());
  lockPassword_.assign(cp932);
  lockPasswordTold_ = true;
  if (kept()) keeper_->setPassword(cp932);
}

void QtBackend::keeperTyped(std::string_view cp932) {
  if (!locked_) {
    // The screen was locked before the program could show its lock: what is typed
    // meanwhile is the lock's, as soon as it shows (the lock keeps 100 bytes).
    constexpr std::size_t kKept = 100;
    typedAhead_.append(cp932);
    if (typedAhead_.size() > kKept) typedAhead_.erase(0, typedAhead_.size() - kKept);
    return;
  }
  if (openBoxes_ > 0) {
    TypeIntoBox(cp932);
  } else {
    events::Typed(locked_, cp932);
  }
}

void QtBackend::keeperButton(int x, int y, int button, bool pressed) {
  auto it = windows_.find(locked_);
  if (it == windows_.end()) return;
  if (openBoxes_ > 0) {
    ClickBox(QPoint(x, y), pressed);
    return;
  }
  if (!pressed) return;
  events::Button which;
  switch (button) {
    case 1: which = events::Button::Left; break;
    case 2: which = events::Button::Middle; break;
    case 3: which = events::Button::Right; break;
    default: return;
  }
  events::MousePressed(locked_, which, x - it->second.rect.left, y - it->second.rect.top);
}

bool QtBackend::kept() const { return keeper_ && keeper_->present(); }

void QtBackend::keeperLost() {
  keeperReadable_.reset();  // its descriptor is closed
  if (locked_) {
    // The keeper's grabs went with it: taken again at once on our own connection,
    // and the lock is ours until the unlock.
    x11::GrabInput(kGrabPatience);
    guard_->keeperLost();
  }
  // A new keeper holds the next lock (made once the old link has finished its call).
  QTimer::singleShot(0, &context_, [this] {
    if (keeper_ && keeper_->present()) return;
    keeper_ = KeeperLink::Spawn();
    if (keeper_) hookKeeper();
  });
}

void QtBackend::hookKeeper() {
  keeperReadable_ = std::make_unique<QSocketNotifier>(keeper_->descriptor(), QSocketNotifier::Read);
  QObject::connect(keeperReadable_.get(), &QSocketNotifier::activated, &context_, [this] { keeper_->pump(); });
  keeper_->setHooks({[this](std::string_view b) { keeperTyped(b); },
                     [this](int x, int y, int button, bool pressed) { keeperButton(x, y, button, pressed); },
                     [this](xcb_window_t cover) { guard_->useKeeper(cover); }, [this] { keeperLost(); }});
  // The password of now: a new keeper has been told nothing yet.
  if (!lockPassword_.empty() || lockPasswordTold_) keeper_->setPassword(lockPassword_);
}

void QtBackend::showIcon(HWND hWnd, Entry& entry) {
  if (!entry.icon) entry.icon = std::make_unique<WindowIcon>(hWnd, entry.traits.title, entry.traits.icon, entry.menu);
  updateIcons();
  entry.icon->show();
}

void QtBackend::updateIcons() {
  const bool busy = openBoxes_ > 0;
  for (auto& [hWnd, entry] : windows_)
    if (entry.icon) entry.icon->setInert(busy || !entry.enabled);
}

QWindow* QtBackend::transientParent(HWND owner) const {
  auto it = windows_.find(owner);
  if (it == windows_.end()) return nullptr;
  if (owner == locked_) return it->second.window.get();
  return it->second.icon ? it->second.icon->window() : nullptr;
}

void QtBackend::hideIcon(Entry& entry) {
  if (entry.icon) entry.icon->hide();
}

void QtBackend::present(HWND hWnd, const RECT& dirty) {
  auto it = windows_.find(hWnd);
  if (it != windows_.end()) it->second.window->present(ToQRect(dirty));
}

void QtBackend::flush() {
  start();
  // Long work answers the keeper too: it would take a silent program for a hung one.
  if (keeper_) keeper_->pump();
  // Long work that pushes what it draws shows the cursor asked for before it.
  if (std::chrono::steady_clock::now() - cursorAsked_ >= kCursorPatience) showCursor();
  x11::RoundTrip();
}

int QtBackend::messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  start();
  showCursor();
  // Over a lock the box must stay visible and take the keys: it goes into the
  // lock's layer, and the guard keeps it and the lock under it above every other
  // window while it waits.
  xcb_window_t kept = XCB_NONE;
  const bool locked = guard_->guarded() != XCB_NONE;
  QWindow* parent = transientParent(owner);
  const auto prepare = [this, locked, parent, &kept](QWidget& box) {
    if (locked) {
      box.setWindowFlag(Qt::X11BypassWindowManagerHint);
      kept = static_cast<xcb_window_t>(box.winId());
      // Uncovered again after another client's window lay over it, it shows its face
      // at once: none of that window stays there until Qt repaints the box.
      x11::SetBackground(kept, box.palette().color(QPalette::Window).rgb());
      guard_->adopt(kept);
      if (keeper_) keeper_->adopt(kept);
      guard_->keepAbove(kept);
      // A window that bypasses the window manager is given the focus by its owner.
      QTimer::singleShot(0, &box, [&box] { box.activateWindow(); });
    }
    box.winId();
    box.windowHandle()->setTransientParent(parent);
  };
  ++openBoxes_;
  updateIcons();
  const int answer = RunMessageBox(text, caption, type, prepare);
  --openBoxes_;
  updateIcons();
  if (kept != XCB_NONE) guard_->letGo(kept);
  return answer;
}

void QtBackend::moveIcon(HWND hWnd) {
  auto it = windows_.find(hWnd);
  if (it != windows_.end() && it->second.icon) it->second.icon->beginMove();
}

void QtBackend::setCursor(CursorShape shape) {
  // Shown once events are handled (the loop or a box runs) or after a while: a
  // change undone before then, like the hourglass around loading the frames from
  // their file, never loads a cursor theme nor reaches the X server.
  const bool wait = shape == CursorShape::Wait;
  if (wait != wantWait_) cursorAsked_ = std::chrono::steady_clock::now();
  wantWait_ = wait;
}

void QtBackend::showCursor() {
  if (wantWait_ == waitCursor_) return;
  waitCursor_ = wantWait_;
  if (waitCursor_) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

void QtBackend::invalidateScreen() {
  start();
  // A lock among the root's children (or its frame there) stays as it is, with the
  // cover just under it; one in the overlay is above every root child anyway. Our
  // own windows under the cover are exposed like every other and repaint too.
  lock::RepaintScreen(x11::Connection(), x11::Root(), ToLockRect(desktopRect()), guard_->rootLevel());
  x11::RoundTrip();
}

}  // namespace platform::qt

namespace platform::qt {

SIZE QtBackend::dialogBaseUnits() {
  start();
  return DialogView::BaseUnits();
}

std::unique_ptr<DialogPort> QtBackend::createDialog(HWND hDlg, const DialogTraits& traits) {
  start();
  auto port = std::make_unique<DialogPortQt>(hDlg, traits);
  port->view()->winId();
  port->view()->windowHandle()->setTransientParent(transientParent(traits.owner));
  return port;
}

void QtBackend::windowEnabled(HWND hWnd, bool enabled) {
  // The core drops the input of a disabled window; its icon opens no menu either.
  if (auto it = windows_.find(hWnd); it != windows_.end()) {
    it->second.enabled = enabled;
    updateIcons();
  }
}

void QtBackend::watchDescriptor(int fd, bool on) {
  start();
  if (!on) {
    // Perhaps from within its own signal: gone once the event loop is back.
    if (auto it = watched_.find(fd); it != watched_.end()) {
      it->second->setEnabled(false);
      it->second.release()->deleteLater();
      watched_.erase(it);
    }
    return;
  }
  auto& notifier = watched_[fd];
  notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, &context_, [fd] { events::DescriptorReadable(fd); });
}

void QtBackend::lockMessage(HWND hWnd, const std::string& utf8) {
  if (auto it = windows_.find(hWnd); it != windows_.end()) it->second.window->showMessage(QString::fromStdString(utf8));
}

void QtBackend::openFileDialog(DialogPort* owner, const FileDialogRequest& request) {
  start();
  // Every dialog view this back end is asked about is one it made.
  OpenFileDialog(owner ? static_cast<DialogPortQt*>(owner)->view() : nullptr, request);
}

}  // namespace platform::qt
