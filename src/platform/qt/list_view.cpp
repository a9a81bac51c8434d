/*
 * Passes the combo box's opening, choice and closing up as events carrying the control's handle.
 */
#include "platform/qt/list_view.h"

#include <QTimer>

#include "platform/core/events.h"

namespace platform::qt {

ListView::ListView(HWND hCtl, QWidget* parent) : Focused<QComboBox>(parent), hCtl_(hCtl) {
  QObject::connect(this, &QComboBox::activated, this, [this](int index) { events::ListPicked(hCtl_, index); });
}

void ListView::showPopup() {
  events::ListOpened(hCtl_);
  QComboBox::showPopup();
}

void ListView::hidePopup() {
  QComboBox::hidePopup();
  const HWND hCtl = hCtl_;
  // Waits for the event loop, so a choice signalled right after the popup hides is reported first;
  // a list destroyed before then reports nothing.
  QTimer::singleShot(0, this, [hCtl] { events::ListClosed(hCtl); });
}

}  // namespace platform::qt
