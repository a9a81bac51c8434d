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
constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;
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
  // On the primary screen, where the user looks, in the lock window's coordinates;
  // a long text wraps at three quarters of its width.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : parent()->geometry();
  const QFontMetrics metrics(DialogView::Font());
  const QRect bounds(0, 0, area.width() * 3 / 4 - 2 * kPadding, area.height() / 2);
  const QSize textSize = metrics.boundingRect(bounds, kFlags, text_).size();
  QRect place(QPoint(0, 0), textSize + QSize(2 * kPadding, 2 * kPadding));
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
  painter.drawText(frame.adjusted(kPadding, kPadding, -kPadding, -kPadding), kFlags, text_);
}

}  // namespace platform::qt
