// What PAM says at the lock (an account locked, an expired password): a child
// window of the lock window, so that it lives wherever the lock lives (the
// Composite overlay, the lock's own frame) and the waves, clipped by it, go on
// around it. It takes no input: presses on it reach the lock.
#pragma once
#include <QRasterWindow>
#include <QString>

namespace platform::qt {

class LockMessage : public QRasterWindow {
 public:
  explicit LockMessage(QWindow* lock);
  // Shows the text (lines split at '\n') centred on the primary screen, or takes
  // the window away for an empty text.
  void setText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace platform::qt
