/*
 * Turns characters and clicks handed in by the caller into Qt events sent straight to a widget of
 * the active modal box. Both entry points look the box up afresh and do nothing when there is
 * none, and neither picks a target outside it.
 */
#include "platform/qt/box_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform::qt {
namespace {

QWidget* BoxWithFocus() {
  QWidget* modal = QApplication::activeModalWidget();
  QWidget* focus = QApplication::focusWidget();
  // Focus outside the modal box is passed over, and the box itself gets the key.
  if (focus && modal && (focus == modal || modal->isAncestorOf(focus))) return focus;
  return modal;
}

}  // namespace

void TypeIntoBox(std::string_view cp932) {
  for (const char c : cp932) {
    int key = 0;
    switch (c) {
      case '\r': key = Qt::Key_Return; break;
      case '\x1b': key = Qt::Key_Escape; break;
      case '\t': key = Qt::Key_Tab; break;
      case ' ': key = Qt::Key_Space; break;
      default: continue;  // a box takes no text
    }
    // Looked up for each key, as the one before may have closed the box or moved the focus. The
    // pointer turns null if the press deletes its target, and the release is then skipped.
    QPointer<QWidget> target = BoxWithFocus();
    if (!target) return;
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    if (!target) continue;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
  }
}

void ClickBox(const QPoint& devicePoint, bool pressed) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->windowHandle()) return;
  // Device pixels become Qt's logical ones: at a ratio of 2, (300, 200) is (150, 100).
  const QPointF global = QPointF(devicePoint) / modal->windowHandle()->devicePixelRatio();
  QWidget* target = QApplication::widgetAt(global.toPoint());
  if (!target || (target != modal && !modal->isAncestorOf(target))) return;
  const QPointF local = target->mapFromGlobal(global);
  QMouseEvent event(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                    pressed ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace platform::qt
