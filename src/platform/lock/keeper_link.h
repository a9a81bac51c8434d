// The program's end of the keeper's channel (keeper/protocol.h). The
// keeper started the program and holds the lock for it: the grabs and a cover on
// every screen. The program asks it to lock and unlock, hands it the password the
// lock takes (should the program stop while locked, the keeper unlocks on it), puts
// its lock window and boxes into the keeper's cover, and gets the keys and buttons
// of the lock from it, never from the X server: another client can send X events
// to our windows, nobody else writes on this channel.
#pragma once
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::lock {

class KeeperLink {
 public:
  struct Hooks {
    std::function<void(std::string_view cp932)> typed;           // one key press at the lock
    std::function<void(int x, int y, int button, bool pressed)> button;  // root coordinates
    std::function<void(xcb_window_t cover)> coverChanged;       // another client destroyed the last
    std::function<void()> lost;                                  // the keeper is gone
  };

  // The keeper's channel, when the program was started by one (the descriptor in
  // the environment is taken and the variable removed); null otherwise.
  static std::unique_ptr<KeeperLink> FromEnvironment();
  // A new keeper for a program whose keeper died, started beside the program (the
  // keeper's binary next to it, or where the package puts it); null when none starts.
  static std::unique_ptr<KeeperLink> Spawn();
  ~KeeperLink();
  KeeperLink(const KeeperLink&) = delete;
  KeeperLink& operator=(const KeeperLink&) = delete;

  // Events come once the hooks are set, as pump() reads them.
  void setHooks(Hooks hooks);

  enum class Outcome { Locked, KeyboardBusy, PointerBusy, Refused };
  // Locks (answered at once when held already, or refused at once the first time
  // when the keeper's own grab at the start found the keyboard or the pointer
  // held); the cover the program's windows go into comes with Locked.
  Outcome lock(bool hideDesktop, bool seeThrough, xcb_window_t* cover);
  void unlock();
  void setPassword(std::string_view cp932);
  void adopt(xcb_window_t window);
  bool locked() const { return locked_; }
  // The channel is open: the keeper lives.
  bool present() const { return fd_ >= 0; }
  // The channel's descriptor, which the back end's loop watches: pump() when it
  // is readable. -1 once the keeper is gone (before the lost hook is called).
  int descriptor() const { return fd_; }

  // Reads what has come: answers the keeper's pings, hands input to the hooks.
  void pump();

 private:
  // locked: the keeper locked the screen before the program started; refused: why
  // its grab then could not be had.
  KeeperLink(int fd, bool locked, std::optional<Outcome> refused = std::nullopt);
  void send(char type, std::string_view payload);
  // One message (false: none now, or the keeper is gone).
  bool receive(std::string& message, int timeoutMs);
  // Handles one message that answers nothing asked; gives its type.
  char dispatch(const std::string& message);
  // Waits for one of the answers, handling the rest meanwhile.
  std::string await(std::string_view types);
  void gone();

  int fd_;
  bool locked_;
  std::optional<Outcome> startRefusal_;
  Hooks hooks_;
};

}  // namespace platform::lock
