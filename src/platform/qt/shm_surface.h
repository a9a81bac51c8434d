// Surface memory that the X server shares with us (MIT-SHM): the server writes the
// desktop snapshot straight into it in one request (platform/lock/snapshot.h) and
// reads every push from it, so the core's surface is the very buffer the screen is
// fed from.
#pragma once
#include <QRect>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/backend.h"

namespace platform::qt {

class ShmSurface : public SurfaceMemory {
 public:
  // Null when the server cannot share memory with us or its screen does not hold
  // the core's 0x00RRGGBB words as they are (then the surface lives on the heap).
  static std::unique_ptr<ShmSurface> Create(int width, int height);
  // The shared memory whose words start at pixels, or null.
  static ShmSurface* Find(const std::uint32_t* pixels);

  ~ShmSurface() override;
  ShmSurface(const ShmSurface&) = delete;
  ShmSurface& operator=(const ShmSurface&) = delete;
  std::uint32_t* words() override { return words_; }

  // Has the server write all over the surface once (lock::PrepareSegment): for a
  // surface on the screen that a snapshot is to fill.
  void prepare();
  // The snapshot of the screen at (x, y), as large as the surface, written into it
  // (lock::RequestSnapshot, lock::SnapshotTaken).
  xcb_shm_get_image_cookie_t requestSnapshot(int x, int y);
  bool snapshotTaken(xcb_shm_get_image_cookie_t cookie);
  // Pushes a box of the surface (window coordinates, clipped to the surface) to the
  // window, in one request.
  void put(xcb_window_t window, const QRect& box);

 private:
  ShmSurface(int width, int height, std::uint32_t* words, xcb_shm_seg_t segment);

  int width_;
  int height_;
  std::uint32_t* words_;
  xcb_shm_seg_t segment_;
  bool prepared_ = false;
};

// Pushes a box of a surface the server does not share (window coordinates, clipped
// to the surface) to the window with plain requests, a band of rows at a time: the
// only copy made is the band's, never the whole surface's.
void PutWords(xcb_window_t window, const SurfaceView& surface, const QRect& box);

}  // namespace platform::qt
