/*
 * Paints from the surface last given to setSurface, and turns a left press and release within the
 * view into one ButtonClicked for its control.
 */
#include "platform/qt/owner_drawn_view.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/core/events.h"

namespace platform::qt {

OwnerDrawnView::OwnerDrawnView(HWND hCtl, QWidget* parent) : QWidget(parent), hCtl_(hCtl) {
  setFocusPolicy(Qt::StrongFocus);
}

void OwnerDrawnView::setSurface(const SurfaceView& surface) {
  surface_ = surface;
  update();
}

void OwnerDrawnView::paintEvent(QPaintEvent* event) {
  if (!surface_.pixels) return;
  // Wraps the pixels without copying them, so they must stay valid while painting; the stride
  // counts pixels: 100 makes 400 bytes a line.
  const QImage image(reinterpret_cast<const uchar*>(surface_.pixels), surface_.width, surface_.height,
                     static_cast<qsizetype>(surface_.stride) * 4, QImage::Format_RGB32);
  QPainter p(this);
  p.drawImage(event->rect().topLeft(), image, event->rect());
}

void OwnerDrawnView::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void OwnerDrawnView::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the view and released there reports nothing.
  if (pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    events::ButtonClicked(hCtl_);
  pressed_ = false;
}

}  // namespace platform::qt
