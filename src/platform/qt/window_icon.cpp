#include "platform/qt/window_icon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>

#include "platform/core/events.h"
#include "platform/qt/icon_tiles.h"
#include "platform/qt/lost_window.h"
#include "platform/qt/x11.h"
#include "platform/user.h"

namespace platform::qt {
namespace {

constexpr int kIconWidth = 96;
constexpr int kIconHeight = 80;

// The picture on the desktop icon window: the size the program's icon was drawn for.
constexpr int kPictureSize = 32;

}  // namespace

QIcon ToQIcon(const std::shared_ptr<const IconImage>& icon) {
  QIcon out;
  if (!icon) return out;
  for (const IconPicture& picture : icon->pictures) {
    // The core's pictures are 0xAARRGGBB words, as QImage::Format_ARGB32 holds them.
    const QImage image(reinterpret_cast<const uchar*>(picture.argb.data()), picture.width, picture.height,
                       picture.width * 4, QImage::Format_ARGB32);
    out.addPixmap(QPixmap::fromImage(image.copy()));
  }
  return out;
}

// The icon window used where no system tray exists. A widget, not a bare window:
// keys that reach it while its menu is open (before the menu's own grab is taken)
// are passed on to the menu.
class DesktopIconWindow : public QWidget {
 public:
  // takesKeys: no dialog or box of the program is open (the icon is not inert).
  DesktopIconWindow(std::function<void(const QPoint&)> onPress, std::function<void()> onClose,
                    std::function<bool()> takesKeys)
      : onPress_(std::move(onPress)), onClose_(std::move(onClose)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    KeepRestored(*this, std::move(takesKeys));  // it stands for a minimised window: never minimised itself
  }

  // It stands for a minimised window: no entry of its own in task bars and pagers.
  void showOutsideTaskbars() {
    x11::SkipTaskbarAndPager(static_cast<xcb_window_t>(winId()));
    MarkAsTile(static_cast<xcb_window_t>(winId()));
    setTakesFocus(takesFocus_);
    show();
  }

  // While a dialog or box of the program is open a click on the tile leaves the
  // keyboard with it: the tile asks for no focus on a press, and tells a window
  // manager that it takes none.
  void setTakesFocus(bool takes) {
    takesFocus_ = takes;
    if (QWindow* w = windowHandle()) w->setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
  }

  // At the bottom left of the screen as it is now, beside the tiles of other
  // instances (a row along the bottom, then the row above, as minimised windows
  // line up), or where the user put it (kept on the screen).
  void place() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect screen = primary->availableGeometry();
    QRect at(screen.left(), screen.bottom() + 1 - kIconHeight, kIconWidth, kIconHeight);
    if (placed_) {
      at.moveTo(std::clamp(placedAt_.x(), screen.left(), screen.right() + 1 - kIconWidth),
                std::clamp(placedAt_.y(), screen.top(), screen.bottom() + 1 - kIconHeight));
    } else {
      // The X server's pixels are the toolkit's times its scale.
      const qreal scale = primary->devicePixelRatio();
      std::vector<QRect> others;
      for (const QRect& r : OtherTiles(static_cast<xcb_window_t>(winId())))
        others.push_back(QRectF(QPointF(r.topLeft()) / scale, QSizeF(r.size()) / scale).toAlignedRect());
      const auto covers = [&](const QRect& spot) {
        return std::any_of(others.begin(), others.end(), [&](const QRect& r) { return r.intersects(spot); });
      };
      QRect spot = at;
      while (covers(spot)) {
        spot.translate(kIconWidth, 0);
        if (spot.right() > screen.right()) spot.moveTo(screen.left(), spot.top() - kIconHeight);
        if (spot.top() < screen.top()) break;  // the screen is full of tiles: the corner again
      }
      if (!covers(spot)) at = spot;
    }
    setGeometry(at);
  }

  // Follows the pointer, its centre under it, until a click.
  void beginMove() {
    if (moving_ || !isVisible()) return;
    moving_ = true;
    before_ = pos();
    setMouseTracking(true);
    grabMouse(Qt::SizeAllCursor);
    grabKeyboard();
    follow(QCursor::pos());
  }

  void setContent(const QString& title, const QIcon& icon) {
    setWindowTitle(title);
    icon_ = icon;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 128, 128));
    icon_.paint(&p, QRect((width() - kPictureSize) / 2, 6, kPictureSize, kPictureSize));
    p.setPen(Qt::white);
    p.drawText(QRect(2, 42, width() - 4, height() - 44), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               windowTitle());
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (moving_) {
      endMove(pos());
      return;
    }
    if (event->button() == Qt::LeftButton) onPress_(event->globalPosition().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (moving_) follow(event->globalPosition().toPoint());
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (!moving_) return QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) endMove(before_);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) endMove(pos());
  }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    onClose_();
  }

 private:
  void follow(const QPoint& pointer) { move(pointer - QPoint(kIconWidth / 2, kIconHeight / 2)); }
  void endMove(const QPoint& at) {
    moving_ = false;
    setMouseTracking(false);
    releaseMouse();
    releaseKeyboard();
    placed_ = true;
    placedAt_ = at;
    place();
  }

  std::function<void(const QPoint&)> onPress_;
  std::function<void()> onClose_;
  QIcon icon_;
  bool moving_ = false;
  QPoint before_;
  bool takesFocus_ = true;
  bool placed_ = false;  // the user put it somewhere
  QPoint placedAt_;
};

WindowIcon::WindowIcon(HWND hWnd, const std::string& title, const std::shared_ptr<const IconImage>& icon,
                       const std::vector<MenuEntry>& menu)
    : hWnd_(hWnd), icon_(ToQIcon(icon)) {
  clickTimer_.setSingleShot(true);
  QObject::connect(&clickTimer_, &QTimer::timeout, &menu_, [this] { menu_.popup(pressPos_); });
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setContextMenu(&menu_);
    // A tray reports a double click's second press as the double click alone; its
    // context-menu click opens the menu at once.
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, &menu_, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::Trigger) pressed(QCursor::pos());
      if (r == QSystemTrayIcon::DoubleClick) doubleClicked();
    });
  } else {
    desktop_ = std::make_unique<DesktopIconWindow>([this](const QPoint& at) { pressed(at); },
                                                   [this] { events::CloseRequested(hWnd_); },
                                                   [this] { return !inert_; });
  }
  if (tray_) tray_->setIcon(icon_);
  setTitle(title);
  setMenu(menu);
}

WindowIcon::~WindowIcon() = default;

void WindowIcon::show() {
  if (tray_) tray_->show();
  if (desktop_) {
    desktop_->place();
    desktop_->showOutsideTaskbars();
  }
}

void WindowIcon::hide() {
  clickTimer_.stop();
  menu_.hide();
  if (tray_) tray_->hide();
  if (desktop_) desktop_->hide();
}

void WindowIcon::beginMove() {
  if (desktop_) desktop_->beginMove();
}

void WindowIcon::setTitle(const std::string& title) {
  const QString text = QString::fromStdString(title);
  if (tray_) tray_->setToolTip(text);
  if (desktop_) desktop_->setContent(text, icon_);
}

void WindowIcon::pressed(const QPoint& globalPos) {
  if (inert_) return;
  if (clickTimer_.isActive()) return doubleClicked();
  pressPos_ = globalPos;
  clickTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void WindowIcon::doubleClicked() {
  clickTimer_.stop();
  if (!inert_) events::SystemCommand(hWnd_, SC_RESTORE);
}

void WindowIcon::setInert(bool inert) {
  inert_ = inert;
  if (inert) {
    clickTimer_.stop();
    menu_.hide();
  }
  if (tray_) tray_->setContextMenu(inert ? nullptr : &menu_);
  if (desktop_) desktop_->setTakesFocus(!inert);
}

QWindow* WindowIcon::window() const {
  if (desktop_) return desktop_->isVisible() ? desktop_->windowHandle() : nullptr;
  if (!tray_ || !tray_->isVisible()) return nullptr;
  // The tray icon's window is Qt's own, a top-level widget of the application.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QSystemTrayIconSys") && w->isVisible()) return w->windowHandle();
  return nullptr;
}

void WindowIcon::setMenu(const std::vector<MenuEntry>& items) {
  menu_.clear();
  for (const MenuEntry& item : items) {
    if (item.separator) {
      menu_.addSeparator();
      continue;
    }
    const UINT id = item.id;
    QAction* action = menu_.addAction(QString::fromStdString(item.text));
    // A tray icon sits where the tray puts it: there is nothing to move.
    if (id == SC_MOVE && tray_) action->setEnabled(false);
    QObject::connect(action, &QAction::triggered, &menu_, [this, id] { events::SystemCommand(hWnd_, id); });
  }
}

}  // namespace platform::qt
