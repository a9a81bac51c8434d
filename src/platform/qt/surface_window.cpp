#include "platform/qt/surface_window.h"

#include <QCloseEvent>
#include <QExposeEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/core/events.h"
#include "platform/qt/key_input.h"

namespace platform::qt {

SurfaceWindow::SurfaceWindow(HWND hWnd, const WindowTraits& traits)
    : hWnd_(hWnd), lock_(traits.lock), store_(this) {
  setSurfaceType(QSurface::RasterSurface);
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (lock_) flags |= Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
  setFlags(flags);
  setTitle(QString::fromStdString(traits.title));
}

void SurfaceWindow::setSurface(const RECT& rect, const SurfaceView& surface) {
  surface_ = surface;
  setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void SurfaceWindow::present(const QRect& box) {
  if (!isExposed() || !surface_.pixels) return;
  if (store_.size() != size()) store_.resize(size());
  const QRect area = box & QRect(0, 0, surface_.width, surface_.height) & QRect(QPoint(0, 0), size());
  if (area.isEmpty()) return;
  // The surface's 0x00RRGGBB words are RGB32 pixels whose unused byte is zero.
  const QImage image(reinterpret_cast<const uchar*>(surface_.pixels), surface_.width, surface_.height,
                     static_cast<qsizetype>(surface_.stride) * 4, QImage::Format_RGB32);
  const QRegion region(area);
  store_.beginPaint(region);
  {
    QPainter painter(store_.paintDevice());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), image, area);
  }
  store_.endPaint();
  store_.flush(region);
}

void SurfaceWindow::presentAll() { present(QRect(QPoint(0, 0), size())); }

void SurfaceWindow::exposeEvent(QExposeEvent*) {
  if (isExposed()) presentAll();
}

void SurfaceWindow::resizeEvent(QResizeEvent* event) { store_.resize(event->size()); }

void SurfaceWindow::mousePressEvent(QMouseEvent* event) {
  events::Button button;
  switch (event->button()) {
    case Qt::LeftButton: button = events::Button::Left; break;
    case Qt::RightButton: button = events::Button::Right; break;
    case Qt::MiddleButton: button = events::Button::Middle; break;
    default: return;
  }
  const QPoint at = event->position().toPoint();
  events::MousePressed(hWnd_, button, at.x(), at.y());
}

void SurfaceWindow::keyPressEvent(QKeyEvent* event) {
  events::Typed(hWnd_, TypedBytes(event->key(), event->modifiers(), event->text()));
}

void SurfaceWindow::closeEvent(QCloseEvent* event) {
  // Qt never closes our windows itself: the program decides (and ignores a close
  // of the lock from outside altogether).
  event->ignore();
  if (!lock_) events::CloseRequested(hWnd_);
}

}  // namespace platform::qt
