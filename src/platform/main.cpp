// The desktop start-up: the layer's own command-line words, a check that the X
// display opens, a Qt application on X11 with the Qt and SDL back ends installed,
// then the program's WinMain with the rest of the command line.
#include <QApplication>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "nkvl_version.h"
#include "platform/audio/sdl_sound.h"
#include "platform/core/backend.h"
#include "platform/core/lock/exit_after_unlock.h"
#include "platform/core/sound_backend.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/session.h"
#include "platform/user.h"

namespace {

constexpr char kUsage[] =
    "Usage: nkvl [-o] [-t] [--exit-after-unlock]\n"
    "       nkvl --help | --version\n"
    "A playful screen lock for X11. It sits as an icon; restored, it covers the\n"
    "screen until the password is typed followed by Return.\n"
    "\n"
    "  -o                   start locked\n"
    "  -t                   transparent covering window: the live desktop shows\n"
    "                       through while locked\n"
    "  --exit-after-unlock  end with exit code 0 once the screen is unlocked; for\n"
    "                       auto-lock tools: xss-lock -- nkvl -o --exit-after-unlock\n"
    "  --help               print this help and exit\n"
    "  --version            print the version and exit\n"
    "\n"
    "Settings: win.ini in the Windows directory: $NKVL_WINDIR, else\n"
    "$XDG_CONFIG_HOME/windows-korvel, else ~/.config/windows-korvel.\n"
    "Section [Windows-Korvel], key DefaultPassword: the password (empty: Return\n"
    "alone unlocks).\n"
    "Files kept there: win.ini (the settings), nkvlbmp.dat (the shock-wave frames,\n"
    "computed on the first start).\n";

constexpr std::string_view kExitAfterUnlock = "--exit-after-unlock";

// Qt warnings that report nothing wrong in this program's use, by category and the
// start of the text. Everything else still goes to Qt's own handler.
struct HarmlessMessage {
  const char* category;
  const char* start;
};
constexpr HarmlessMessage kHarmless[] = {
    // Qt looks for a sandbox marker in the runtime directory; a session without one
    // (a login over ssh, a display server for tests) is normal, and nothing of
    // this program is kept there.
    {"default", "QStandardPaths: XDG_RUNTIME_DIR not set"},
    // Window managers and tray hosts send client messages that Qt does not know;
    // none of them needs an answer from a lock.
    {"qt.qpa.xcb", "Unhandled client message"},
};

QtMessageHandler g_qtHandler = nullptr;

void FilterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && context.category) {
    const QByteArray text = message.toUtf8();
    for (const HarmlessMessage& h : kHarmless)
      if (std::strcmp(context.category, h.category) == 0 && text.startsWith(h.start)) return;
  }
  g_qtHandler(type, context, message);
}

// The display Qt is going to open and where its name comes from: Qt's -display
// option (also spelt --display), else $DISPLAY.
struct DisplayChoice {
  const char* name;
  const char* from;
};
DisplayChoice ChosenDisplay(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
      return {argv[i + 1], argv[i]};
  return {std::getenv("DISPLAY"), "DISPLAY"};
}

// Qt ends the process with an abort when its display does not open: ask first.
bool DisplayOpens(const char* name) {
  xcb_connection_t* connection = xcb_connect(name, nullptr);
  const bool ok = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The layer's own words; every other argument reaches the program's option scan
  // as it was given.
  bool exitAfterUnlock = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("Windows Korvel %s\n", NKVL_VERSION);
      return 0;
    }
    if (arg == kExitAfterUnlock) {
      exitAfterUnlock = true;
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;

  platform::qt::PrepareSession();  // X11 whatever QT_QPA_PLATFORM says; the signals

  const DisplayChoice display = ChosenDisplay(argc, argv);
  if (!display.name || !*display.name) {
    std::fputs("nkvl: no X display: DISPLAY is not set\n", stderr);
    return 1;
  }
  if (!DisplayOpens(display.name)) {
    std::fprintf(stderr, "nkvl: cannot open the X display \"%s\" named by %s\n", display.name, display.from);
    return 1;
  }

  g_qtHandler = qInstallMessageHandler(FilterQtMessage);
  QApplication app(argc, argv);  // takes its own options (-display, ...) out of argv

  platform::qt::QtBackend backend;
  platform::SetBackend(&backend);
  std::string cmdLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  platform::audio::SdlSoundBackend sound;
  platform::SetSoundBackend(&sound);
  platform::SetExitAfterUnlock(exitAfterUnlock);
  // Any handle but 0 and 1, which the program uses as markers.
  const auto instance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400));
  const int code = WinMain(instance, nullptr, cmdLine.data(), SW_SHOWNORMAL);

  platform::SetSoundBackend(nullptr);
  platform::SetBackend(nullptr);
  return code;
}
