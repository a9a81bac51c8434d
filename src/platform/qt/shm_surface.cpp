#include "platform/qt/shm_surface.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/lock/snapshot.h"
#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

// Never destroyed: surfaces may go after every static, when the program exits from
// within its start.
std::map<const std::uint32_t*, ShmSurface*>& Registry() {
  static auto* registry = new std::map<const std::uint32_t*, ShmSurface*>;
  return *registry;
}

// Sharing needs the extension too.
bool Shareable(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  return shm && shm->present && lock::ScreenTakesWords(c);
}

// One context serves every push: all our windows share the root's depth. Made
// once a connection (a later connection makes its own).
xcb_gcontext_t PushContext(xcb_connection_t* c) {
  static xcb_connection_t* made = nullptr;
  static xcb_gcontext_t gc = 0;
  if (made != c) {
    made = c;
    gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, gc, x11::Root(), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  }
  return gc;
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
  if (prepared_) return;
  prepared_ = true;
  lock::PrepareSegment(x11::Connection(), x11::Root(), segment_, width_, height_);
}

xcb_shm_get_image_cookie_t ShmSurface::requestSnapshot(int x, int y) {
  return lock::RequestSnapshot(x11::Connection(), x11::Root(), segment_, {x, y, width_, height_});
}

bool ShmSurface::snapshotTaken(xcb_shm_get_image_cookie_t cookie) {
  return lock::SnapshotTaken(x11::Connection(), cookie, words_, static_cast<std::size_t>(width_) * height_);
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
