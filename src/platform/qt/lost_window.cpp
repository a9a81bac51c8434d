/*
 * Two independent guards for top-level widgets. One application-wide native filter maps X window
 * ids to callbacks and queues a callback when its window's destroy notice arrives. The other is an
 * event filter for each window that undoes minimising from a zero timer. Both act from the event
 * loop, after the event at hand has been delivered.
 */
#include "platform/qt/lost_window.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <map>

namespace platform::qt {
namespace {

// Qt selects the structure events of every top-level window: their destruction
// is reported to us like their other changes.
class LossWatch : public QAbstractNativeEventFilter {
 public:
  // Built and installed at the first call, so the application object must exist by then.
  static LossWatch& Instance() {
    static LossWatch* watch = [] {
      auto* w = new LossWatch;  // lives as long as the application's event loop
      QCoreApplication::instance()->installNativeEventFilter(w);
      return w;
    }();
    return *watch;
  }

  void watch(QWidget& window, std::function<void()> lost) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    watched_[id] = std::move(lost);
    // The id is captured so that the erasure asks nothing of the dying widget.
    QObject::connect(&window, &QObject::destroyed, QCoreApplication::instance(), [this, id] { watched_.erase(id); });
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by a client: 17 + 128 = 145 masks back to 17, the destroy
    // notice.
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    auto it = watched_.find(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
    if (it == watched_.end()) return false;
    // Answered from the event loop, not inside the delivery of this event.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(it->second), Qt::QueuedConnection);
    // The callback has been moved out, so the entry goes too: a repeated notice finds nothing.
    watched_.erase(it);
    return false;
  }

 private:
  std::map<xcb_window_t, std::function<void()>> watched_;
};

class Restorer : public QObject {
 public:
  // As the window's child it is deleted with it, so the timer's captured this lasts as long as its
  // context, the window.
  Restorer(QWidget* window, std::function<bool()> takesKeys) : QObject(window), takesKeys_(std::move(takesKeys)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::WindowStateChange && (window->windowState() & Qt::WindowMinimized))
      QTimer::singleShot(0, window, [this, window] {
        window->showNormal();
        const QWidget* modal = QApplication::activeModalWidget();
        // Read when the timer fires, not when the window was minimised; the window is restored
        // either way.
        if ((modal && modal != window) || !window->isEnabled() || (takesKeys_ && !takesKeys_())) return;
        window->raise();
        window->activateWindow();
      });
    return false;
  }

 private:
  std::function<bool()> takesKeys_;
};

}  // namespace

void KeepRestored(QWidget& window, std::function<bool()> takesKeys) {
  window.installEventFilter(new Restorer(&window, std::move(takesKeys)));
}

void WatchForLoss(QWidget& window, std::function<void()> lost) { LossWatch::Instance().watch(window, std::move(lost)); }

}  // namespace platform::qt
