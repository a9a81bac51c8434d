#include "platform/lock/snapshot.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/lock/x_calls.h"

namespace platform::lock {
namespace {

constexpr std::uint32_t kAllPlanes = ~std::uint32_t{0};

// The core's words go to the screen untouched only on a 24-bit true-colour screen
// that keeps them as 32-bit little-endian pixels.
bool AskTakesWords(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (std::endian::native != std::endian::little || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
    return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  if (!screen || screen->root_depth != 24) return false;
  bool packed = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24) packed = f.data->bits_per_pixel == 32;
  if (!packed) return false;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual)
        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
               v.data->green_mask == 0x00FF00u && v.data->blue_mask == 0x0000FFu;
  return false;
}

void Log(const char* what, xcb_generic_error_t* error) {
  if (!error) return;
  x::LogError(what, *error);  // the layer's one log, rate-limited
  std::free(error);
}

// A band of a new segment that one request of the server may write: its first
// write of a page faults the page in, which may cost ten times the copy itself
// (every other client waits meanwhile). A sixteenth of the segment, within bounds.
std::size_t BandBytes(std::size_t bytes) {
  return std::clamp(bytes / 16, std::size_t{64} << 10, std::size_t{4} << 20);
}

}  // namespace

bool ScreenTakesWords(xcb_connection_t* c) {
  // What a connection's server is asked once (a later connection asks again).
  static xcb_connection_t* asked = nullptr;
  static bool takes = false;
  if (!c) return false;
  if (asked != c) {
    asked = c;
    takes = AskTakesWords(c);
  }
  return takes;
}

std::vector<std::uint32_t> ReadScreenWords(xcb_connection_t* c, xcb_window_t root, const Rect& area) {
  if (!c || area.empty() || !ScreenTakesWords(c)) return {};
  xcb_generic_error_t* error = nullptr;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(area.x),
                    static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                    static_cast<std::uint16_t>(area.height), 0x00FFFFFFu),
      &error);
  Log("desktop snapshot", error);
  std::vector<std::uint32_t> words;
  const std::size_t n = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
  if (reply && static_cast<std::size_t>(xcb_get_image_data_length(reply)) == n * 4) {
    const std::uint8_t* data = xcb_get_image_data(reply);
    words.resize(n);
    std::memcpy(words.data(), data, n * 4);
  }
  std::free(reply);
  return words;
}

xcb_shm_get_image_cookie_t RequestSnapshot(xcb_connection_t* c, xcb_window_t root, xcb_shm_seg_t segment,
                                           const Rect& area) {
  // Every plane: the server's plain copy, the least it can hold the others for (a
  // mask costs it a clear and a merge). The top byte is cleared afterwards.
  return xcb_shm_get_image(c, root, static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                           static_cast<std::uint16_t>(area.width), static_cast<std::uint16_t>(area.height),
                           kAllPlanes, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0);
}

bool SnapshotTaken(xcb_connection_t* c, xcb_shm_get_image_cookie_t cookie, std::uint32_t* words, std::size_t count) {
  xcb_generic_error_t* error = nullptr;
  xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(c, cookie, &error);
  const bool taken = reply && !error;
  Log("desktop snapshot", error);
  std::free(reply);
  // What a depth-24 screen keeps above its colours is no part of them.
  if (taken)
    for (std::uint32_t *w = words, *end = words + count; w != end; ++w) *w &= 0x00FFFFFFu;
  return taken;
}

void PrepareSegment(xcb_connection_t* c, xcb_window_t root, xcb_shm_seg_t segment, int width, int height) {
  if (!c || width <= 0 || height <= 0) return;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const std::size_t band = BandBytes(bytes);
  const int rows = std::max(1, static_cast<int>(band / (static_cast<std::size_t>(width) * 4)));
  // Band after band, each answered before the next is asked for, so that other
  // clients are served in between. What lies there is read whole: a plane mask
  // would have the server clear the band and then merge into it, twice the work.
  for (int y = 0; y < height; y += rows) {
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, root, 0, 0, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(std::min(rows, height - y)), kAllPlanes,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment,
                          static_cast<std::uint32_t>(static_cast<std::size_t>(y) * width * 4)),
        &error));
    if (error) return Log("surface preparation", error);
  }
}

}  // namespace platform::lock
