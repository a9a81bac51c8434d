// The keeper's input for a box of ours over the lock (the first start's box over an
// early lock): the keeper holds the grabs, so the box gets no X input; what the
// user typed or pressed is given to it as the toolkit's own events.
#pragma once
#include <QPoint>

#include <string_view>

namespace platform::qt {

// The keys a box answers (Return, Escape, Tab, Space) to the box that has the focus.
void TypeIntoBox(std::string_view cp932);
// A left button pressed or released at a point of the screen (device pixels), for
// the widget of our box under it.
void ClickBox(const QPoint& devicePoint, bool pressed);

}  // namespace platform::qt
