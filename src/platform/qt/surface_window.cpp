#include "platform/qt/surface_window.h"

#include <QCloseEvent>
#include <QExposeEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/core/codepage.h"
#include "platform/core/window_registry.h"
#include "platform/qt/key_input.h"
#include "platform/user.h"

namespace platform::qt {

SurfaceWindow::SurfaceWindow(HWND hWnd, bool lock) : hWnd_(hWnd), lock_(lock), store_(this) {
  setSurfaceType(QSurface::RasterSurface);
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (lock) flags |= Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
  setFlags(flags);
  if (const WindowRecord* rec = FindWindowRecord(hWnd)) {
    setGeometry(rec->rect.left, rec->rect.top, rec->rect.right - rec->rect.left, rec->rect.bottom - rec->rect.top);
  }
  refreshTitle();
}

void SurfaceWindow::refreshTitle() {
  if (const WindowRecord* rec = FindWindowRecord(hWnd_)) setTitle(QString::fromStdString(Cp932ToUtf8(rec->title)));
}

void SurfaceWindow::present(const QRect& box) {
  const WindowRecord* rec = FindWindowRecord(hWnd_);
  if (!rec || !isExposed()) return;
  const Surface& s = rec->surface;
  if (store_.size() != size()) store_.resize(size());
  const QRect area = box & QRect(0, 0, s.width, s.height) & QRect(QPoint(0, 0), size());
  if (area.isEmpty()) return;
  // The surface's 0x00RRGGBB words are RGB32 pixels whose unused byte is zero.
  const QImage image(reinterpret_cast<const uchar*>(s.pixels.data()), s.width, s.height,
                     static_cast<qsizetype>(s.width) * 4, QImage::Format_RGB32);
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
  UINT message;
  switch (event->button()) {
    case Qt::LeftButton: message = WM_LBUTTONDOWN; break;
    case Qt::RightButton: message = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: message = WM_MBUTTONDOWN; break;
    default: return;
  }
  const QPoint at = event->position().toPoint();
  PostMessage(hWnd_, message, 0, MAKELPARAM(at.x(), at.y()));
}

void SurfaceWindow::keyPressEvent(QKeyEvent* event) {
  for (const char byte : TypedBytes(event->key(), event->modifiers(), event->text()))
    PostMessage(hWnd_, WM_CHAR, static_cast<unsigned char>(byte), 0);
}

void SurfaceWindow::closeEvent(QCloseEvent* event) {
  // Qt never closes our windows itself: the program decides (and ignores a close
  // of the lock from outside altogether).
  event->ignore();
  if (!lock_) PostMessage(hWnd_, WM_CLOSE, 0, 0);
}

}  // namespace platform::qt
