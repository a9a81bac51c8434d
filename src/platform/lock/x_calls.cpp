#include "platform/lock/x_calls.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shape.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/log.h"
#include "platform/lock/log_limit.h"

namespace platform::lock::x {
namespace {

void Log(const char* what, xcb_generic_error_t* error) {
  if (!error) return;
  LogError(what, *error);
  std::free(error);
}

// Sent now, not when the toolkit's loop next flushes; an error comes back as an event.
void Send(xcb_connection_t* c) { xcb_flush(c); }

void Check(xcb_connection_t* c, const char* what, xcb_void_cookie_t cookie) { Log(what, xcb_request_check(c, cookie)); }

bool HasExtension(xcb_connection_t* c, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
  return data && data->present;
}

enum class GrabResult { Taken, Busy, Refused };

// Another client's grab (Busy) may end soon; any other failure will not.
// status is null when no reply came.
GrabResult Classify(const char* what, const std::uint8_t* status, xcb_generic_error_t* error) {
  if (!status || error) {
    Log(what, error);
    return GrabResult::Refused;
  }
  if (*status == XCB_GRAB_STATUS_SUCCESS) return GrabResult::Taken;
  if (*status == XCB_GRAB_STATUS_ALREADY_GRABBED || *status == XCB_GRAB_STATUS_FROZEN) return GrabResult::Busy;
  LogFailure("grab", "%s refused with status %d", what, *status);
  return GrabResult::Refused;
}

// Both asked at once, then both answers read: one round trip per try. A grab
// already held is not asked again.
void GrabBoth(xcb_connection_t* c, xcb_window_t root, GrabResult& keyboard, GrabResult& pointer) {
  constexpr std::uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
  const bool askKeyboard = keyboard != GrabResult::Taken, askPointer = pointer != GrabResult::Taken;
  xcb_grab_keyboard_cookie_t k{};
  xcb_grab_pointer_cookie_t p{};
  if (askKeyboard) k = xcb_grab_keyboard(c, 1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  // Confined to the root: the pointer cannot reach another screen, whose windows
  // the lock only covers.
  if (askPointer)
    p = xcb_grab_pointer(c, 1, root, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, root, XCB_NONE, XCB_CURRENT_TIME);
  if (askKeyboard) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(c, k, &error));
    keyboard = Classify("keyboard grab", reply ? &reply->status : nullptr, error);
  }
  if (askPointer) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(c, p, &error));
    pointer = Classify("pointer grab", reply ? &reply->status : nullptr, error);
  }
}

const xcb_screen_t* ScreenOfRoot(xcb_connection_t* c, xcb_window_t root) {
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
    if (it.data->root == root) return it.data;
  return nullptr;
}

}  // namespace

void LogError(const char* what, const xcb_generic_error_t& error) {
  // One kind: the error and the request that met it.
  static std::mutex mutex;
  static LogLimit limit;
  const std::lock_guard<std::mutex> hold(mutex);
  const std::uint32_t kind = static_cast<std::uint32_t>(error.error_code) | std::uint32_t{error.major_code} << 8 |
                             std::uint32_t{error.minor_code} << 16;
  const LogLimit::Lines lines = limit.note(kind, LogLimit::Clock::now());
  if (lines.heldBack > 0)
    LogFailure("X error", "%ld more, of kinds written before or too many at once", lines.heldBack);
  if (lines.message)
    LogFailure("X error", "in %s: code %d, resource 0x%x, request %d.%d (repeats are counted, not written)", what,
               error.error_code, error.resource_id, error.major_code, error.minor_code);
}

Rect RootRect(xcb_connection_t* c, xcb_window_t root) {
  if (!c) return {};
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), &error));
  if (!g) {
    Log("root geometry", error);
    return {};
  }
  return Rect{0, 0, g->width, g->height};
}

void RoundTrip(xcb_connection_t* c) {
  if (!c) return;
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), &error));
  Log("round trip", error);
}

GrabOutcome GrabInput(xcb_connection_t* c, xcb_window_t root, std::chrono::milliseconds patience) {
  if (!c) return GrabOutcome::Refused;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  GrabResult keyboard = GrabResult::Busy, pointer = GrabResult::Busy;
  for (;;) {
    GrabBoth(c, root, keyboard, pointer);
    if (keyboard == GrabResult::Taken && pointer == GrabResult::Taken) return GrabOutcome::Taken;
    const bool refused = keyboard == GrabResult::Refused || pointer == GrabResult::Refused;
    if (refused || std::chrono::steady_clock::now() >= deadline) {
      UngrabInput(c);
      if (refused) return GrabOutcome::Refused;
      return keyboard == GrabResult::Taken ? GrabOutcome::PointerBusy : GrabOutcome::KeyboardBusy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void UngrabInput(xcb_connection_t* c) {
  if (!c) return;
  // Both sent before either is checked: one round trip.
  const xcb_void_cookie_t keyboard = xcb_ungrab_keyboard_checked(c, XCB_CURRENT_TIME);
  const xcb_void_cookie_t pointer = xcb_ungrab_pointer_checked(c, XCB_CURRENT_TIME);
  Log("keyboard ungrab", xcb_request_check(c, keyboard));
  Log("pointer ungrab", xcb_request_check(c, pointer));
}

void Raise(xcb_connection_t* c, xcb_window_t window) {
  if (!c) return;
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  Send(c);
}

void PutBelow(xcb_connection_t* c, xcb_window_t window, xcb_window_t sibling) {
  if (!c) return;
  const std::uint32_t values[] = {sibling, XCB_STACK_MODE_BELOW};
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
  Send(c);
}

void Focus(xcb_connection_t* c, xcb_window_t window) {
  if (!c) return;
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  Send(c);
}

void Map(xcb_connection_t* c, xcb_window_t window) {
  if (!c) return;
  xcb_map_window(c, window);
  Send(c);
}

void Place(xcb_connection_t* c, xcb_window_t window, const Rect& rect) {
  if (!c) return;
  const std::uint32_t values[] = {static_cast<std::uint32_t>(rect.x), static_cast<std::uint32_t>(rect.y),
                                  static_cast<std::uint32_t>(rect.width), static_cast<std::uint32_t>(rect.height), 0};
  constexpr std::uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH;
  xcb_configure_window(c, window, mask, values);
  Send(c);
}

void Reparent(xcb_connection_t* c, xcb_window_t window, xcb_window_t parent, int x, int y) {
  if (!c) return;
  xcb_reparent_window(c, window, parent, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  Send(c);
}

void Destroy(xcb_connection_t* c, xcb_window_t window) {
  if (c) Check(c, "destroy", xcb_destroy_window_checked(c, window));
}

void SetBlackBackground(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, bool black) {
  const xcb_screen_t* screen = c ? ScreenOfRoot(c, root) : nullptr;
  if (!screen) return;
  const std::uint32_t value = black ? screen->black_pixel : std::uint32_t{XCB_BACK_PIXMAP_NONE};
  Check(c, "background", xcb_change_window_attributes_checked(c, window, black ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP,
                                                           &value));
}

void SetBackground(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, std::uint32_t rgb) {
  const xcb_screen_t* screen = c ? ScreenOfRoot(c, root) : nullptr;
  if (!screen) return;
  const auto channel = [rgb](int shift) { return static_cast<std::uint16_t>(((rgb >> shift) & 0xFF) * 0x101); };
  std::uint32_t pixel = screen->black_pixel;
  xcb_generic_error_t* error = nullptr;
  if (xcb_alloc_color_reply_t* colour = xcb_alloc_color_reply(
          c, xcb_alloc_color(c, screen->default_colormap, channel(16), channel(8), channel(0)), &error)) {
    pixel = colour->pixel;
    std::free(colour);
  }
  std::free(error);
  Check(c, "background", xcb_change_window_attributes_checked(c, window, XCB_CW_BACK_PIXEL, &pixel));
}

bool IsOwnWindow(xcb_connection_t* c, xcb_window_t window) {
  if (!c) return false;
  const xcb_setup_t* setup = xcb_get_setup(c);
  return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

xcb_window_t Parent(xcb_connection_t* c, xcb_window_t window) {
  if (!c) return XCB_NONE;
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  return tree ? tree->parent : XCB_NONE;
}

namespace {

// What this client selects on the window now, or nothing when it cannot be had.
std::optional<std::uint32_t> Selected(xcb_connection_t* c, xcb_window_t window) {
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_window_attributes_reply_t> attrs(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
  if (!attrs) {
    Log("window attributes", error);
    return std::nullopt;
  }
  return attrs->your_event_mask;
}

void Select(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask) {
  Check(c, "event mask", xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask));
}

}  // namespace

std::uint32_t SelectMore(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask) {
  const std::optional<std::uint32_t> now = c ? Selected(c, window) : std::nullopt;
  if (!now || (*now & mask) == mask) return 0;
  Select(c, window, *now | mask);
  return mask & ~*now;
}

void SelectLess(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask) {
  const std::optional<std::uint32_t> now = c && mask ? Selected(c, window) : std::nullopt;
  if (now) Select(c, window, *now & ~mask);
}

xcb_window_t TakeOverlay(xcb_connection_t* c, xcb_window_t root) {
  if (!c || !HasExtension(c, &xcb_composite_id)) return XCB_NONE;
  Reply<xcb_composite_query_version_reply_t> version(
      xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
  if (!version || (version->major_version == 0 && version->minor_version < 3)) return XCB_NONE;
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_composite_get_overlay_window_reply_t> overlay(
      xcb_composite_get_overlay_window_reply(c, xcb_composite_get_overlay_window(c, root), &error));
  if (!overlay) {
    Log("overlay window", error);
    return XCB_NONE;
  }
  // A compositor may have shaped, moved or unmapped it.
  const xcb_window_t w = overlay->overlay_win;
  ClearShape(c, w);
  Place(c, w, RootRect(c, root));
  Map(c, w);
  return w;
}

void ReleaseOverlay(xcb_connection_t* c, xcb_window_t root) {
  if (c) Check(c, "overlay release", xcb_composite_release_overlay_window_checked(c, root));
}

void ClearShape(xcb_connection_t* c, xcb_window_t window) {
  if (!c || !HasExtension(c, &xcb_shape_id)) return;
  xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE);
  Send(c);
}

void SelectShape(xcb_connection_t* c, xcb_window_t window) {
  if (!c || !HasExtension(c, &xcb_shape_id)) return;
  xcb_shape_select_input(c, window, 1);
  Send(c);
}

std::uint8_t ShapeEvent(xcb_connection_t* c) {
  if (!c || !HasExtension(c, &xcb_shape_id)) return 0;
  return static_cast<std::uint8_t>(xcb_get_extension_data(c, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY);
}

namespace {

// An override-redirect window of the parent's screen, mapped at once: black and
// reporting its own changes (structure, visibility) to this client, or with no
// background and reporting nothing here.
xcb_window_t CreateTopWindow(xcb_connection_t* c, xcb_window_t parent, const Rect& rect, bool black) {
  if (!c) return XCB_NONE;
  // The parent is a root or an overlay: either way on a screen of its own.
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
  const xcb_screen_t* screen = tree ? ScreenOfRoot(c, tree->root) : nullptr;
  if (!screen) return XCB_NONE;
  const xcb_window_t w = xcb_generate_id(c);
  const std::uint32_t values[] = {black ? screen->black_pixel : std::uint32_t{XCB_BACK_PIXMAP_NONE}, 1,
                                  black ? XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE : 0u};
  Check(c, "cover", xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, w, parent, static_cast<std::int16_t>(rect.x),
                                           static_cast<std::int16_t>(rect.y), static_cast<std::uint16_t>(rect.width),
                                           static_cast<std::uint16_t>(rect.height), 0,
                                           XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                           (black ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP) |
                                               XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                                           values));
  Map(c, w);
  return w;
}

}  // namespace

xcb_window_t CreateCover(xcb_connection_t* c, xcb_window_t parent, const Rect& rect) {
  return CreateTopWindow(c, parent, rect, true);
}

xcb_window_t CreateFrame(xcb_connection_t* c, xcb_window_t root, const Rect& rect) {
  return CreateTopWindow(c, root, rect, false);
}

std::uint8_t ScreenChangeEvent(xcb_connection_t* c) {
  if (!c || !HasExtension(c, &xcb_randr_id)) return 0;
  return static_cast<std::uint8_t>(xcb_get_extension_data(c, &xcb_randr_id)->first_event +
                                   XCB_RANDR_SCREEN_CHANGE_NOTIFY);
}

}  // namespace platform::lock::x
