// No dialog or box of the program may be lost while the program waits for its
// answer. Another client may destroy any of our windows (XDestroyWindow needs no
// rights over it): a dialog or box whose window is gone ends as if cancelled. A
// window manager may minimise a window against its hints, and nothing would bring
// it back: it comes back at once. (A window manager minimises a dialog with its
// owners and boxes, and brings them back together: only the one that takes the
// keys asks for the focus, or the focus would pass between them and a key typed
// meanwhile reach a window that drops it.)
#pragma once
#include <functional>

class QWidget;

namespace platform::qt {

// Calls lost (from the event loop, once) when the top-level widget's X window is
// destroyed by someone else; nothing once the widget itself has gone.
void WatchForLoss(QWidget& window, std::function<void()> lost);

// The top-level widget is restored as soon as a window manager minimises it, and
// raised and given the focus too when it takes the keys now: no modal window of
// the toolkit's is above it, it is enabled, and takesKeys (where given) agrees.
void KeepRestored(QWidget& window, std::function<bool()> takesKeys = {});

}  // namespace platform::qt
