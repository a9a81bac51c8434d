/*
 * Marks a window with an X property and finds the other windows on the display that carry it. The
 * search goes two levels down from the root, narrows the windows to marked, viewable ones, then
 * asks for their size and place. Each step queues its requests and reads the replies in the same
 * order, so cookies and windows match by index. A window may vanish between steps; its reply is
 * then null and it drops out.
 */
#include "platform/qt/icon_tiles.h"

#include <cstdlib>
#include <memory>

#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
// Owns a reply, which xcb allocates with malloc, and frees it; a null reply is held as null.
template <class T>
Reply<T> Take(T* reply) {
  return Reply<T>(reply, &std::free);
}

constexpr char kTileMark[] = "_NKVL_ICON_TILE";

xcb_atom_t TileMark(xcb_connection_t* c) {
  // The 0 has the server create the atom if it is new; sizeof less 1 leaves out the terminating
  // NUL.
  const auto reply = Take(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kTileMark - 1, kTileMark), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<xcb_window_t> Children(const xcb_query_tree_reply_t* tree) {
  if (!tree) return {};
  const xcb_window_t* first = xcb_query_tree_children(tree);
  // Copied out, since the child list lies inside the reply and goes when that is freed.
  return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(tree));
}

}  // namespace

void MarkAsTile(xcb_window_t window) {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  const xcb_atom_t mark = TileMark(c);
  const std::uint32_t one = 1;
  if (mark != XCB_ATOM_NONE)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, mark, XCB_ATOM_CARDINAL, 32, 1, &one);
}

std::vector<QRect> OtherTiles(xcb_window_t self) {
  std::vector<QRect> tiles;
  xcb_connection_t* c = x11::Connection();
  if (!c) return tiles;
  const xcb_atom_t mark = TileMark(c);
  if (mark == XCB_ATOM_NONE) return tiles;
  const xcb_window_t root = x11::Root();
  // Every request of a step goes out before its first answer is read: a desktop
  // has a few hundred windows.
  std::vector<xcb_window_t> windows = Children(Take(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)).get());
  std::vector<xcb_query_tree_cookie_t> trees;
  for (xcb_window_t w : windows) trees.push_back(xcb_query_tree(c, w));
  for (xcb_query_tree_cookie_t cookie : trees) {
    const std::vector<xcb_window_t> inner = Children(Take(xcb_query_tree_reply(c, cookie, nullptr)).get());
    // Appended while looping over the cookies, not the windows, so the search doesn't descend into
    // these children as well.
    windows.insert(windows.end(), inner.begin(), inner.end());
  }
  std::vector<xcb_get_property_cookie_t> marks;
  std::vector<xcb_get_window_attributes_cookie_t> attributes;
  for (xcb_window_t w : windows) {
    marks.push_back(xcb_get_property(c, 0, w, mark, XCB_ATOM_CARDINAL, 0, 1));
    attributes.push_back(xcb_get_window_attributes(c, w));
  }
  std::vector<xcb_window_t> found;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const auto marked = Take(xcb_get_property_reply(c, marks[i], nullptr));
    const auto a = Take(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
    // Both replies are taken before this test, even for self, so none is left waiting on the
    // connection.
    if (windows[i] != self && marked && xcb_get_property_value_length(marked.get()) > 0 && a &&
        a->map_state == XCB_MAP_STATE_VIEWABLE)
      found.push_back(windows[i]);
  }
  std::vector<xcb_get_geometry_cookie_t> sizes;
  std::vector<xcb_translate_coordinates_cookie_t> places;
  for (xcb_window_t w : found) {
    sizes.push_back(xcb_get_geometry(c, w));
    // A window's own geometry is relative to its parent, so the corner is translated to the root:
    // at 0,0 in a parent whose origin is at 100,50 it gives 100,50.
    places.push_back(xcb_translate_coordinates(c, w, root, 0, 0));
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto size = Take(xcb_get_geometry_reply(c, sizes[i], nullptr));
    const auto at = Take(xcb_translate_coordinates_reply(c, places[i], nullptr));
    if (size && at) tiles.emplace_back(at->dst_x, at->dst_y, size->width, size->height);
  }
  return tiles;
}

}  // namespace platform::qt
