#include "platform/qt/focus_return.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "platform/qt/x11.h"

namespace platform::qt {

void FocusReturn::note() {
  before_ = nullptr;
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
      xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
  if (!reply) return;
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->handle() && w->isVisible() && w->winId() == reply->focus) before_ = w;
}

void FocusReturn::giveBack() const {
  if (!before_) return;
  // From the event loop: the toolkit's own handling of the closed window, still
  // queued, would take the focus from a window given it now.
  QTimer::singleShot(0, before_.data(), [w = before_] {
    if (w && w->isVisible()) w->requestActivate();
  });
}

}  // namespace platform::qt
