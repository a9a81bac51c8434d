// The desktop start-up: the layer's own command-line words, a check that the X
// display opens, the Qt and SDL back ends installed, then the program's WinMain
// with the rest of the command line. Qt starts when the program first needs the
// desktop: a start locked holds the input before that (on the connection of the
// display's check).
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "nkvl_version.h"
#include "platform/audio/sdl_sound.h"
#include "platform/core/backend.h"
#include "platform/core/kernel/terminal.h"
#include "platform/core/lock/exit_after_unlock.h"
#include "platform/core/lock/cover.h"
#include "platform/core/lock/login_password.h"
#include "platform/core/lock/sleep_lock.h"
#include "platform/core/sound_backend.h"
#include "platform/start/start_words.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/session.h"
#include "platform/user.h"

namespace {

constexpr int kUsageExitCode = 2;

// What the start-up prints, in the terminal's language (platform/core/kernel/terminal.h).
struct StartTexts {
  const char* help;
  const char* usage;          // after a usage error: the synopsis and where help is
  const char* unknownOption;  // %s: the word as given
  const char* transparentHidden;
  const char* noDisplay;
  const char* displayFails;   // %s: the name, %s: where it came from
};

constexpr StartTexts kEnglish = {
    "Usage: nkvl [-o] [-t | --hide-desktop] [--exit-after-unlock] [--login-password]\n"
    "       nkvl -h | --help | --version\n"
    "A playful screen lock for X11. It sits as an icon; restored, it covers the\n"
    "screen until the password is typed followed by Return.\n"
    "\n"
    "  -o                   start locked\n"
    "  -t                   transparent lock: the live desktop shows through it,\n"
    "                       windows keep changing under it while locked\n"
    "  --hide-desktop       cover every screen in black: nothing of the desktop is\n"
    "                       read or shown while locked (not with -t)\n"
    "  --exit-after-unlock  end with exit code 0 once the screen is unlocked\n"
    "  --login-password     the account's login password unlocks too (checked\n"
    "                       through PAM, service windows-korvel); an empty program\n"
    "                       password then means none: Return alone does not unlock\n"
    "  -h, -?, --help       print this help and exit\n"
    "  --version            print the version and exit\n"
    "\n"
    "Without -t or --hide-desktop the lock shows the desktop as it was when it\n"
    "locked: what was on the screen stays readable while locked.\n"
    "Auto-lock (--login-password: the lock opens with the login password even\n"
    "before a program password is set; --hide-desktop where others may see the\n"
    "screen):\n"
    "  xss-lock --transfer-sleep-lock -- nkvl -o --exit-after-unlock --login-password\n"
    "\n"
    "Settings: win.ini in the Windows directory: $NKVL_WINDIR, else\n"
    "$XDG_CONFIG_HOME/windows-korvel, else ~/.config/windows-korvel.\n"
    "Section [Windows-Korvel], key DefaultPassword: the password (empty: Return\n"
    "alone unlocks, or with --login-password there is none).\n"
    "Files kept there: win.ini (the settings), win.ini.lock (held while win.ini\n"
    "changes), nkvlbmp.dat (the shock-wave frames, computed on the first start).\n"
    "To end it: 閉じる (Close) in the icon's menu, or kill -TERM; Ctrl+C is ignored.\n"
    "Exit codes: 0 a normal end (also after SIGTERM), 1 no X display or a lock\n"
    "refused with -o (also when --login-password cannot be checked, or the limits\n"
    "of the process are too small), 2 a usage error, 3 the program stopped while\n"
    "locked and the password then unlocked, 255 the pattern file cannot be created.\n",
    "Usage: nkvl [-o] [-t | --hide-desktop] [--exit-after-unlock] [--login-password]\n"
    "       nkvl -h | --help | --version\n"
    "Try 'nkvl --help' for more.\n",
    "nkvl: unknown option '%s'\n",
    "nkvl: -t and --hide-desktop exclude each other: a transparent lock shows the desktop\n",
    "nkvl: no X display: DISPLAY is not set\n",
    "nkvl: cannot open the X display \"%s\" named by %s\n",
};

constexpr StartTexts kJapanese = {
    "使い方: nkvl [-o] [-t | --hide-desktop] [--exit-after-unlock] [--login-password]\n"
    "        nkvl -h | --help | --version\n"
    "X11 の遊び心のあるスクリーンロックです。アイコンとして待機し、元のサイズに戻すと\n"
    "パスワードを入力して Return を押すまで画面を覆います。\n"
    "\n"
    "  -o                   ロックした状態で起動する\n"
    "  -t                   透明なロック: ロック中もデスクトップがそのまま透けて見え、\n"
    "                       下のウィンドウは変化し続ける\n"
    "  --hide-desktop       すべての画面を黒で覆う: ロック中はデスクトップの内容を\n"
    "                       読み取らず表示もしない (-t とは併用できない)\n"
    "  --exit-after-unlock  ロックが解除されたら終了コード 0 で終了する\n"
    "  --login-password     アカウントのログインパスワードでも解除できる (PAM の\n"
    "                       サービス windows-korvel で確かめる)。このときプログラムの\n"
    "                       パスワードが空ならパスワードなし: Return だけでは解除しない\n"
    "  -h, -?, --help       このヘルプを表示して終了する\n"
    "  --version            バージョンを表示して終了する\n"
    "\n"
    "-t も --hide-desktop もなければ、ロックはロックした時点のデスクトップを表示します:\n"
    "ロック中も画面にあった内容は読めるままです。\n"
    "自動ロック (--login-password: プログラムのパスワードを設定する前からログイン\n"
    "パスワードで解除できる。他人に画面が見える場所では --hide-desktop を付ける):\n"
    "  xss-lock --transfer-sleep-lock -- nkvl -o --exit-after-unlock --login-password\n"
    "\n"
    "設定: Windows ディレクトリの win.ini: $NKVL_WINDIR、なければ\n"
    "$XDG_CONFIG_HOME/windows-korvel、なければ ~/.config/windows-korvel。\n"
    "セクション [Windows-Korvel] のキー DefaultPassword: パスワード (空なら Return\n"
    "だけで解除。--login-password ではパスワードなし)。\n"
    "そこに置かれるファイル: win.ini (設定)、win.ini.lock (win.ini を書き換える間の\n"
    "ロック)、nkvlbmp.dat (衝撃波のフレーム、初回起動時に計算)。\n"
    "終了するには: アイコンのメニューの「閉じる」か kill -TERM (Ctrl+C は無視)。\n"
    "終了コード: 0 通常の終了 (SIGTERM の後も)、1 X ディスプレイがない、または -o の\n"
    "ロックが拒否された (--login-password を確かめられない、プロセスの制限が小さすぎる\n"
    "場合も)、2 使い方の誤り、3 ロック中にプログラムが止まり、パスワードで解除された、\n"
    "255 パターンファイルを作成できない。\n",
    "使い方: nkvl [-o] [-t | --hide-desktop] [--exit-after-unlock] [--login-password]\n"
    "        nkvl -h | --help | --version\n"
    "詳しくは 'nkvl --help' を参照してください。\n",
    "nkvl: 不明なオプション '%s'\n",
    "nkvl: -t と --hide-desktop は併用できません: 透明なロックはデスクトップを表示します\n",
    "nkvl: X ディスプレイがありません: DISPLAY が設定されていません\n",
    "nkvl: %2$s で指定された X ディスプレイ \"%1$s\" を開けません\n",
};

const StartTexts& Texts() { return platform::TerminalSpeaksJapanese() ? kJapanese : kEnglish; }

// Qt's option that takes the display's name (also spelt with two dashes).
bool IsDisplayOption(std::string_view arg) { return arg == "-display" || arg == "--display"; }

// The program's command line: every word but Qt's options and their values, one
// space between them, as Qt, started later, leaves argv. (A word such as a
// window title's "/tmp" would otherwise read as the program's -t.)
std::string ProgramCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (const toolkit_option* option = nkvl_toolkit_option(argv[i])) {
      if (option->takes_value && arg.find('=') == std::string_view::npos && i + 1 < argc) ++i;
      continue;
    }
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  return line;
}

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
    if (IsDisplayOption(argv[i])) return {argv[i + 1], argv[i]};
  return {std::getenv("DISPLAY"), "DISPLAY"};
}

// Qt ends the process with an abort when its display does not open: ask first.
// The connection stays for a start locked's first grabs.
bool DisplayOpens(const char* name) {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(name, &screen);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return false;
  }
  platform::qt::KeepStartConnection(connection, screen);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The layer's own words; every other argument reaches the program's option scan
  // as it was given. A word of two dashes that is none of them is a mistake (a
  // mistyped option of an auto-lock line would go unnoticed): refused before
  // anything starts.
  platform::TakeSleepLock();  // before anything could start a program that inherits it
  const StartTexts& texts = Texts();
  bool exitAfterUnlock = false;
  bool hideDesktop = false;
  bool loginPassword = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "-?") {
      std::fputs(texts.help, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("Windows Korvel %s\n", NKVL_VERSION);
      return 0;
    }
    if (arg == "--exit-after-unlock") {
      exitAfterUnlock = true;
      continue;
    }
    if (arg == "--login-password") {
      loginPassword = true;
      continue;
    }
    if (arg == "--hide-desktop") {
      hideDesktop = true;
      continue;
    }
    if (IsDisplayOption(arg) && i + 1 < argc) {
      argv[kept++] = argv[i++];  // its name follows, whatever it looks like
    } else if (arg.starts_with("--") && !IsDisplayOption(arg)) {
      std::fprintf(stderr, texts.unknownOption, argv[i]);
      std::fputs(texts.usage, stderr);
      return kUsageExitCode;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  if (hideDesktop && platform::HasProgramOption(ProgramCommandLine(argc, argv).c_str(), 't')) {
    std::fputs(texts.transparentHidden, stderr);
    std::fputs(texts.usage, stderr);
    return kUsageExitCode;
  }

  platform::qt::PrepareSession();  // X11 whatever QT_QPA_PLATFORM says; the signals

  const DisplayChoice display = ChosenDisplay(argc, argv);
  if (!display.name || !*display.name) {
    std::fputs(texts.noDisplay, stderr);
    return 1;
  }
  if (!DisplayOpens(display.name)) {
    std::fprintf(stderr, texts.displayFails, display.name, display.from);
    return 1;
  }

  g_qtHandler = qInstallMessageHandler(FilterQtMessage);
  std::string cmdLine = ProgramCommandLine(argc, argv);
  platform::qt::QtBackend backend(argc, argv);
  platform::SetBackend(&backend);
  platform::SetHideDesktop(hideDesktop);
  platform::audio::SdlSoundBackend sound;
  platform::SetSoundBackend(&sound);
  platform::SetExitAfterUnlock(exitAfterUnlock);
  if (loginPassword) platform::UseLoginPassword();
  // Any handle but 0 and 1, which the program uses as markers.
  const auto instance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400));
  const int code = WinMain(instance, nullptr, cmdLine.data(), SW_SHOWNORMAL);
  platform::LetUnlockSoundEnd();

  platform::SetSoundBackend(nullptr);
  platform::SetBackend(nullptr);
  return code;
}
