#include "platform/qt/window_icon.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QWidget>

#include <functional>

#include "platform/core/events.h"
#include "platform/user.h"

namespace platform::qt {
namespace {

constexpr int kIconWidth = 96;
constexpr int kIconHeight = 80;

QImage ToImage(const std::shared_ptr<const IconImage>& icon) {
  if (!icon || icon->width <= 0 || icon->height <= 0) return {};
  QImage image(icon->width, icon->height, QImage::Format_ARGB32);
  for (int y = 0; y < icon->height; ++y)
    for (int x = 0; x < icon->width; ++x)
      image.setPixel(x, y, icon->argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(icon->width) +
                                      static_cast<std::size_t>(x)]);
  return image;
}

}  // namespace

// The icon window used where no system tray exists. A widget, not a bare window:
// keys that reach it while its menu is open (before the menu's own grab is taken)
// are passed on to the menu.
class DesktopIconWindow : public QWidget {
 public:
  DesktopIconWindow(std::function<void(const QPoint&)> onPress, std::function<void()> onClose)
      : onPress_(std::move(onPress)), onClose_(std::move(onClose)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  }

  // At the bottom left of the screen as it is now.
  void place() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    setGeometry(screen.left(), screen.bottom() + 1 - kIconHeight, kIconWidth, kIconHeight);
  }

  void setContent(const QString& title, const QImage& icon) {
    setWindowTitle(title);
    icon_ = icon;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 128, 128));
    const QRect iconBox((width() - 32) / 2, 6, 32, 32);
    if (!icon_.isNull()) p.drawImage(iconBox, icon_);
    p.setPen(Qt::white);
    p.drawText(QRect(2, 42, width() - 4, height() - 44), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               windowTitle());
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) onPress_(event->globalPosition().toPoint());
  }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    onClose_();
  }

 private:
  std::function<void(const QPoint&)> onPress_;
  std::function<void()> onClose_;
  QImage icon_;
};

WindowIcon::WindowIcon(HWND hWnd, const std::string& title, const std::shared_ptr<const IconImage>& icon,
                       const std::vector<MenuEntry>& menu)
    : hWnd_(hWnd), image_(ToImage(icon)) {
  clickTimer_.setSingleShot(true);
  QObject::connect(&clickTimer_, &QTimer::timeout, &menu_, [this] { menu_.popup(pressPos_); });
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = std::make_unique<QSystemTrayIcon>();
    tray_->setContextMenu(&menu_);
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, &menu_, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::Trigger) pressed(QCursor::pos());
    });
  } else {
    desktop_ = std::make_unique<DesktopIconWindow>([this](const QPoint& at) { pressed(at); },
                                                   [this] { events::CloseRequested(hWnd_); });
  }
  if (tray_) tray_->setIcon(QIcon(QPixmap::fromImage(image_)));
  setTitle(title);
  setMenu(menu);
}

WindowIcon::~WindowIcon() = default;

void WindowIcon::show() {
  if (tray_) tray_->show();
  if (desktop_) {
    desktop_->place();
    desktop_->show();
  }
}

void WindowIcon::hide() {
  clickTimer_.stop();
  menu_.hide();
  if (tray_) tray_->hide();
  if (desktop_) desktop_->hide();
}

void WindowIcon::setTitle(const std::string& title) {
  const QString text = QString::fromStdString(title);
  if (tray_) tray_->setToolTip(text);
  if (desktop_) desktop_->setContent(text, image_);
}

void WindowIcon::pressed(const QPoint& globalPos) {
  if (clickTimer_.isActive()) {
    clickTimer_.stop();
    events::SystemCommand(hWnd_, SC_RESTORE);
    return;
  }
  pressPos_ = globalPos;
  clickTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void WindowIcon::setMenu(const std::vector<MenuEntry>& items) {
  menu_.clear();
  for (const MenuEntry& item : items) {
    if (item.separator) {
      menu_.addSeparator();
      continue;
    }
    const UINT id = item.id;
    QObject::connect(menu_.addAction(QString::fromStdString(item.text)), &QAction::triggered, &menu_,
                     [this, id] { events::SystemCommand(hWnd_, id); });
  }
}

}  // namespace platform::qt
