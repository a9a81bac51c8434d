#include "platform/qt/surface_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>

#include <cstdlib>

#include "platform/core/events.h"
#include "platform/lock/server_grab.h"
#include "platform/lock/snapshot.h"
#include "platform/qt/key_input.h"
#include "platform/qt/lock_message.h"
#include "platform/qt/shm_surface.h"
#include "platform/qt/x11.h"

namespace platform::qt {
namespace {

// A box of device pixels in the window's scaled units, covering all of it.
QRect Logical(const QRect& device, qreal ratio) {
  return QRectF(device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio)
      .toAlignedRect();
}

void SelectEvents(xcb_window_t window, std::uint32_t mask) {
  if (xcb_connection_t* c = x11::Connection()) xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

SurfaceWindow::SurfaceWindow(HWND hWnd, const WindowTraits& traits)
    : hWnd_(hWnd),
      lock_(traits.lock),
      transparent_(traits.transparent),
      black_(traits.hasBackground && !traits.transparent) {
  setSurfaceType(QSurface::RasterSurface);
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (lock_) flags |= Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
  setFlags(flags);
  setTitle(QString::fromStdString(traits.title));
  QCoreApplication::instance()->installNativeEventFilter(this);
}

SurfaceWindow::~SurfaceWindow() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void SurfaceWindow::setSurface(const RECT& rect, const SurfaceView& surface) {
  surface_ = surface;
  shared_ = ShmSurface::Find(surface.pixels);
  direct_ = !shared_ && surface.pixels && black_ && !transparent_ && lock::ScreenTakesWords(x11::Connection());
  drawn_ = QRect();
  // Qt's backing store would be a second copy of the surface: only without sharing.
  if (shared_ || direct_ || !surface.pixels) {
    store_.reset();
  } else if (!store_) {
    store_ = std::make_unique<QBackingStore>(this);
  }
  if (transparent_) shape_.resize(surface);
  rect_ = QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  place();
}

void SurfaceWindow::place() {
  // Qt places the window at its nearest guess in its own units; the X window then
  // goes exactly where the core has it.
  setGeometry(Logical(rect_, devicePixelRatio()));
  if (native_ != XCB_NONE) x11::Place(native_, rect_);
}

xcb_window_t SurfaceWindow::nativeWindow() {
  const auto id = static_cast<xcb_window_t>(winId());  // makes it when needed
  xcb_connection_t* c = x11::Connection();
  if (id == native_ || !c) return id;
  native_ = id;
  x11::Place(native_, rect_);
  // Without a background the server paints nothing where the window appears: the
  // screen keeps what it showed, which is what the snapshot holds.
  x11::SetBlackBackground(native_, black_);
  xcb_generic_error_t* error = nullptr;
  if (xcb_get_window_attributes_reply_t* attrs =
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, native_), &error)) {
    eventMask_ = attrs->your_event_mask;
    std::free(attrs);
  }
  std::free(error);
  return native_;
}

void SurfaceWindow::snapshotThroughQt() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = Logical(rect_, screen->devicePixelRatio());
  const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  events::DesktopSnapshot(hWnd_, reinterpret_cast<const std::uint32_t*>(shot.constBits()), shot.width(),
                          shot.height(), static_cast<int>(shot.bytesPerLine() / 4));
}

void SurfaceWindow::appear(bool snapshot) {
  const xcb_window_t window = nativeWindow();
  // The end of an earlier lock leaves no background, for a snapshot's sake.
  if (black_) x11::SetBlackBackground(window, true);
  const QRect& area = rect_;
  const QRect screen = x11::RootRect(x11::Root());
  const bool onScreen = screen.contains(area);
  const bool direct = shared_ && snapshot && onScreen;
  mapShowsSurface_ = false;
  exposed_ = QRect();
  if (direct) shared_->prepare();
  if (direct && !transparent_) {
    // Taken and mapped while no other client can change the screen: what the
    // window shows at its map is exactly its surface. Every other client waits
    // meanwhile, so the grab holds the copy and the two requests around it, sent
    // at once, and no round trip; Qt's own set-up of the window (its properties,
    // and a round trip or two) follows the map.
    xcb_shm_get_image_cookie_t shot{};
    if (xcb_connection_t* c = x11::Connection()) {
      lock::ServerGrab hold(c);
      const std::uint32_t above = XCB_STACK_MODE_ABOVE;
      xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      shot = shared_->requestSnapshot(area.x(), area.y());
      xcb_map_window(c, window);
    }
    show();
    mapShowsSurface_ = shared_->snapshotTaken(shot);
    return;
  }
  if (direct) {
    shared_->snapshotTaken(shared_->requestSnapshot(area.x(), area.y()));
  } else if (snapshot) {
    const std::vector<std::uint32_t> shot = onScreen
                                                ? lock::ReadScreenWords(x11::Connection(), x11::Root(), x11::ToRect(area))
                                                : std::vector<std::uint32_t>();
    if (shot.empty()) {
      snapshotThroughQt();  // a screen of other pixels: Qt converts them
    } else {
      events::DesktopSnapshot(hWnd_, shot.data(), area.width(), area.height(), area.width());
    }
  }
  if (transparent_) shape_.start(window, surface_);  // nothing of it shows yet
  x11::Raise(window);
  show();
  if (store_ && !transparent_) presentAll();
}

void SurfaceWindow::disappear() {
  hide();
  shape_.stop();
  mapShowsSurface_ = false;
  exposed_ = QRect();
  drawn_ = QRect();
}

void SurfaceWindow::present(const QRect& box) {
  if (!isVisible() || !surface_.pixels) return;
  if (!transparent_) {
    push(box);
    return;
  }
  // The new shape and the pixels inside it reach the screen together. The shape's
  // growth would expose the window where the push paints anyway: not asked for
  // (Qt's backing store, though, draws only once it has been exposed).
  lock::ServerGrab hold(x11::Connection());
  if (shared_) SelectEvents(native_, eventMask_ & ~XCB_EVENT_MASK_EXPOSURE);
  shape_.update(surface_, box);
  push(box);
  if (shared_) SelectEvents(native_, eventMask_);
}

void SurfaceWindow::presentAll() { present(QRect(QPoint(0, 0), rect_.size())); }

void SurfaceWindow::showMessage(const QString& text) {
  if (!message_ && text.isEmpty()) return;
  if (!message_) {
    nativeWindow();  // the child needs its parent's X window
    message_ = std::make_unique<LockMessage>(this);
  }
  message_->setText(text);
  // A transparent lock shows only its shape, which would clip the message away.
  if (transparent_) {
    const qreal ratio = devicePixelRatio();
    const QRect box = message_->isVisible() ? message_->geometry() : QRect();
    shape_.keep(QRect((box.topLeft().toPointF() * ratio).toPoint(), (QSizeF(box.size()) * ratio).toSize()));
  }
}

void SurfaceWindow::push(const QRect& box) {
  if (shared_) {
    shared_->put(native_, box);
    return;
  }
  if (direct_) {
    // What was never pushed is the black the server paints at an exposure.
    drawn_ |= box & QRect(0, 0, surface_.width, surface_.height);
    PutWords(native_, surface_, box);
    return;
  }
  if (!store_ || !isExposed()) return;
  if (store_->size() != size()) store_->resize(size());
  const QRect area = box & QRect(0, 0, surface_.width, surface_.height) & QRect(QPoint(0, 0), rect_.size());
  if (area.isEmpty()) return;
  // The surface's 0x00RRGGBB words are RGB32 pixels whose unused byte is zero.
  const QImage image(reinterpret_cast<const uchar*>(surface_.pixels), surface_.width, surface_.height,
                     static_cast<qsizetype>(surface_.stride) * 4, QImage::Format_RGB32);
  const qreal ratio = devicePixelRatio();
  const QRegion region(Logical(area, ratio));
  store_->beginPaint(region);
  {
    QPainter painter(store_->paintDevice());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.scale(1 / ratio, 1 / ratio);  // the store's pixels are device pixels: 1:1
    painter.drawImage(area.topLeft(), image, area);
  }
  store_->endPaint();
  store_->flush(region);
}

bool SurfaceWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const int type = event->response_type & 0x7F;
  if (type == XCB_EXPOSE) {
    const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
    if ((!shared_ && !direct_) || native_ == XCB_NONE || e->window != native_) return false;
    if (!mapShowsSurface_) exposed_ |= QRect(e->x, e->y, e->width, e->height);
    if (e->count == 0) {
      mapShowsSurface_ = false;
      if (direct_ && isVisible()) {
        push(exposed_ & drawn_);
      } else if (!exposed_.isEmpty() && isVisible()) {
        shared_->put(native_, exposed_);
        x11::RoundTrip();  // read before the core draws on
      }
      exposed_ = QRect();
    }
    return true;
  }
  return false;
}

void SurfaceWindow::exposeEvent(QExposeEvent*) {
  if (store_ && isExposed()) presentAll();
}

void SurfaceWindow::resizeEvent(QResizeEvent* event) {
  if (store_) store_->resize(event->size());
}

void SurfaceWindow::mousePressEvent(QMouseEvent* event) {
  events::Button button;
  switch (event->button()) {
    case Qt::LeftButton: button = events::Button::Left; break;
    case Qt::RightButton: button = events::Button::Right; break;
    case Qt::MiddleButton: button = events::Button::Middle; break;
    default: return;
  }
  const QPoint at = (event->position() * devicePixelRatio()).toPoint();
  events::MousePressed(hWnd_, button, at.x(), at.y());
}

void SurfaceWindow::keyPressEvent(QKeyEvent* event) {
  // No input method here (a plain window accepts none of its queries): the keys
  // are composed as the dialogs' keys-only edits compose them.
  if (const std::optional<QString> composed = composer_.compose(event->nativeVirtualKey())) {
    if (!composed->isEmpty()) events::Typed(hWnd_, TypedBytes(0, Qt::NoModifier, *composed));
    return;
  }
  events::Typed(hWnd_, TypedBytes(event->key(), event->modifiers(), event->text()));
}

void SurfaceWindow::closeEvent(QCloseEvent* event) {
  // Qt never closes our windows itself: the program decides (and ignores a close
  // of the lock from outside altogether).
  event->ignore();
  if (!lock_) events::CloseRequested(hWnd_);
}

}  // namespace platform::qt
