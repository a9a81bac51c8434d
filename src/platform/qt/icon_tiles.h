// The icon tiles of every instance of the program on the display, told apart from
// other windows by a property of their own: a tile is put where it covers none.
#pragma once
#include <xcb/xcb.h>

#include <QRect>

#include <vector>

namespace platform::qt {

// Marks the window as one of the program's tiles.
void MarkAsTile(xcb_window_t window);

// Where the other viewable tiles are, in the root's pixels: among the root's
// children and, under a window manager, inside its frames.
std::vector<QRect> OtherTiles(xcb_window_t self);

}  // namespace platform::qt
