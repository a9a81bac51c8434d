// A minimised window on the desktop: a tray icon where a system tray exists,
// otherwise a small icon window at the bottom left of the screen, each with the
// program's icon and the window's title. A click opens the window's system menu, a
// double click restores the window.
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

 private:
  void pressed(const QPoint& globalPos);

  HWND hWnd_;
  QIcon icon_;
  QMenu menu_;
  QTimer clickTimer_;  // a press opens the menu only once no second press followed
  QPoint pressPos_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<DesktopIconWindow> desktop_;
};

}  // namespace platform::qt
