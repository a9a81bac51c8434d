// An owner-drawn button of a dialog: shows the surface the core draws on, reports
// presses.
#pragma once
#include <QWidget>

#include "platform/core/backend.h"

namespace platform::qt {

class OwnerDrawnView : public QWidget {
 public:
  OwnerDrawnView(HWND hCtl, QWidget* parent);
  void setSurface(const SurfaceView& surface);
  void present(const QRect& box) { repaint(box); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  HWND hCtl_;
  SurfaceView surface_;
  bool pressed_ = false;
};

}  // namespace platform::qt
