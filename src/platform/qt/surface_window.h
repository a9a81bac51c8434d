// A top-level window of the core shown on the desktop: it shows the surface the
// core handed down and reports mouse presses and typed keys.
#pragma once
#include <QBackingStore>
#include <QWindow>

#include "platform/core/backend.h"

namespace platform::qt {

class SurfaceWindow : public QWindow {
 public:
  // A lock window bypasses the window manager and ignores every close request; any
  // other window reports a close request to the core.
  SurfaceWindow(HWND hWnd, const WindowTraits& traits);

  HWND handle() const { return hWnd_; }
  bool isLock() const { return lock_; }

  void setSurface(const RECT& rect, const SurfaceView& surface);
  // Paints exactly this box of the surface (window coordinates) and flushes it.
  void present(const QRect& box);
  void presentAll();

 protected:
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  HWND hWnd_;
  bool lock_;
  SurfaceView surface_;
  QBackingStore store_;
};

}  // namespace platform::qt
