// A dialog or box of the program closed with the keyboard focus gives it back to
// the program's window that had it when it opened (the icon's tile, the dialog
// under a box): a window manager would hand it to whatever it likes, and without
// one the X server gives it to the root.
#pragma once
#include <QPointer>
#include <QWindow>

namespace platform::qt {

class FocusReturn {
 public:
  // Notes the window of the program that has the X focus now, if one has. Qt's own
  // focus window is empty while a menu that just closed hands the focus back.
  void note();
  // Once the events queued now are handled, the noted window takes the focus
  // again if it is still shown (not the icon once the lock has come).
  void giveBack() const;

 private:
  QPointer<QWindow> before_;
};

}  // namespace platform::qt
