#include "platform/qt/qt_backend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <chrono>

#include "platform/core/events.h"
#include "platform/qt/dialog_view.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/message_box.h"
#include "platform/qt/stacking_guard.h"
#include "platform/qt/surface_window.h"
#include "platform/qt/window_icon.h"
#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

// Another client's grab (an open menu) usually ends within a moment.
constexpr std::chrono::milliseconds kGrabPatience{1000};

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A window without background shows what lay under it when it appeared.
void SnapshotDesktop(HWND hWnd, const RECT& rect) {
  const QRect area = ToQRect(rect);
  const QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  events::DesktopSnapshot(hWnd, reinterpret_cast<const std::uint32_t*>(shot.constBits()), shot.width(), shot.height(),
                          static_cast<int>(shot.bytesPerLine() / 4));
}

}  // namespace

QtBackend::QtBackend() : guard_(std::make_unique<StackingGuard>()) {
  // Our windows come and go with the program's states; only WinMain ends the run.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    QObject::connect(screen, &QScreen::virtualGeometryChanged, &context_, [] { events::DesktopChanged(); });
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

void QtBackend::windowCreated(HWND hWnd, const WindowTraits& traits) {
  // The program's icon, from its first window that has one, marks every window it
  // shows: message boxes, dialogs and the desktop icon included.
  if (traits.icon && QGuiApplication::windowIcon().isNull()) QGuiApplication::setWindowIcon(ToQIcon(traits.icon));
  Entry& entry = windows_[hWnd];
  entry.traits = traits;
  entry.window = std::make_unique<SurfaceWindow>(hWnd, traits);
}

void QtBackend::surfaceChanged(HWND hWnd, const RECT& rect, const SurfaceView& surface) {
  if (DialogView* dialog = dialogOf(hWnd)) return dialog->setSurface(hWnd, surface);
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return;
  it->second.rect = rect;
  it->second.window->setSurface(rect, surface);
}

void QtBackend::titleChanged(HWND hWnd, const std::string& title) {
  if (auto d = dialogs_.find(hWnd); d != dialogs_.end()) return d->second->setWindowTitle(QString::fromStdString(title));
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
  if (auto c = controlDialogs_.find(hWnd); c != controlDialogs_.end()) {
    c->second->removeControl(hWnd);
    controlDialogs_.erase(c);
    return;
  }
  if (dialogs_.erase(hWnd)) {
    x11::RoundTrip();
    return;
  }
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return;
  release(it->second);
  windows_.erase(it);
  x11::RoundTrip();
}

LockFailure QtBackend::setWindowState(HWND hWnd, WindowState state) {
  if (auto d = dialogs_.find(hWnd); d != dialogs_.end()) {
    if (state == WindowState::Restored) {
      d->second->showDialog();
    } else {
      d->second->hide();
    }
    return LockFailure::None;
  }
  auto it = windows_.find(hWnd);
  if (it == windows_.end()) return LockFailure::None;
  Entry& entry = it->second;
  switch (state) {
    case WindowState::Restored:
      if (entry.traits.lock) return lock(hWnd, entry);
      restore(hWnd, entry);
      return LockFailure::None;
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
  return LockFailure::None;
}

void QtBackend::restore(HWND hWnd, Entry& entry) {
  hideIcon(entry);
  x11::RoundTrip();
  if (!entry.traits.hasBackground) SnapshotDesktop(hWnd, entry.rect);
  entry.window->show();
  entry.window->raise();
  entry.window->requestActivate();
  entry.window->presentAll();
  x11::RoundTrip();
}

LockFailure QtBackend::lock(HWND hWnd, Entry& entry) {
  // The grabs come first: a lock that would not hold the input is no lock.
  switch (x11::GrabInput(kGrabPatience)) {
    case x11::GrabOutcome::Taken: break;
    case x11::GrabOutcome::KeyboardBusy: return LockFailure::KeyboardBusy;
    case x11::GrabOutcome::PointerBusy: return LockFailure::PointerBusy;
    case x11::GrabOutcome::Refused: return LockFailure::Refused;
  }
  hideIcon(entry);
  x11::RoundTrip();  // the icon is off the screen before the snapshot
  if (!entry.traits.hasBackground) SnapshotDesktop(hWnd, entry.rect);
  entry.window->setGeometry(ToQRect(entry.rect));
  entry.window->show();
  guard_->guard(static_cast<xcb_window_t>(entry.window->winId()));
  entry.window->presentAll();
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
  if (DialogView* dialog = dialogOf(hWnd)) return dialog->present(hWnd, dirty);
  auto it = windows_.find(hWnd);
  if (it != windows_.end() && it->second.window->isVisible()) it->second.window->present(ToQRect(dirty));
}

void QtBackend::flush() { x11::RoundTrip(); }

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

}  // namespace platform::qt

namespace platform::qt {

DialogView* QtBackend::dialogOf(HWND hWnd) const {
  auto it = controlDialogs_.find(hWnd);
  return it == controlDialogs_.end() ? nullptr : it->second;
}

SIZE QtBackend::dialogBaseUnits() { return DialogView::BaseUnits(); }

void QtBackend::dialogCreated(HWND hDlg, const DialogTraits& traits) {
  dialogs_[hDlg] = std::make_unique<DialogView>(hDlg, traits);
}

void QtBackend::controlCreated(HWND hDlg, HWND hCtl, const ControlTraits& traits, const ControlState& state) {
  auto it = dialogs_.find(hDlg);
  if (it == dialogs_.end()) return;
  it->second->addControl(hCtl, traits, state);
  controlDialogs_[hCtl] = it->second.get();
}

void QtBackend::controlChanged(HWND hCtl, const ControlState& state, unsigned changed) {
  if (DialogView* dialog = dialogOf(hCtl)) dialog->controlChanged(hCtl, state, changed);
}

void QtBackend::focusChanged(HWND hDlg, HWND hCtl) {
  if (auto it = dialogs_.find(hDlg); it != dialogs_.end()) it->second->focusControl(hCtl);
}

void QtBackend::windowEnabled(HWND hWnd, bool enabled) {
  // The core drops the input of a disabled window; a dialog also looks it.
  if (auto it = dialogs_.find(hWnd); it != dialogs_.end()) it->second->setInputEnabled(enabled);
}

void QtBackend::openFileDialog(HWND owner, const FileDialogRequest& request) {
  auto it = dialogs_.find(owner);
  OpenFileDialog(it == dialogs_.end() ? nullptr : it->second.get(), request);
}

}  // namespace platform::qt
