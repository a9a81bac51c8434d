// No dialog or box of the program may be lost while the program waits for its
// answer. Another client may destroy any of our windows (XDestroyWindow needs no
// rights over it): a dialog or box whose window is gone ends as if cancelled. A
// window manager may minimise a window against its hints, and nothing would bring
// it back: it comes back at once.
#pragma once
#include <functional>

class QWidget;

namespace platform::qt {

// Calls lost (from the event loop, once) when the top-level widget's X window is
// destroyed by someone else; nothing once the widget itself has gone.
void WatchForLoss(QWidget& window, std::function<void()> lost);

// The top-level widget is restored as soon as a window manager minimises it.
void KeepRestored(QWidget& window);

}  // namespace platform::qt
