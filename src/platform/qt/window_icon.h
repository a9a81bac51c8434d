// A minimised window on the desktop: a tray icon where a system tray exists,
// otherwise a small icon window at the bottom left of the screen, each with the
// program's icon and the window's title. A click opens the window's system menu, a
// double click restores the window (the menu waits for the double-click interval,
// so that a double click does not also open it).
#pragma once
#include <QIcon>
#include <QMenu>
#include <QPoint>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"

class QSystemTrayIcon;
class QWindow;

namespace platform::qt {

class DesktopIconWindow;

// Every picture of the icon, each used at the size it was drawn for; empty for none.
QIcon ToQIcon(const std::shared_ptr<const IconImage>& icon);

class WindowIcon {
 public:
  WindowIcon(HWND hWnd, const std::string& title, const std::shared_ptr<const IconImage>& icon,
             const std::vector<MenuEntry>& menu);
  ~WindowIcon();
  WindowIcon(const WindowIcon&) = delete;
  WindowIcon& operator=(const WindowIcon&) = delete;

  void show();
  void hide();
  void setTitle(const std::string& title);
  void setMenu(const std::vector<MenuEntry>& items);
  // The desktop icon follows the pointer until a click puts it down (Escape takes
  // it back); a tray icon has no place of its own to move.
  void beginMove();
  // While a box or dialog of the program is open the icon does nothing: no menu,
  // no restore.
  void setInert(bool inert);
  // The icon's own window on the screen (the tile, or the icon in the tray), for
  // dialogs to be transient for; null while there is none.
  QWindow* window() const;

 private:
  void pressed(const QPoint& globalPos);
  void doubleClicked();

  HWND hWnd_;
  QIcon icon_;
  QMenu menu_;
  QTimer clickTimer_;  // a press opens the menu only once no second press followed
  QPoint pressPos_;
  bool inert_ = false;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<DesktopIconWindow> desktop_;
};

}  // namespace platform::qt
