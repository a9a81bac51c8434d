#include "platform/qt/qt_backend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <chrono>

#include "platform/core/events.h"
#include "platform/qt/message_box.h"
#include "platform/qt/screen_repaint.h"
#include "platform/qt/shm_surface.h"
#include "platform/qt/stacking_guard.h"
#include "platform/qt/surface_window.h"
#include "platform/qt/window_icon.h"
#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

// Another client's grab (an open menu) usually ends within a moment.
constexpr std::chrono::milliseconds kGrabPatience{1000};
// A cursor asked for longer ago than this shows even while no event is handled.
constexpr std::chrono::milliseconds kCursorPatience{100};

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

QtBackend::QtBackend() : guard_(std::make_unique<StackingGuard>()) {
  // Our windows come and go with the program's states; only WinMain ends the run.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    QObject::connect(screen, &QScreen::virtualGeometryChanged, &context_, [] { events::DesktopChanged(); });
}

QtBackend::~QtBackend() = default;

void QtBackend::processEvents(bool block) {
  showCursor();
  QCoreApplication::processEvents(block ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                        : QEventLoop::AllEvents);
  // Outside an event loop Qt would keep its deferred deletions for ever.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

RECT QtBackend::desktopRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect r = screen ? screen->virtualGeometry() : QRect(0, 0, 640, 480);
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

std::unique_ptr<SurfaceMemory> QtBackend::allocateSurface(int width, int height) {
  if (std::unique_ptr<ShmSurface> shared = ShmSurface::Create(width, height)) return shared;
  return Backend::allocateSurface(width, height);
}

void QtBackend::windowCreated(HWND hWnd, const WindowTraits& traits) {
  Entry& entry = windows_[hWnd];
  entry.traits = traits;
  entry.window = std::make_unique<SurfaceWindow>(hWnd, traits);
}

void QtBackend::surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) {
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return;
  it->second.rect = rect;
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
      if (entry.traits.lock) return lock(entry);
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

LockFailure QtBackend::lock(Entry& entry) {
  // The grabs come first: a lock that would not hold the input is no lock.
  switch (x11::GrabInput(kGrabPatience)) {
    case x11::GrabOutcome::Taken: break;
    case x11::GrabOutcome::KeyboardBusy: return LockFailure::KeyboardBusy;
    case x11::GrabOutcome::PointerBusy: return LockFailure::PointerBusy;
    case x11::GrabOutcome::Refused: return LockFailure::Refused;
  }
  hideIcon(entry);
  x11::RoundTrip();  // the icon is off the screen before the snapshot
  entry.window->setGeometry(ToQRect(entry.rect));
  entry.window->appear(!entry.traits.hasBackground);
  guard_->guard(static_cast<xcb_window_t>(entry.window->winId()));
  x11::RoundTrip();
  return LockFailure::None;
}

void QtBackend::release(Entry& entry) {
  if (!entry.traits.lock || guard_->guarded() != static_cast<xcb_window_t>(entry.window->winId())) return;
  guard_->guard(XCB_NONE);
  x11::UngrabInput();
}

void QtBackend::showIcon(HWND hWnd, Entry& entry) {
  if (!entry.icon) entry.icon = std::make_unique<WindowIcon>(hWnd, entry.traits.title, entry.traits.icon, entry.menu);
  entry.icon->show();
}

void QtBackend::hideIcon(Entry& entry) {
  if (entry.icon) entry.icon->hide();
}

void QtBackend::present(HWND hWnd, const RECT& dirty) {
  auto it = windows_.find(hWnd);
  if (it != windows_.end()) it->second.window->present(ToQRect(dirty));
}

void QtBackend::flush() {
  // Long work that pushes what it draws shows the cursor asked for before it.
  if (std::chrono::steady_clock::now() - cursorAsked_ >= kCursorPatience) showCursor();
  x11::RoundTrip();
}

int QtBackend::messageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
  showCursor();
  // Over a lock the box must stay visible: the lock stops pushing itself above it.
  const bool locked = guard_->guarded() != XCB_NONE;
  if (locked) guard_->pause();
  const int answer = RunMessageBox(text, caption, type, locked);
  if (locked) guard_->resume();
  return answer;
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
  // Our own windows under the cover are exposed like every other and repaint too.
  RepaintScreen(ToQRect(desktopRect()), guard_->guarded());
  x11::RoundTrip();
}

}  // namespace platform::qt
