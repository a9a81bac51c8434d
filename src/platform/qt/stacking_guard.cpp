#include "platform/qt/stacking_guard.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <xcb/randr.h>

#include "platform/qt/x11.h"

namespace platform::qt {

StackingGuard::StackingGuard(Hooks hooks) : hooks_(std::move(hooks)), screenChange_(x11::ScreenChangeEvent()) {
  // The default root's size, for the life of the program.
  x11::SelectMore(x11::Root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

StackingGuard::~StackingGuard() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void StackingGuard::adopt(xcb_window_t window) {
  if (screens_.empty()) takeLayer();
  if (screens_.empty() || screens_.front().overlay == XCB_NONE) return;  // a root child already
  x11::Reparent(window, screens_.front().overlay, QPoint(0, 0));
}

void StackingGuard::guard(xcb_window_t window, const QRect& rect) {
  lock_ = window;
  rect_ = rect;
  if (window == XCB_NONE) return;
  x11::SelectMore(window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE |
                              XCB_EVENT_MASK_FOCUS_CHANGE);
  // Without the overlay, whatever uncovered the lock shows where the lock is
  // mapped or grown again until it has repainted: black covers at once. (The
  // overlay keeps showing the lock's last picture meanwhile.)
  if (screens_.empty() || screens_.front().overlay == XCB_NONE) x11::SetBlackBackground(window, true);
  raiseLock();
}

void StackingGuard::setRect(const QRect& rect) { rect_ = rect; }

void StackingGuard::end(xcb_window_t window) {
  lock_ = XCB_NONE;
  // The next lock shows its snapshot, not black, when it is mapped.
  if (window != XCB_NONE) x11::SetBlackBackground(window, false);
  if (screens_.empty()) return;
  // Out of the overlay before it goes: it would take its children with it.
  if (window != XCB_NONE && screens_.front().overlay != XCB_NONE)
    x11::Reparent(window, screens_.front().root, rect_.topLeft());
  giveBackLayer();
  x11::RoundTrip();
}

void StackingGuard::pause() { ++pauses_; }

void StackingGuard::resume() {
  if (pauses_ > 0 && --pauses_ == 0) raiseLock();
}

void StackingGuard::takeLayer() {
  for (xcb_window_t root : x11::Roots()) {
    Screen s;
    s.root = root;
    // The mapping and restacking of every top-level window, and the root's size.
    s.watched = x11::SelectMore(root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    s.overlay = x11::TakeOverlay(root);
    if (s.overlay != XCB_NONE) x11::SelectMore(s.overlay, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (!screens_.empty()) s.cover = x11::CreateCover(s.layer(), x11::RootRect(root));
    screens_.push_back(s);
  }
}

void StackingGuard::giveBackLayer() {
  const std::vector<Screen> screens = std::move(screens_);
  screens_.clear();  // what these windows report from now on is no longer ours to mend
  for (const Screen& s : screens) {
    if (s.cover != XCB_NONE) x11::Destroy(s.cover);
    if (s.overlay != XCB_NONE) x11::ReleaseOverlay(s.root);
    x11::SelectLess(s.root, s.watched);
  }
}

void StackingGuard::raiseLock() {
  if (lock_ == XCB_NONE || pauses_ > 0) return;
  x11::Raise(lock_);
  x11::Focus(lock_);
  x11::RoundTrip();
}

void StackingGuard::putBack(xcb_window_t window, xcb_window_t layer, const QRect& rect) {
  if (x11::Parent(window) != layer) x11::Reparent(window, layer, rect.topLeft());
  x11::Place(window, rect);
  x11::Map(window);
  x11::Raise(window);
}

void StackingGuard::rootResized(xcb_window_t root) {
  if (Screen* s = screenOfRoot(root)) {
    const QRect full = x11::RootRect(root);
    if (s->overlay != XCB_NONE) x11::Place(s->overlay, full);
    if (s->cover != XCB_NONE) x11::Place(s->cover, full);
  }
  // The core decides where the lock window goes, and tells the back end.
  if (root == x11::Root()) hooks_.desktopChanged();
}

void StackingGuard::coverLost(Screen& screen) {
  screen.cover = x11::CreateCover(screen.layer(), x11::RootRect(screen.root));
}

void StackingGuard::handToLock(xcb_generic_event_t* event) {
  // Key and button events share one layout.
  auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
  e->event = lock_;
  e->child = XCB_NONE;
  e->event_x = static_cast<std::int16_t>(e->root_x - rect_.x());
  e->event_y = static_cast<std::int16_t>(e->root_y - rect_.y());
  e->same_screen = 1;
}

StackingGuard::Screen* StackingGuard::screenOfRoot(xcb_window_t root) {
  for (Screen& s : screens_)
    if (s.root == root) return &s;
  return nullptr;
}

StackingGuard::Screen* StackingGuard::screenOfWindow(xcb_window_t window) {
  for (Screen& s : screens_)
    if (s.overlay == window || s.cover == window) return &s;
  return nullptr;
}

bool StackingGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  const std::uint8_t type = event->response_type & 0x7F;
  if (screenChange_ != 0 && type == screenChange_) {
    rootResized(reinterpret_cast<const xcb_randr_screen_change_notify_event_t*>(event)->root);
    return false;
  }
  const bool paused = pauses_ > 0;
  // Another client's window appeared or moved on a root: without the overlay
  // the lock (or the cover of that screen) may be under it now.
  const auto othersMoved = [&](xcb_window_t root, xcb_window_t window) {
    const Screen* s = screenOfRoot(root);
    if (!s || s->overlay != XCB_NONE || x11::IsOwnWindow(window)) return;
    if (s->cover != XCB_NONE) {
      x11::Raise(s->cover);
    } else {
      raiseLock();
    }
  };
  switch (type) {
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (e->event != e->window) {
        othersMoved(e->event, e->window);
        break;
      }
      if (e->window == x11::Root() || screenOfRoot(e->window)) {
        rootResized(e->window);
        break;
      }
      const QRect at(e->x, e->y, e->width, e->height);
      if (lock_ != XCB_NONE && e->window == lock_) {
        if (at != rect_ || e->border_width != 0) x11::Place(lock_, rect_);
        if (!paused && !x11::IsTopmost(lock_)) raiseLock();
      } else if (Screen* s = screenOfWindow(e->window)) {
        const QRect full = x11::RootRect(s->root);
        if (at != full || e->border_width != 0) x11::Place(e->window, full);
        if (e->window == s->cover && !x11::IsTopmost(s->cover)) x11::Raise(s->cover);
      }
      break;
    }
    case XCB_MAP_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      if (e->event != e->window) othersMoved(e->event, e->window);
      break;
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
      if (e->event != e->window) othersMoved(e->event, e->window);
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
      if (e->event != e->window) break;
      if (lock_ != XCB_NONE && e->window == lock_) {
        x11::Map(lock_);
        raiseLock();
      } else if (screenOfWindow(e->window)) {
        x11::Map(e->window);
        x11::RoundTrip();
      }
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      if (e->event != e->window) break;
      if (lock_ != XCB_NONE && e->window == lock_) {
        // Qt is still handling this window's events: the new one is made after.
        QMetaObject::invokeMethod(&context_, hooks_.lockLost, Qt::QueuedConnection);
      } else if (Screen* s = screenOfWindow(e->window)) {
        if (e->window == s->overlay) {
          // The lock window went with it: the new overlay takes the next one.
          // The server still counts our hold on the old overlay: one hold only.
          x11::ReleaseOverlay(s->root);
          s->overlay = x11::TakeOverlay(s->root);
          if (s->overlay != XCB_NONE) x11::SelectMore(s->overlay, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
          if (s->cover != XCB_NONE) coverLost(*s);
        } else {
          coverLost(*s);
        }
      }
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
      if (e->event != e->window || screens_.empty()) break;
      if (lock_ != XCB_NONE && e->window == lock_ && e->parent != screens_.front().layer()) {
        putBack(lock_, screens_.front().layer(), rect_);
        raiseLock();
      } else if (Screen* s = screenOfWindow(e->window); s && e->window == s->cover && e->parent != s->layer()) {
        putBack(s->cover, s->layer(), x11::RootRect(s->root));
      }
      break;
    }
    case XCB_VISIBILITY_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
      if (e->state == XCB_VISIBILITY_UNOBSCURED) break;
      if (lock_ != XCB_NONE && e->window == lock_) {
        if (!paused) raiseLock();
      } else if (Screen* s = screenOfWindow(e->window); s && e->window == s->cover) {
        x11::Raise(s->cover);
      }
      break;
    }
    case XCB_FOCUS_OUT: {
      const auto* e = reinterpret_cast<const xcb_focus_out_event_t*>(event);
      // Focus moves that a grab itself reports are not thefts.
      if (lock_ != XCB_NONE && e->event == lock_ && e->mode != XCB_NOTIFY_MODE_GRAB &&
          e->mode != XCB_NOTIFY_MODE_UNGRAB && e->detail != XCB_NOTIFY_DETAIL_INFERIOR)
        raiseLock();
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
      if (lock_ != XCB_NONE && reinterpret_cast<const xcb_key_press_event_t*>(event)->event == x11::Root())
        handToLock(event);
      break;
    default: break;
  }
  return false;
}

}  // namespace platform::qt
