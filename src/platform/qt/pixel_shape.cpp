#include "platform/qt/pixel_shape.h"

#include <xcb/shape.h>

#include <algorithm>

#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

template <class Run>
void Append(std::vector<Run>& runs, Run run) {
  if (!runs.empty() && runs.back().right == run.left) {
    runs.back().right = run.right;
  } else {
    runs.push_back(run);
  }
}

}  // namespace

void PixelShape::start(xcb_window_t window, const SurfaceView& surface) {
  window_ = window;
  width_ = surface.pixels ? surface.width : 0;
  height_ = surface.pixels ? surface.height : 0;
  reference_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y)
    std::copy_n(surface.pixels + static_cast<std::ptrdiff_t>(y) * surface.stride, width_,
                reference_.begin() + static_cast<std::ptrdiff_t>(y) * width_);
  rows_.assign(static_cast<std::size_t>(height_), {});
  sent_ = true;  // whatever it had: cleared now
  send();
}

void PixelShape::resize(const SurfaceView& surface) {
  if (window_ == XCB_NONE) return;
  const int w = surface.pixels ? surface.width : 0, h = surface.pixels ? surface.height : 0;
  std::vector<std::uint32_t> next(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < std::min(h, height_); ++y)
    std::copy_n(reference_.begin() + static_cast<std::ptrdiff_t>(y) * width_, std::min(w, width_),
                next.begin() + static_cast<std::ptrdiff_t>(y) * w);
  reference_ = std::move(next);
  rows_.resize(static_cast<std::size_t>(h));
  for (std::vector<Run>& row : rows_) {
    std::erase_if(row, [w](const Run& r) { return r.left >= w; });
    if (!row.empty()) row.back().right = std::min(row.back().right, w);
  }
  width_ = w;
  height_ = h;
}

void PixelShape::update(const SurfaceView& surface, const QRect& box) {
  if (window_ == XCB_NONE || !surface.pixels || surface.width != width_ || surface.height != height_) return;
  const QRect area = box & QRect(0, 0, width_, height_);
  if (area.isEmpty()) return;
  const int left = area.left(), right = area.right() + 1;
  bool changed = false;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    std::vector<Run>& row = rows_[static_cast<std::size_t>(y)];
    std::vector<Run> next;
    // What lies outside the box stays; the box's columns are compared afresh.
    for (const Run& r : row)
      if (r.left < left) Append(next, Run{r.left, std::min(r.right, left)});
    const std::uint32_t* now = surface.pixels + static_cast<std::ptrdiff_t>(y) * surface.stride;
    const std::uint32_t* was = reference_.data() + static_cast<std::ptrdiff_t>(y) * width_;
    for (int x = left; x < right;) {
      if (((now[x] ^ was[x]) & 0x00FFFFFFu) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < right && ((now[x] ^ was[x]) & 0x00FFFFFFu) != 0) ++x;
      Append(next, Run{start, x});
    }
    for (const Run& r : row)
      if (r.right > right) Append(next, Run{std::max(r.left, right), r.right});
    if (next == row) continue;
    row = std::move(next);
    changed = true;
  }
  if (changed) send();
}

void PixelShape::keep(const QRect& box) {
  if (box == kept_) return;
  kept_ = box;
  if (window_ != XCB_NONE) send();
}

void PixelShape::stop() {
  window_ = XCB_NONE;
  kept_ = QRect();
  width_ = height_ = 0;
  reference_ = {};
  rows_ = {};
}

void PixelShape::send() {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  // Rows with the same runs make one band: few rectangles, in the order the server
  // takes without sorting.
  std::vector<xcb_rectangle_t> rects;
  for (int y = 0; y < height_;) {
    const std::vector<Run>& row = rows_[static_cast<std::size_t>(y)];
    int end = y + 1;
    while (end < height_ && rows_[static_cast<std::size_t>(end)] == row) ++end;
    for (const Run& r : row)
      rects.push_back(xcb_rectangle_t{static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(y),
                                      static_cast<std::uint16_t>(r.right - r.left),
                                      static_cast<std::uint16_t>(end - y)});
    y = end;
  }
  // The old shape goes first, the new one follows: the server paints what the
  // windows under it get back while their visible part is simple. In one step it
  // would paint many exposed boxes each through many clip boxes, which grows with
  // the square of the pixels. A kept box stays throughout (a child window over it
  // would lose its pixels otherwise).
  const xcb_rectangle_t kept{static_cast<std::int16_t>(kept_.x()), static_cast<std::int16_t>(kept_.y()),
                             static_cast<std::uint16_t>(kept_.width()), static_cast<std::uint16_t>(kept_.height())};
  if (sent_ || !kept_.isEmpty())
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window_, 0, 0,
                         kept_.isEmpty() ? 0 : 1, &kept);
  // Split to the server's request size.
  const std::size_t perRequest = (xcb_get_maximum_request_length(c) - 4) / 2;
  for (std::size_t at = 0; at < rects.size(); at += perRequest)
    xcb_shape_rectangles(c, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, window_, 0, 0,
                         static_cast<std::uint32_t>(std::min(perRequest, rects.size() - at)), rects.data() + at);
  sent_ = !rects.empty() || !kept_.isEmpty();
}

}  // namespace platform::qt
