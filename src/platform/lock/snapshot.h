// The lock's picture of the screen as it was when it locked, read from the X
// server: into memory shared with the server (MIT-SHM) in one request, or the
// plain way for a server that cannot share (a display on another machine). Only
// a screen that holds the core's words as they are (0x00RRGGBB, 32 bits a pixel)
// is read; the top byte of every word is cleared.
#pragma once
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/lock/display.h"

namespace platform::lock {

// Whether the connection's screen holds the core's words as they are (asked of
// the server once a connection).
bool ScreenTakesWords(xcb_connection_t* c);

// The screen at area in one request: its words, area.width a row; empty when the
// screen does not hold the core's words or the area is not on it.
std::vector<std::uint32_t> ReadScreenWords(xcb_connection_t* c, xcb_window_t root, const Rect& area);

// Asks the server for the screen at area, written into the shared segment from
// its start; SnapshotTaken waits for the answer (other requests can be sent
// between) and clears the top byte of the count words at words, the segment's.
xcb_shm_get_image_cookie_t RequestSnapshot(xcb_connection_t* c, xcb_window_t root, xcb_shm_seg_t segment,
                                           const Rect& area);
bool SnapshotTaken(xcb_connection_t* c, xcb_shm_get_image_cookie_t cookie, std::uint32_t* words, std::size_t count);

// Has the server write all over a new segment of width × height words, once, in
// bands that other clients are served between: its first write of each page costs
// far more than a copy, and a snapshot in one request (inside a server grab) then
// costs no more than the copy.
void PrepareSegment(xcb_connection_t* c, xcb_window_t root, xcb_shm_seg_t segment, int width, int height);

}  // namespace platform::lock
