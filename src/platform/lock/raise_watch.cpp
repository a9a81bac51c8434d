#include "platform/lock/raise_watch.h"

#include <xcb/shape.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/lock/x_calls.h"

namespace platform::lock {
namespace {

constexpr std::uint32_t kOnRoot = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
constexpr std::uint32_t kOnLock = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE;

void Select(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask) {
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

class RaiseWatch::Link {
 public:
  Link(const Display& display, bool keeper);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  bool running() const { return c_ != nullptr; }
  void keep(const std::vector<xcb_window_t>& stack, const Rect& place);

 private:
  void run();
  // Answers one event; false when it asks the thread to end.
  bool answer(const xcb_generic_event_t& event);
  void restack();  // with mutex_ held
  void putBack();  // the frame, with mutex_ held
  bool ours(xcb_window_t window) const;

  const bool keeper_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t wake_ = XCB_NONE;  // the thread's own window: a message to it ends the thread
  std::uint32_t ownBase_ = 0, ownMask_ = 0;  // the back end's resource ids: our own windows
  std::mutex mutex_;
  std::vector<xcb_window_t> stack_;
  Rect place_;                  // the frame's, or empty without a frame
  std::uint8_t shapeEvent_ = 0;  // the Shape extension's notify, 0 without it (or not the keeper)
  std::thread thread_;
};

RaiseWatch::RaiseWatch(const Display& display)
    : keeper_(std::make_unique<Link>(display, true)),
      second_(keeper_->running() ? std::make_unique<Link>(display, false) : nullptr) {}

RaiseWatch::~RaiseWatch() = default;

bool RaiseWatch::running() const { return keeper_->running(); }

void RaiseWatch::keep(const std::vector<xcb_window_t>& stack, const Rect& place) {
  keeper_->keep(stack, place);
  if (second_) second_->keep(stack, place);
}

RaiseWatch::Link::Link(const Display& display, bool keeper) : keeper_(keeper) {
  xcb_connection_t* ours = display.connection;
  if (!ours || !display.name || display.root() == XCB_NONE) return;
  c_ = xcb_connect(display.name, nullptr);
  if (xcb_connection_has_error(c_)) {
    xcb_disconnect(c_);
    c_ = nullptr;
    return;
  }
  ownBase_ = xcb_get_setup(ours)->resource_id_base;
  ownMask_ = xcb_get_setup(ours)->resource_id_mask;
  root_ = display.root();
  if (const xcb_query_extension_reply_t* shape = keeper ? xcb_get_extension_data(c_, &xcb_shape_id) : nullptr;
      shape && shape->present)
    shapeEvent_ = static_cast<std::uint8_t>(shape->first_event + XCB_SHAPE_NOTIFY);
  wake_ = xcb_generate_id(c_);
  xcb_create_window(c_, 0, wake_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                    nullptr);
  xcb_flush(c_);
  thread_ = std::thread([this] { run(); });
}

RaiseWatch::Link::~Link() {
  if (!c_) return;
  xcb_client_message_event_t bye{};
  bye.response_type = XCB_CLIENT_MESSAGE;
  bye.format = 32;
  bye.window = wake_;
  bye.type = XCB_ATOM_NONE;
  xcb_send_event(c_, 0, wake_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&bye));
  xcb_flush(c_);
  thread_.join();
  xcb_disconnect(c_);
}

void RaiseWatch::Link::keep(const std::vector<xcb_window_t>& stack, const Rect& place) {
  if (!c_) return;
  std::lock_guard<std::mutex> hold(mutex_);
  if (stack.empty() != stack_.empty()) Select(c_, root_, stack.empty() ? 0 : kOnRoot);
  // The root tells of the frame as of every other child: nothing more is asked
  // (its own notifications would double each of a loop's events).
  if (!stack.empty() && (stack_.empty() || stack_.front() != stack.front())) {
    if (place.empty()) {
      Select(c_, stack.front(), kOnLock);
    } else if (shapeEvent_ != 0) {
      xcb_shape_select_input(c_, stack.front(), 1);
    }
  }
  stack_ = stack;
  place_ = stack.empty() ? Rect{} : place;
  restack();
}

void RaiseWatch::Link::putBack() {
  const xcb_window_t frame = stack_.front();
  const std::uint32_t values[] = {static_cast<std::uint32_t>(place_.x), static_cast<std::uint32_t>(place_.y),
                                  static_cast<std::uint32_t>(place_.width),
                                  static_cast<std::uint32_t>(place_.height), 0};
  xcb_configure_window(c_, frame,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH,
                       values);
}

void RaiseWatch::Link::restack() {
  if (stack_.empty()) return;
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c_, stack_.back(), XCB_CONFIG_WINDOW_STACK_MODE, &above);
  // Each just under the one above it: a stack already in order moves nothing and
  // makes no event, so answering every event with it never loops.
  for (std::size_t i = stack_.size() - 1; i > 0; --i) {
    const std::uint32_t below[] = {stack_[i], XCB_STACK_MODE_BELOW};
    xcb_configure_window(c_, stack_[i - 1], XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, below);
  }
  xcb_flush(c_);
}

bool RaiseWatch::Link::ours(xcb_window_t window) const { return (window & ~ownMask_) == ownBase_ || window == wake_; }

void RaiseWatch::Link::run() {
  while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
    const bool going = answer(*event);
    std::free(event);
    if (!going) return;
  }
}

bool RaiseWatch::Link::answer(const xcb_generic_event_t& event) {
  std::lock_guard<std::mutex> hold(mutex_);
  const xcb_window_t lock = stack_.empty() ? XCB_NONE : stack_.front();
  const bool framed = !place_.empty();
  const std::uint8_t type = event.response_type & 0x7F;
  if (shapeEvent_ != 0 && type == shapeEvent_) {
    const auto& e = reinterpret_cast<const xcb_shape_notify_event_t&>(event);
    if (framed && e.affected_window == lock && e.shape_kind == XCB_SHAPE_SK_BOUNDING && e.shaped) {
      xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, lock, 0, 0, XCB_NONE);
      xcb_flush(c_);
    }
    return true;
  }
  switch (type) {
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
    case XCB_REPARENT_NOTIFY: {
      // These begin alike: the window told (the root, for its children), then the
      // window that changed.
      xcb_window_t told = XCB_NONE, changed = XCB_NONE;
      const auto* bytes = reinterpret_cast<const char*>(&event);
      std::memcpy(&told, bytes + 4, sizeof told);
      std::memcpy(&changed, bytes + 8, sizeof changed);
      // Another client's window mapped or restacked next to the lock (one unmapped
      // uncovers nothing), or the lock itself moved in the stack or unmapped.
      const bool theirs =
          told == root_ && !ours(changed) && type != XCB_UNMAP_NOTIFY && type != XCB_REPARENT_NOTIFY;
      const bool itself = lock != XCB_NONE && changed == lock && told == (framed ? root_ : lock);
      // Mapped again by both (a second map does nothing); the rest is the keeper's
      // (two answers would each undo a reparent, say).
      if (itself && type == XCB_UNMAP_NOTIFY) xcb_map_window(c_, lock);
      const bool repair = itself && keeper_;
      if (repair && framed && type == XCB_CONFIGURE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (Rect{e.x, e.y, e.width, e.height} != place_ || e.border_width != 0) putBack();
      }
      if (repair && framed && type == XCB_REPARENT_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (e.parent != root_) {
          xcb_reparent_window(c_, lock, root_, static_cast<std::int16_t>(place_.x),
                              static_cast<std::int16_t>(place_.y));
          xcb_map_window(c_, lock);
        } else if (e.x != place_.x || e.y != place_.y) {
          putBack();  // put on the root again elsewhere
        }
      }
      if (theirs || itself) restack();
      break;
    }
    case XCB_VISIBILITY_NOTIFY: {
      // Under a box of ours the lock is obscured on purpose.
      const auto& e = reinterpret_cast<const xcb_visibility_notify_event_t&>(event);
      if (e.window == lock && e.state != XCB_VISIBILITY_UNOBSCURED && stack_.size() == 1) restack();
      break;
    }
    case XCB_CLIENT_MESSAGE: return reinterpret_cast<const xcb_client_message_event_t&>(event).window != wake_;
    case 0: x::LogError("the raise watch", reinterpret_cast<const xcb_generic_error_t&>(event)); break;
    default: break;
  }
  return true;
}

}  // namespace platform::lock
