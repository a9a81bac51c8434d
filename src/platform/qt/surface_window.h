// A top-level window of the core shown on the desktop: it shows the surface the
// core handed down and reports mouse presses and typed keys. When the surface's
// memory is shared with the X server, pushes go from it straight to the window
// and this class answers the window's exposures itself. A black window (one with
// a background) has the server paint its black and gets only the boxes drawn on
// it, in plain requests: nothing of its size is held beside the surface, whose
// pages are taken only where drawn. Otherwise Qt's backing store draws it. Its place, its pixels and its presses are in device pixels, 1:1
// with the surface, whatever Qt's scale factor: the frames are pixel art.
#pragma once
#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>

#include "platform/core/backend.h"
#include "platform/qt/key_input.h"
#include "platform/qt/pixel_shape.h"

namespace platform::qt {

class LockMessage;
class ShmSurface;

class SurfaceWindow : public QWindow, public QAbstractNativeEventFilter {
 public:
  // A lock window bypasses the window manager and ignores every close request; any
  // other window reports a close request to the core.
  SurfaceWindow(HWND hWnd, const WindowTraits& traits);
  ~SurfaceWindow() override;

  HWND handle() const { return hWnd_; }

  void setSurface(const RECT& rect, const SurfaceView& surface);
  // Puts the X window exactly on its rectangle again (device pixels).
  void place();
  // Maps the window on top. With snapshot set, the desktop under it is first taken
  // into its surface: then the screen already shows the surface and nothing is
  // pushed (a transparent window shows none of it yet).
  void appear(bool snapshot);
  void disappear();
  // Pushes exactly this box of the surface (window coordinates) to the screen.
  void present(const QRect& box);
  void presentAll();
  // A message over the lock's pixels (lock_message.h); empty: none.
  void showMessage(const QString& text);

  // Exposures of a window whose surface is shared.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The X window, made when first needed and readied for pushes of our own.
  xcb_window_t nativeWindow();
  void snapshotThroughQt();
  void push(const QRect& box);

  HWND hWnd_;
  QRect rect_;  // device pixels: the surface's 1:1, whatever Qt's scale factor
  bool lock_;
  bool transparent_;
  bool black_;  // a window with a background: black until painted, never what lay under it
  SurfaceView surface_;
  ShmSurface* shared_ = nullptr;            // the surface's memory, when the server shares it
  bool direct_ = false;                     // a black window pushed with plain requests
  QRect drawn_;                             // what was pushed of it since it was shown
  std::unique_ptr<QBackingStore> store_;    // otherwise Qt draws it
  PixelShape shape_;                        // a transparent window's shown pixels
  xcb_window_t native_ = XCB_NONE;
  std::uint32_t eventMask_ = 0;             // what Qt selected on the X window
  bool mapShowsSurface_ = false;            // the exposure of the map needs no push
  QRect exposed_;
  KeyComposer composer_;
  std::unique_ptr<LockMessage> message_;  // made when first needed
};

}  // namespace platform::qt
