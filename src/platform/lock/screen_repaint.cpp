#include "platform/lock/screen_repaint.h"

#include <cstdint>

namespace platform::lock {

void RepaintScreen(xcb_connection_t* c, xcb_window_t root, const Rect& screen, xcb_window_t below) {
  if (!c || screen.empty()) return;
  // Made once: background None, so the server paints nothing while it is up.
  static xcb_connection_t* made = nullptr;
  static xcb_window_t cover = XCB_NONE;
  if (made != c) {
    made = c;
    cover = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
  }
  const std::uint32_t area[] = {static_cast<std::uint32_t>(screen.x), static_cast<std::uint32_t>(screen.y),
                                static_cast<std::uint32_t>(screen.width), static_cast<std::uint32_t>(screen.height)};
  xcb_configure_window(c, cover,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       area);
  // Apart from the geometry: should the lock not be the cover's sibling, the cover
  // still goes up (on top, exposing the lock as well).
  if (below != XCB_NONE) {
    const std::uint32_t under[] = {below, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, cover, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, under);
  } else {
    const std::uint32_t top = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, cover, XCB_CONFIG_WINDOW_STACK_MODE, &top);
  }
  xcb_map_window(c, cover);
  xcb_unmap_window(c, cover);
}

}  // namespace platform::lock
