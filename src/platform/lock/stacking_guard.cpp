#include "platform/lock/stacking_guard.h"

#include <xcb/randr.h>
#include <xcb/shape.h>

#include <algorithm>

#include "platform/lock/x_calls.h"

namespace platform::lock {

StackingGuard::StackingGuard(Display display, Hooks hooks)
    : display_(std::move(display)),
      c_(display_.connection),
      hooks_(std::move(hooks)),
      screenChange_(x::ScreenChangeEvent(c_)),
      shapeChange_(x::ShapeEvent(c_)) {
  // The default root's size, for the life of the program.
  x::SelectMore(c_, display_.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

StackingGuard::~StackingGuard() = default;

void StackingGuard::adopt(xcb_window_t window, bool seeThrough) {
  if (screens_.empty()) takeLayer(seeThrough);
  if (screens_.empty()) return;
  Screen& s = screens_.front();
  // Another client may have destroyed the frame (and the lock window in it).
  if (s.frame != XCB_NONE && x::Parent(c_, s.frame) == XCB_NONE) {
    s.frame = x::CreateFrame(c_, s.root, x::RootRect(c_, s.root));
    if (lock_ != XCB_NONE) x::SetBlackBackground(c_, display_.root(), s.frame, true);
    watchStack();
  }
  if (s.layer() != s.root) x::Reparent(c_, window, s.layer(), 0, 0);
}

xcb_window_t StackingGuard::rootLevel() const {
  if (lock_ == XCB_NONE || screens_.empty() || screens_.front().overlay != XCB_NONE || kept()) return XCB_NONE;
  return framed() ? screens_.front().frame : lock_;
}

void StackingGuard::guard(xcb_window_t window, const Rect& rect) {
  lock_ = window;
  rect_ = rect;
  watchStack();
  if (window == XCB_NONE) return;
  // With the watch, the lock being obscured is its to answer, on its own connection.
  x::SelectMore(c_, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE |
                              (watching() ? 0 : XCB_EVENT_MASK_VISIBILITY_CHANGE));
  // A see-through lock has a shape of its own making.
  if (!seeThrough_) x::SelectShape(c_, window);
  // Without the overlay, whatever uncovered the lock shows where the lock is
  // mapped or grown again until it has repainted: black covers at once. (The
  // overlay keeps showing the lock's last picture meanwhile.)
  // (A see-through lock would be painted black wherever its shape grows.)
  if (!seeThrough_ && !kept() && (screens_.empty() || screens_.front().overlay == XCB_NONE)) {
    x::SetBlackBackground(c_, display_.root(), window, true);
    if (framed()) x::SetBlackBackground(c_, display_.root(), screens_.front().frame, true);
  }
  restack();
  refocus();
  x::RoundTrip(c_);
}

void StackingGuard::setRect(const Rect& rect) { rect_ = rect; }

void StackingGuard::useKeeper(xcb_window_t cover) {
  keeperCover_ = cover;
  if (!kept() || cover == XCB_NONE) return;
  screens_.front().keeper = cover;
  rehome();
}

void StackingGuard::keeperLost() {
  keeperCover_ = XCB_NONE;
  if (!kept()) return;
  // The save-set of the keeper put the lock window on the root or in the overlay,
  // mapped: it kept covering. Now it goes into a layer of our own; the overlay held
  // meanwhile is let go only once held again (an overlay nobody holds is unmapped).
  const std::vector<Screen> held = std::move(screens_);
  screens_.clear();
  takeLayer(seeThrough_);
  for (const Screen& s : held)
    if (s.overlay != XCB_NONE) x::ReleaseOverlay(c_, s.root);
  rehome();
}

void StackingGuard::rehome() {
  if (screens_.empty()) return;
  const xcb_window_t layer = screens_.front().layer();
  if (lock_ != XCB_NONE && layer != screens_.front().root) putBack(lock_, layer, rect_);
  for (xcb_window_t box : boxes_)
    if (layer != screens_.front().root) {
      x::Reparent(c_, box, layer, 0, 0);
      x::Map(c_, box);
    }
  watchStack();
  restack();
  refocus();
  x::RoundTrip(c_);
}

void StackingGuard::end(xcb_window_t window) {
  lock_ = XCB_NONE;
  keeperCover_ = XCB_NONE;
  // The next lock shows its snapshot, not black, when it is mapped.
  if (window != XCB_NONE) x::SetBlackBackground(c_, display_.root(), window, false);
  if (screens_.empty()) return;
  // Out of the overlay or frame before it goes: it would take its children with it.
  if (window != XCB_NONE && screens_.front().layer() != screens_.front().root)
    x::Reparent(c_, window, screens_.front().root, rect_.x, rect_.y);
  giveBackLayer();
  x::RoundTrip(c_);
}

void StackingGuard::keepAbove(xcb_window_t box) {
  boxes_.push_back(box);
  watchStack();
  restack();
}

void StackingGuard::letGo(xcb_window_t box) {
  boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), box), boxes_.end());
  watchStack();
  if (boxes_.empty()) refocus();
}

void StackingGuard::watchStack() {
  std::vector<xcb_window_t> stack;
  Rect place;
  if (framed()) {
    stack.push_back(screens_.front().frame);
    place = x::RootRect(c_, screens_.front().root);
  } else if (lock_ != XCB_NONE && !screens_.empty() && screens_.front().overlay == XCB_NONE) {
    if (!watch_) watch_ = std::make_unique<RaiseWatch>(display_);
    stack.push_back(lock_);
    stack.insert(stack.end(), boxes_.begin(), boxes_.end());
  }
  if (watch_) watch_->keep(stack, place);
  watching_ = watch_ && watch_->running() && !stack.empty();
  // The keeper answers the others' windows: the back end's thread is not woken for them.
  if (screens_.empty() || kept()) return;
  // While the watch answers the others' windows on the default root, the back
  // end's thread is not woken for each of a loop's thousands.
  Screen& s = screens_.front();
  constexpr std::uint32_t kOthers = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  if (watching() && (s.watched & kOthers)) {
    x::SelectLess(c_, s.root, kOthers);
    s.watched &= ~kOthers;
  } else if (!watching() && !(s.watched & kOthers)) {
    s.watched |= x::SelectMore(c_, s.root, kOthers);
  }
}

void StackingGuard::takeLayer(bool seeThrough) {
  seeThrough_ = seeThrough;
  if (keeperCover_ != XCB_NONE && !seeThrough) {
    // The keeper covers every screen and keeps its covers on top. The overlay its
    // cover lives in is held here too: should the keeper die, the server keeps the
    // overlay, and the lock window, which the keeper's save-set puts there, covers
    // on as before. Beside a compositing manager the keeper's cover is at root
    // level, where the compositor draws it, and an overlay mapped here would hide it.
    Screen s;
    s.root = display_.root();
    s.keeper = keeperCover_;
    if (x::Parent(c_, keeperCover_) != s.root) takeOverlay(s);
    screens_.push_back(s);
    return;
  }
  for (xcb_window_t root : display_.roots) {
    Screen s;
    s.root = root;
    // The mapping and restacking of every top-level window, and the root's size.
    s.watched = x::SelectMore(c_, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (!seeThrough) takeOverlay(s);
    // Without the overlay, the lock and its boxes go into a frame that the raise
    // watch keeps on top (and makes no work for the back end's connection).
    if (!seeThrough && s.overlay == XCB_NONE && screens_.empty()) {
      if (!watch_) watch_ = std::make_unique<RaiseWatch>(display_);
      if (watch_->running()) s.frame = x::CreateFrame(c_, root, x::RootRect(c_, root));
    }
    // Under the overlay it shows nothing until the overlay is moved off the screen.
    if (s.overlay != XCB_NONE) s.base = x::CreateCover(c_, root, x::RootRect(c_, root));
    if (!screens_.empty()) s.cover = x::CreateCover(c_, s.layer(), x::RootRect(c_, root));
    for (xcb_window_t w : {s.base, s.cover})
      if (w != XCB_NONE) x::SelectShape(c_, w);
    screens_.push_back(s);
  }
  if (framed()) watchStack();
}

void StackingGuard::takeOverlay(Screen& s) {
  s.overlay = x::TakeOverlay(c_, s.root);
  if (s.overlay == XCB_NONE) return;
  givenBack_.erase(std::remove(givenBack_.begin(), givenBack_.end(), s.overlay), givenBack_.end());
  x::SelectMore(c_, s.overlay, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  x::SelectShape(c_, s.overlay);
}

void StackingGuard::giveBackLayer() {
  const std::vector<Screen> screens = std::move(screens_);
  screens_.clear();  // what these windows report from now on is no longer ours to mend
  boxes_.clear();
  givenBack_.clear();
  watchStack();
  for (const Screen& s : screens) {
    if (s.frame != XCB_NONE) x::Destroy(c_, s.frame);
    if (s.cover != XCB_NONE) x::Destroy(c_, s.cover);
    if (s.base != XCB_NONE) x::Destroy(c_, s.base);
    if (s.overlay != XCB_NONE) {
      x::ReleaseOverlay(c_, s.root);
      givenBack_.push_back(s.overlay);
    }
    x::SelectLess(c_, s.root, s.watched);
  }
}

void StackingGuard::restack() {
  if (lock_ == XCB_NONE) return;
  if (framed() && !watching()) x::Raise(c_, screens_.front().frame);
  if (boxes_.empty()) return x::Raise(c_, lock_);
  x::Raise(c_, boxes_.back());
  for (std::size_t i = boxes_.size() - 1; i > 0; --i) x::PutBelow(c_, boxes_[i - 1], boxes_[i]);
  x::PutBelow(c_, lock_, boxes_.front());
}

void StackingGuard::refocus() {
  if (lock_ != XCB_NONE && boxes_.empty()) x::Focus(c_, lock_);
}

void StackingGuard::putBack(xcb_window_t window, xcb_window_t parent, const Rect& rect) {
  x::Reparent(c_, window, parent, rect.x, rect.y);
  x::Place(c_, window, rect);
  x::Map(c_, window);
  x::Raise(c_, window);
}

void StackingGuard::rootResized(xcb_window_t root) {
  if (Screen* s = screenOfRoot(root)) {
    const Rect full = x::RootRect(c_, root);
    // The watch first, or it would put the frame back where it was.
    if (s->frame != XCB_NONE) watchStack();
    for (xcb_window_t w : {s->overlay, s->cover, s->base, s->frame})
      if (w != XCB_NONE) x::Place(c_, w, full);
  }
  // The core decides where the lock window goes, and tells the back end.
  if (root == display_.root()) hooks_.desktopChanged();
}

void StackingGuard::othersMoved(xcb_window_t root, xcb_window_t window) {
  // Another client's window appeared or moved on a root: it may be above what
  // covers that screen at root level now (the lock without the overlay, the cover
  // of another screen, the base under the overlay).
  Screen* s = screenOfRoot(root);
  if (!s || x::IsOwnWindow(c_, window)) return;
  if (window == s->overlay) {
    x::Raise(c_, s->overlay);  // lowered or restacked: back on top first
  } else if (s->base != XCB_NONE) {
    x::Raise(c_, s->base);
  } else if (s->cover != XCB_NONE) {
    x::Raise(c_, s->cover);
  } else if (!watching()) {
    restack();
  }
}

void StackingGuard::handToLock(xcb_generic_event_t* event) {
  // Key and button events share one layout.
  auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
  e->event = lock_;
  e->child = XCB_NONE;
  e->event_x = static_cast<std::int16_t>(e->root_x - rect_.x);
  e->event_y = static_cast<std::int16_t>(e->root_y - rect_.y);
  e->same_screen = 1;
}

StackingGuard::Screen* StackingGuard::screenOfRoot(xcb_window_t root) {
  for (Screen& s : screens_)
    if (s.root == root) return &s;
  return nullptr;
}

StackingGuard::Screen* StackingGuard::screenOfWindow(xcb_window_t window) {
  for (Screen& s : screens_)
    if (s.overlay == window || s.cover == window || s.base == window) return &s;
  return nullptr;
}

bool StackingGuard::isBox(xcb_window_t window) const {
  return std::find(boxes_.begin(), boxes_.end(), window) != boxes_.end();
}

bool StackingGuard::filter(xcb_generic_event_t* event) {
  const std::uint8_t type = event->response_type & 0x7F;
  if (type == 0) {
    const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
    // A request about an overlay given back meets a window that is gone: no failure.
    const bool gone = error->error_code == XCB_WINDOW &&
                      std::find(givenBack_.begin(), givenBack_.end(), error->resource_id) != givenBack_.end();
    if (!gone) x::LogError("a request", *error);
    return true;  // not written again by the toolkit
  }
  if (screenChange_ != 0 && type == screenChange_) {
    rootResized(reinterpret_cast<const xcb_randr_screen_change_notify_event_t*>(event)->root);
    return false;
  }
  if (shapeChange_ != 0 && type == shapeChange_) {
    const auto* e = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
    const bool ours = screenOfWindow(e->affected_window) || (lock_ != XCB_NONE && e->affected_window == lock_);
    if (ours && e->shape_kind == XCB_SHAPE_SK_BOUNDING && e->shaped) x::ClearShape(c_, e->affected_window);
    return false;
  }
  switch (type) {
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (e->event != e->window) {
        othersMoved(e->event, e->window);
        break;
      }
      if (e->window == display_.root() || screenOfRoot(e->window)) {
        rootResized(e->window);
        break;
      }
      const Rect at{e->x, e->y, e->width, e->height};
      if (lock_ != XCB_NONE && e->window == lock_) {
        if (at != rect_ || e->border_width != 0) {
          x::Place(c_, lock_, rect_);
        } else if (watching() && !framed()) {
          // Only restacked among the root's children, and answered by the watch:
          // The toolkit would ask the server where the window is, once for each of a
          // loop's thousands.
          return true;
        }
        restack();
      } else if (isBox(e->window)) {
        restack();
      } else if (Screen* s = screenOfWindow(e->window)) {
        x::Raise(c_, e->window);
        const Rect full = x::RootRect(c_, s->root);
        if (at != full || e->border_width != 0) x::Place(c_, e->window, full);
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
        x::Map(c_, lock_);
        restack();
      } else if (screenOfWindow(e->window)) {
        x::Map(c_, e->window);
      }
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      if (e->event != e->window) break;
      if (lock_ != XCB_NONE && e->window == lock_) {
        // The back end is still handling this window's events: the new one is made after.
        hooks_.lockLost();
      } else if (isBox(e->window)) {
        letGo(e->window);
        restack();
      } else if (Screen* s = screenOfWindow(e->window)) {
        const Rect full = x::RootRect(c_, s->root);
        if (e->window == s->overlay) {
          // The lock window went with it: the new overlay takes the next one.
          // The server still counts our hold on the old overlay: one hold only.
          // Its children went first: the cover, if it is one of them, could not be made again.
          x::ReleaseOverlay(c_, s->root);
          takeOverlay(*s);
          if (s != &screens_.front()) {
            s->cover = x::CreateCover(c_, s->layer(), full);
          } else if (lock_ != XCB_NONE) {
            // The lock made again before this came was put into the overlay
            // that had gone, and stayed on the root: under the new overlay it
            // would take no input.
            const xcb_window_t parent = x::Parent(c_, lock_);
            if (parent != XCB_NONE && parent != s->layer()) {
              putBack(lock_, s->layer(), rect_);
              restack();
            }
          }
        } else if (e->window == s->base) {
          s->base = x::CreateCover(c_, s->root, full);
        } else {
          s->cover = x::CreateCover(c_, s->layer(), full);
        }
        for (xcb_window_t w : {s->base, s->cover})
          if (w != XCB_NONE) x::SelectShape(c_, w);
      }
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
      if (e->event != e->window || screens_.empty()) break;
      if (lock_ != XCB_NONE && e->window == lock_) {
        if (e->parent == screens_.front().layer()) break;
        putBack(lock_, screens_.front().layer(), rect_);
        restack();
      } else if (Screen* s = screenOfWindow(e->window)) {
        const xcb_window_t home = e->window == s->cover ? s->layer() : s->root;
        // Back on the root the overlay is above every other window again.
        if (e->parent != home) putBack(e->window, home, x::RootRect(c_, s->root));
      }
      break;
    }
    case XCB_VISIBILITY_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
      if (e->state == XCB_VISIBILITY_UNOBSCURED) break;
      // Under a box of ours the lock is obscured on purpose: others' windows are
      // answered as they are mapped or restacked.
      if (lock_ != XCB_NONE && e->window == lock_) {
        if (boxes_.empty() && !watching()) restack();
      } else if (screenOfWindow(e->window)) {
        x::Raise(c_, e->window);
      }
      break;
    }
    case XCB_FOCUS_OUT: {
      const auto* e = reinterpret_cast<const xcb_focus_out_event_t*>(event);
      // Focus moves that a grab itself reports are not thefts.
      if (lock_ != XCB_NONE && e->event == lock_ && e->mode != XCB_NOTIFY_MODE_GRAB &&
          e->mode != XCB_NOTIFY_MODE_UNGRAB && e->detail != XCB_NOTIFY_DETAIL_INFERIOR)
        refocus();
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
      // The keeper's grabs send the real input over its channel: what comes here
      // while it holds the lock, another client sent.
      if (lock_ != XCB_NONE && kept()) return true;
      if (lock_ != XCB_NONE && reinterpret_cast<const xcb_key_press_event_t*>(event)->event == display_.root())
        handToLock(event);
      break;
    default: break;
  }
  return false;
}

}  // namespace platform::lock
