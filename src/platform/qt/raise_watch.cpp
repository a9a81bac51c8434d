#include "platform/qt/raise_watch.h"

#include <cstdlib>
#include <cstring>

#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

constexpr std::uint32_t kOnRoot = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
constexpr std::uint32_t kOnLock = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE;

void Select(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask) {
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

RaiseWatch::RaiseWatch() {
  xcb_connection_t* qt = x11::Connection();
  const char* name = x11::DisplayName();
  if (!qt || !name) return;
  c_ = xcb_connect(name, nullptr);
  if (xcb_connection_has_error(c_)) {
    xcb_disconnect(c_);
    c_ = nullptr;
    return;
  }
  qtBase_ = xcb_get_setup(qt)->resource_id_base;
  qtMask_ = xcb_get_setup(qt)->resource_id_mask;
  root_ = x11::Root();
  wake_ = xcb_generate_id(c_);
  xcb_create_window(c_, 0, wake_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                    nullptr);
  xcb_flush(c_);
  thread_ = std::thread([this] { run(); });
}

RaiseWatch::~RaiseWatch() {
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

void RaiseWatch::keep(const std::vector<xcb_window_t>& stack) {
  if (!c_) return;
  std::lock_guard<std::mutex> hold(mutex_);
  if (stack.empty() != stack_.empty()) Select(c_, root_, stack.empty() ? 0 : kOnRoot);
  if (!stack.empty() && (stack_.empty() || stack_.front() != stack.front())) Select(c_, stack.front(), kOnLock);
  stack_ = stack;
  restack();
}

void RaiseWatch::restack() {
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

bool RaiseWatch::ours(xcb_window_t window) const { return (window & ~qtMask_) == qtBase_ || window == wake_; }

void RaiseWatch::run() {
  while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
    const bool going = answer(*event);
    std::free(event);
    if (!going) return;
  }
}

bool RaiseWatch::answer(const xcb_generic_event_t& event) {
  std::lock_guard<std::mutex> hold(mutex_);
  const xcb_window_t lock = stack_.empty() ? XCB_NONE : stack_.front();
  const std::uint8_t type = event.response_type & 0x7F;
  switch (type) {
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_CIRCULATE_NOTIFY: {
      // These four begin alike: the window told (the root, for its children), then
      // the window that changed.
      xcb_window_t told = XCB_NONE, changed = XCB_NONE;
      const auto* bytes = reinterpret_cast<const char*>(&event);
      std::memcpy(&told, bytes + 4, sizeof told);
      std::memcpy(&changed, bytes + 8, sizeof changed);
      // Another client's window mapped or restacked next to the lock (one unmapped
      // uncovers nothing), or the lock itself moved in the stack or unmapped.
      const bool theirs = told == root_ && !ours(changed) && type != XCB_UNMAP_NOTIFY;
      const bool itself = lock != XCB_NONE && told == lock && changed == lock;
      if (itself && type == XCB_UNMAP_NOTIFY) xcb_map_window(c_, lock);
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
    case 0: x11::LogError("the raise watch", reinterpret_cast<const xcb_generic_error_t&>(event)); break;
    default: break;
  }
  return true;
}

}  // namespace platform::qt
