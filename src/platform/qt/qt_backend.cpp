#include "platform/qt/qt_backend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <chrono>

#include "platform/core/codepage.h"
#include "platform/core/window_registry.h"
#include "platform/qt/message_box.h"
#include "platform/qt/stacking_guard.h"
#include "platform/qt/surface_window.h"
#include "platform/qt/window_icon.h"
#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

// Another client's grab (an open menu) usually ends within a moment.
constexpr std::chrono::milliseconds kGrabPatience{1000};
constexpr char kLockFailed[] =
    "The screen could not be locked: another program holds the keyboard or the pointer.";

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A topmost popup that covers the desktop locks the screen while it is restored.
bool IsLockWindow(const WindowRecord& rec, const RECT& desktop) {
  return (rec.style & WS_POPUP) && (rec.exStyle & WS_EX_TOPMOST) && rec.rect.left <= desktop.left &&
         rec.rect.top <= desktop.top && rec.rect.right >= desktop.right && rec.rect.bottom >= desktop.bottom;
}

// A window without background shows what lay under it when it appeared.
void SnapshotDesktop(WindowRecord& rec) {
  Surface& s = rec.surface;
  const QRect area = ToQRect(rec.rect);
  const QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  const int w = std::min(s.width, shot.width()), h = std::min(s.height, shot.height());
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    std::uint32_t* out = s.pixels.data() + static_cast<std::ptrdiff_t>(y) * s.width;
    for (int x = 0; x < w; ++x) out[x] = row[x] & 0x00FFFFFFu;
  }
}

std::string TitleOf(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  return rec ? Cp932ToUtf8(rec->title) : std::string();
}

}  // namespace

QtBackend::QtBackend() : guard_(std::make_unique<StackingGuard>()) {
  // Our windows come and go with the program's states; only WinMain ends the run.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    QObject::connect(screen, &QScreen::virtualGeometryChanged, &context_, [this] { followScreen(); });
}

QtBackend::~QtBackend() = default;

void QtBackend::processEvents(bool block) {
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

void QtBackend::windowCreated(HWND hWnd) {
  const WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec) return;
  windows_[hWnd].window = std::make_unique<SurfaceWindow>(hWnd, IsLockWindow(*rec, desktopRect()));
}

void QtBackend::windowDestroyed(HWND hWnd) {
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return;
  release(it->second);
  windows_.erase(it);
  x11::RoundTrip();
}

bool QtBackend::setWindowState(HWND hWnd, WindowState state) {
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return true;
  Entry& entry = it->second;
  switch (state) {
    case WindowState::Restored: return entry.window->isLock() ? lock(hWnd, entry) : restore(hWnd, entry);
    case WindowState::Iconic:
      release(entry);
      entry.window->hide();
      showIcon(hWnd, entry);
      break;
    case WindowState::Hidden:
      release(entry);
      entry.window->hide();
      hideIcon(entry);
      break;
  }
  x11::RoundTrip();
  return true;
}

bool QtBackend::restore(HWND hWnd, Entry& entry) {
  hideIcon(entry);
  x11::RoundTrip();
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (rec && !rec->hasBackground) SnapshotDesktop(*rec);
  entry.window->show();
  entry.window->raise();
  entry.window->requestActivate();
  entry.window->presentAll();
  x11::RoundTrip();
  return true;
}

bool QtBackend::lock(HWND hWnd, Entry& entry) {
  // The grabs come first: a lock that would not hold the input is no lock.
  if (!x11::GrabInput(kGrabPatience)) {
    qWarning("screen lock: the keyboard or pointer grab could not be had");
    messageBox(hWnd, kLockFailed, TitleOf(hWnd), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  hideIcon(entry);
  x11::RoundTrip();  // the icon is off the screen before the snapshot
  WindowRecord* rec = FindWindowRecord(hWnd);
  if (!rec) {
    x11::UngrabInput();
    return false;
  }
  if (!rec->hasBackground) SnapshotDesktop(*rec);
  entry.window->setGeometry(ToQRect(rec->rect));
  entry.window->show();
  guard_->guard(static_cast<xcb_window_t>(entry.window->winId()));
  entry.window->presentAll();
  x11::RoundTrip();
  return true;
}

void QtBackend::release(Entry& entry) {
  if (!entry.window->isLock() || guard_->guarded() != static_cast<xcb_window_t>(entry.window->winId())) return;
  guard_->guard(XCB_NONE);
  x11::UngrabInput();
}

void QtBackend::showIcon(HWND hWnd, Entry& entry) {
  if (!entry.icon) entry.icon = std::make_unique<WindowIcon>(hWnd);
  entry.icon->show();
}

void QtBackend::hideIcon(Entry& entry) {
  if (entry.icon) entry.icon->hide();
}

void QtBackend::present(HWND hWnd, const RECT& dirty) {
  auto it = windows_.find(hWnd);
  if (it != windows_.end() && it->second.window->isVisible()) it->second.window->present(ToQRect(dirty));
}

void QtBackend::flush() { x11::RoundTrip(); }

void QtBackend::windowMenuChanged(HWND hWnd) {
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return;
  it->second.window->refreshTitle();
  if (it->second.icon) it->second.icon->refresh();
}

int QtBackend::messageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
  // Over a lock the box must stay visible: the lock stops pushing itself above it.
  const bool locked = guard_->guarded() != XCB_NONE;
  if (locked) guard_->pause();
  const int answer = RunMessageBox(text, caption, type, locked);
  if (locked) guard_->resume();
  return answer;
}

void QtBackend::setCursor(CursorShape shape) {
  const bool wait = shape == CursorShape::Wait;
  if (wait == waitCursor_) return;
  waitCursor_ = wait;
  if (wait) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
  x11::RoundTrip();  // long work may follow without any event processing
}

void QtBackend::invalidateScreen() {
  for (auto& [hWnd, entry] : windows_)
    if (entry.window->isVisible()) entry.window->presentAll();
  x11::ExposeRoot();
  x11::RoundTrip();
}

void QtBackend::followScreen() {
  const RECT desktop = desktopRect();
  for (auto& [hWnd, entry] : windows_) {
    if (!entry.window->isLock()) continue;
    SetWindowRect(hWnd, desktop);
    entry.window->setGeometry(ToQRect(desktop));
    if (entry.window->isVisible()) entry.window->presentAll();
  }
}

}  // namespace platform::qt
