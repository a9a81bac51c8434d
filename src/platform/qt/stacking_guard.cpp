#include "platform/qt/stacking_guard.h"

#include <QCoreApplication>

#include "platform/qt/x11.h"

namespace platform::qt {

StackingGuard::StackingGuard() {
  x11::WatchRootSubstructure();
  QCoreApplication::instance()->installNativeEventFilter(this);
}

StackingGuard::~StackingGuard() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void StackingGuard::guard(xcb_window_t window) {
  window_ = window;
  restore();
}

void StackingGuard::pause() { ++pauses_; }

void StackingGuard::resume() {
  if (pauses_ > 0 && --pauses_ == 0) restore();
}

void StackingGuard::restore() {
  if (window_ == XCB_NONE || pauses_ > 0) return;
  x11::Raise(window_);
  x11::Focus(window_);
  x11::RoundTrip();
}

bool StackingGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (window_ == XCB_NONE || pauses_ > 0 || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const xcb_window_t root = x11::Root();
  switch (event->response_type & 0x7F) {
    case XCB_MAP_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      if (e->event == root && !x11::IsOwnWindow(e->window)) restore();
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (e->event == root && !x11::IsOwnWindow(e->window)) restore();
      break;
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
      if (e->event == root && !x11::IsOwnWindow(e->window)) restore();
      break;
    }
    case XCB_FOCUS_OUT: {
      const auto* e = reinterpret_cast<const xcb_focus_out_event_t*>(event);
      // Focus moves that a grab itself reports are not thefts.
      if (e->event == window_ && e->mode != XCB_NOTIFY_MODE_GRAB && e->mode != XCB_NOTIFY_MODE_UNGRAB &&
          e->detail != XCB_NOTIFY_DETAIL_INFERIOR)
        restore();
      break;
    }
    default: break;
  }
  return false;
}

}  // namespace platform::qt
