#include "platform/qt/lock_message.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/qt/dialog_view.h"

namespace platform::qt {
namespace {
constexpr int kPadding = 12;  // between the frame and the text
constexpr QRgb kFace = 0xC0C0C0;
constexpr QRgb kText = 0x000000;
}  // namespace

LockMessage::LockMessage(QWindow* lock) : QRasterWindow(lock) {
  setFlags(Qt::Widget | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

void LockMessage::setText(const QString& text) {
  text_ = text;
  if (text_.isEmpty()) {
    hide();
    return;
  }
  const QFontMetrics metrics(DialogView::Font());
  const QSize textSize = metrics.size(0, text_);
  const QSize size = textSize + QSize(2 * kPadding, 2 * kPadding);
  // On the primary screen, where the user looks, in the lock window's coordinates.
  const QScreen* screen = QGuiApplication::primaryScreen();
  QRect place(QPoint(0, 0), size);
  const QRect area = screen ? screen->geometry() : parent()->geometry();
  place.moveCenter(area.center() - parent()->geometry().topLeft());
  setGeometry(place);
  show();
  raise();
  update();
}

void LockMessage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame(QPoint(0, 0), size());
  painter.fillRect(frame, QColor(kFace));
  painter.setPen(QColor(kText));
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
  painter.setFont(DialogView::Font());
  painter.drawText(frame.adjusted(kPadding, kPadding, -kPadding, -kPadding), Qt::AlignCenter, text_);
}

}  // namespace platform::qt
