/*
 * Turns the user's actions on a Qt scroll bar into scroll codes for the core, whose position comes
 * in through setFromCore. A step is undone before it is reported; a dragged thumb moves freely
 * until its release.
 */
#include "platform/qt/scroll_view.h"

#include <QMouseEvent>
#include <QSignalBlocker>

#include "platform/core/events.h"
#include "platform/user.h"

namespace platform::qt {

ScrollView::ScrollView(HWND hCtl, QWidget* parent) : QScrollBar(Qt::Horizontal, parent), hCtl_(hCtl) {
  setFocusPolicy(Qt::NoFocus);
  setPageStep(16);
  QObject::connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { acted(action); });
  QObject::connect(this, &QAbstractSlider::sliderReleased, this,
                   [this] { events::Scrolled(hCtl_, SB_THUMBPOSITION, sliderPosition()); });
}

void ScrollView::setFromCore(int min, int max, int pos) {
  // Stored even during a drag, for mouseReleaseEvent to apply afterwards.
  min_ = min;
  max_ = max;
  pos_ = pos;
  if (isSliderDown()) return;  // the thumb follows the pointer until released
  const QSignalBlocker quiet(this);
  // Range first: setValue clamps, so 150 would become 100 under an old 0..100.
  setRange(min, max);
  setValue(pos);
}

void ScrollView::mouseReleaseEvent(QMouseEvent* event) {
  // Read before the base handler, which clears it.
  const bool dragging = isSliderDown();
  QScrollBar::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  events::Scrolled(hCtl_, SB_ENDSCROLL, 0);
  if (dragging) setFromCore(min_, max_, pos_);  // until the program sets the new one
}

void ScrollView::acted(int action) {
  int code = -1;
  switch (action) {
    case SliderSingleStepSub: code = SB_LINEUP; break;
    case SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case SliderPageStepSub: code = SB_PAGEUP; break;
    case SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case SliderToMinimum: code = SB_TOP; break;
    case SliderToMaximum: code = SB_BOTTOM; break;
    case SliderMove: events::Scrolled(hCtl_, SB_THUMBTRACK, sliderPosition()); return;
    default: return;
  }
  // Qt has moved the slider position but not yet the value: with pos_ 40, a page step arrives as
  // 56, and Qt then stores the restored 40.
  setSliderPosition(pos_);  // undoes the step the widget was about to make
  events::Scrolled(hCtl_, code, 0);
}

}  // namespace platform::qt
