// A top-level window of the core shown on the desktop: it shows the record's
// surface and turns mouse presses and typed keys into posted messages.
#pragma once
#include <QBackingStore>
#include <QWindow>

#include "platform/types.h"

namespace platform::qt {

class SurfaceWindow : public QWindow {
 public:
  // A lock window bypasses the window manager and ignores every close request; any
  // other window turns a close request into WM_CLOSE.
  SurfaceWindow(HWND hWnd, bool lock);

  HWND handle() const { return hWnd_; }
  bool isLock() const { return lock_; }

  // Paints exactly this box of the surface (window coordinates) and flushes it.
  void present(const QRect& box);
  void presentAll();
  void refreshTitle();

 protected:
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  HWND hWnd_;
  bool lock_;
  QBackingStore store_;
};

}  // namespace platform::qt
