#include "platform/qt/shm_surface.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

constexpr std::uint32_t kAllPlanes = ~std::uint32_t{0};

// Never destroyed: surfaces may go after every static, when the program exits from
// within its start.
std::map<const std::uint32_t*, ShmSurface*>& Registry() {
  static auto* registry = new std::map<const std::uint32_t*, ShmSurface*>;
  return *registry;
}

// The core's words go to the screen untouched only on a 24-bit true-colour screen
// that keeps them as 32-bit little-endian pixels.
bool ScreenTakesWords(xcb_connection_t* c) {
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

// What a connection's server is asked once (a later connection asks again).
template <class T, T (*Ask)(xcb_connection_t*)>
T OncePerConnection(xcb_connection_t* c) {
  static xcb_connection_t* asked = nullptr;
  static T value{};
  if (asked != c) {
    asked = c;
    value = Ask(c);
  }
  return value;
}

bool TakesWords(xcb_connection_t* c) { return OncePerConnection<bool, ScreenTakesWords>(c); }

// Sharing needs the extension too.
bool Shareable(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  return shm && shm->present && TakesWords(c);
}

xcb_gcontext_t MakePushContext(xcb_connection_t* c) {
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(c, gc, x11::Root(), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  return gc;
}

// One context serves every push: all our windows share the root's depth.
xcb_gcontext_t PushContext(xcb_connection_t* c) { return OncePerConnection<xcb_gcontext_t, MakePushContext>(c); }

void Log(const char* what, xcb_generic_error_t* error) {
  if (!error) return;
  x11::LogError(what, *error);  // the layer's one log, rate-limited
  std::free(error);
}

// A band of a new segment that one request of the server may write: its first
// write of a page faults the page in, which may cost ten times the copy itself
// (every other client waits meanwhile). A sixteenth of the segment, within bounds.
std::size_t BandBytes(std::size_t bytes) {
  return std::clamp(bytes / 16, std::size_t{64} << 10, std::size_t{4} << 20);
}

}  // namespace

std::unique_ptr<ShmSurface> ShmSurface::Create(int width, int height) {
  xcb_connection_t* c = x11::Connection();
  if (!c || width <= 0 || height <= 0 || !Shareable(c)) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return nullptr;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return nullptr;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(c);
  xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, id, 0));
  shmctl(id, IPC_RMID, nullptr);  // gone once both sides have let go
  if (error) {  // a server on another machine cannot attach it
    std::free(error);
    shmdt(address);
    return nullptr;
  }
  return std::unique_ptr<ShmSurface>(new ShmSurface(width, height, static_cast<std::uint32_t*>(address), segment));
}

ShmSurface* ShmSurface::Find(const std::uint32_t* pixels) {
  const auto it = Registry().find(pixels);
  return it == Registry().end() ? nullptr : it->second;
}

ShmSurface::ShmSurface(int width, int height, std::uint32_t* words, xcb_shm_seg_t segment)
    : width_(width), height_(height), words_(words), segment_(segment) {
  Registry()[words_] = this;
}

ShmSurface::~ShmSurface() {
  Registry().erase(words_);
  // The server keeps its own attachment until it has handled the detach.
  if (xcb_connection_t* c = x11::Connection()) {
    xcb_shm_detach(c, segment_);
    xcb_flush(c);
  }
  shmdt(words_);
}

void ShmSurface::prepare() {
  xcb_connection_t* c = x11::Connection();
  if (prepared_ || !c) return;
  prepared_ = true;
  const std::size_t bytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
  const std::size_t band = BandBytes(bytes);
  const int rows = std::max(1, static_cast<int>(band / (static_cast<std::size_t>(width_) * 4)));
  // Band after band, each answered before the next is asked for, so that other
  // clients are served in between. What lies there is read whole: a plane mask
  // would have the server clear the band and then merge into it, twice the work.
  for (int y = 0; y < height_; y += rows) {
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, x11::Root(), 0, 0, static_cast<std::uint16_t>(width_),
                          static_cast<std::uint16_t>(std::min(rows, height_ - y)), kAllPlanes, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment_, static_cast<std::uint32_t>(static_cast<std::size_t>(y) * width_ * 4)),
        &error));
    if (error) return Log("surface preparation", error);
  }
}

xcb_shm_get_image_cookie_t ShmSurface::requestSnapshot(int x, int y) {
  // Every plane: the server's plain copy, the least it can hold the others for (a
  // mask costs it a clear and a merge). The top byte is cleared afterwards.
  return xcb_shm_get_image(x11::Connection(), x11::Root(), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                           static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_), kAllPlanes,
                           XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0);
}

bool ShmSurface::snapshotTaken(xcb_shm_get_image_cookie_t cookie) {
  xcb_generic_error_t* error = nullptr;
  xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(x11::Connection(), cookie, &error);
  const bool taken = reply && !error;
  Log("desktop snapshot", error);
  std::free(reply);
  // What a depth-24 screen keeps above its colours is no part of them.
  if (taken)
    for (std::uint32_t *w = words_, *end = words_ + static_cast<std::size_t>(width_) * height_; w != end; ++w)
      *w &= 0x00FFFFFFu;
  return taken;
}

std::vector<std::uint32_t> ReadScreenWords(const QRect& area) {
  xcb_connection_t* c = x11::Connection();
  if (!c || area.isEmpty() || !TakesWords(c)) return {};
  xcb_generic_error_t* error = nullptr;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x11::Root(), static_cast<std::int16_t>(area.x()),
                    static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()), 0x00FFFFFFu),
      &error);
  Log("desktop snapshot", error);
  std::vector<std::uint32_t> words;
  const std::size_t n = static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height());
  if (reply && static_cast<std::size_t>(xcb_get_image_data_length(reply)) == n * 4) {
    const std::uint8_t* data = xcb_get_image_data(reply);
    words.resize(n);
    std::memcpy(words.data(), data, n * 4);
  }
  std::free(reply);
  return words;
}

void ShmSurface::put(xcb_window_t window, const QRect& box) {
  const QRect area = box & QRect(0, 0, width_, height_);
  xcb_connection_t* c = x11::Connection();
  if (area.isEmpty() || !c) return;
  const auto x = static_cast<std::int16_t>(area.x()), y = static_cast<std::int16_t>(area.y());
  xcb_shm_put_image(c, window, PushContext(c), static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_),
                    static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                    static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height()), x, y, 24,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
}

}  // namespace platform::qt

namespace platform::qt {

bool ScreenTakesWords() {
  xcb_connection_t* c = x11::Connection();
  return c && TakesWords(c);
}

void PutWords(xcb_window_t window, const SurfaceView& surface, const QRect& box) {
  const QRect area = box & QRect(0, 0, surface.width, surface.height);
  xcb_connection_t* c = x11::Connection();
  if (area.isEmpty() || !c || !surface.pixels) return;
  // A wave's box goes in one request, so that no picture shows half of a step; a
  // larger push (an exposure of the whole screen) in bands of a few MiB, which is
  // all the server's buffer for it grows to.
  constexpr std::size_t kHeaderBytes = 32, kMostBandBytes = std::size_t{4} << 20;
  const std::size_t bandBytes =
      std::min(static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - kHeaderBytes, kMostBandBytes);
  const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
  const int rows = std::max(1, static_cast<int>(bandBytes / rowBytes));
  std::vector<std::uint32_t> band;
  for (int y = area.top(); y <= area.bottom(); y += rows) {
    const int n = std::min(rows, area.bottom() + 1 - y);
    band.resize(static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
      const std::uint32_t* from = surface.pixels + static_cast<std::ptrdiff_t>(y + r) * surface.stride + area.x();
      std::copy_n(from, area.width(), band.data() + static_cast<std::ptrdiff_t>(r) * area.width());
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, PushContext(c), static_cast<std::uint16_t>(area.width()),
                  static_cast<std::uint16_t>(n), static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(y), 0,
                  24, static_cast<std::uint32_t>(band.size() * 4), reinterpret_cast<const std::uint8_t*>(band.data()));
  }
}

}  // namespace platform::qt
