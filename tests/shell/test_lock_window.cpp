// The lock window: construction, the unlock rules, close requests and the start
// options, on the headless back end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "palette/APPALDLG.h"
#include "platform/headless/headless_backend.h"
#include "shell/NKVL.h"
#include "common/profile_keys.h"
#include "sound/SNDEFECT.h"
#include "support/field.h"
#include "support/profile.h"
#include "support/recording_sound_backend.h"
#include "support/temp_dir.h"

namespace {

using Calls = std::vector<std::string>;

class LockWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = WNDPROC;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = MainWindow::szClassName;
    RegisterClass(&wc);
  }

  static void Type(MainWindow& w, const std::string& keys) {
    for (unsigned char c : keys) SendMessage(w.hWnd, WM_CHAR, c, 0);
  }
  // A restore from the icon, through the message loop, as a person gives it.
  static void RestoreFromIcon(MainWindow& w) {
    PostMessage(w.hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    DispatchMessage(&m);
  }
  static void Lock(MainWindow& w) {
    ShowWindow(w.hWnd, SW_RESTORE);
    ASSERT_FALSE(IsIconic(w.hWnd));
  }
  nkvl_test::RecordingSoundBackend sound;
};

TEST_F(LockWindowTest, FirstStartBuildsEverythingAndWritesTheProfile) {
  MainWindow w(0);
  ASSERT_NE(w.hWnd, nullptr);
  EXPECT_TRUE(IsIconic(w.hWnd));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w.hWnd, GWL_EXSTYLE)), 0x0008u);
  EXPECT_EQ(w.BitmapCount, 13);
  ASSERT_EQ(platform::headless::Instance().boxes.size(), 1u);
  EXPECT_EQ(platform::headless::Instance().boxes[0].text, "パターン生成します");
  const std::string ini = nkvl_test::WinIni();
  using nkvl_test::SlotKey;
  for (const std::string& line :
       {std::string(profile::kPasswordKey) + "=",
        SlotKey(profile::kColorKeyFormat, 0) + "=" + nkvl_test::kDefaultColorValue,
        SlotKey(profile::kColorKeyFormat, 2) + "=" + nkvl_test::kDefaultColorValue,
        SlotKey(profile::kSoundKeyFormat, 0) + "=0", SlotKey(profile::kSoundKeyFormat, 4) + "=0",
        std::string(profile::kAllSoundDisableKey) + "=Off", std::string(profile::kPatternFileKey) + "="})
    EXPECT_NE(ini.find(line), std::string::npos) << line;
  // The hourglass during the build, the arrow again afterwards.
  const auto& cursors = platform::headless::Instance().cursors;
  ASSERT_GE(cursors.size(), 2u);
  EXPECT_EQ(cursors[cursors.size() - 2], platform::CursorShape::Wait);
  EXPECT_EQ(cursors.back(), platform::CursorShape::Arrow);
}

struct UnlockCase {
  const char* name;
  std::string password;
  std::vector<std::string> attempts;  // typed one after the other, each while locked
  bool unlocked;                      // after the last attempt
};

TEST_F(LockWindowTest, UnlockRules) {
  const std::string pw99(99, 'p');
  const UnlockCase cases[] = {
      {"empty password, Return alone", "", {"\r"}, true},
      {"other text before the password", "abc", {"xyzabc\r"}, true},
      {"wrong character and Backspace stay in the text", "abc", {"abx\bc\r"}, false},
      {"150 characters before the password", "abc", {std::string(150, 'z') + "abc\r"}, true},
      {"wrong password", "abc", {"abd\r"}, false},
      {"Return alone with a password", "abc", {"\r"}, false},
      {"the text is emptied after a wrong Return", "abc", {"ab\r", "c\r"}, false},
      {"99-byte password fills the text exactly", pw99, {"q" + pw99 + "\r"}, true},
      {"password still within the last 100 characters", "abc", {"abc" + std::string(96, 'z') + "\r"}, true},
      {"password's first byte fell out of the last 100", "abc", {"abc" + std::string(97, 'z') + "\r"}, false},
      // Only Return (13, also Ctrl+M) ends the text; every other control character is
      // typed into it like any other byte.
      {"line feed (Ctrl+J) is no Return", "abc", {"abc\n"}, false},
      {"no other control character is a Return either", "abc", {"abc\t\v\f\x1b\x03\x7f\x01"}, false},
      {"a line feed stays in the text, as Backspace does", "abc", {"ab\nc\r"}, false},
      {"the password, then a line feed and Return", "abc", {"abc\n\r"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteProfileString(profile::kSection, profile::kPasswordKey, c.password.c_str());
    MainWindow w(0);
    Lock(w);
    for (const auto& keys : c.attempts) Type(w, keys);
    EXPECT_EQ(IsIconic(w.hWnd) != 0, c.unlocked);
    // Every Return empties the typed text; without one it keeps what was typed.
    const std::string& last = c.attempts.back();
    EXPECT_EQ(MainWindow::InputString, last.back() == '\r' ? "" : last);
    DestroyWindow(w.hWnd);
  }
}

std::string IniPath() { return nkvl_test::TestWindowsDir() + "/win.ini"; }

std::string LastBox() {
  const auto& boxes = platform::headless::Instance().boxes;
  return boxes.empty() ? "" : boxes.back().text;
}

constexpr char kMended[] = "パスワードを直すまで、画面はロックしません。";

TEST_F(LockWindowTest, APasswordTheLockCannotTakeIsSaidNotCutAndNeverLocks) {
  const std::string tooLong = "win.ini の DefaultPassword が 99 バイトを超えています。" + std::string(kMended);
  const std::string notCp932 =
      "win.ini の DefaultPassword がコードページ 932 の文字ではありません(UTF-8 で保存されていませんか)。" +
      std::string(kMended);
  const std::string untypeable = "win.ini の DefaultPassword にキーで入力できない文字があります。" + std::string(kMended);
  const std::string ka = "\x83\x4A";  // カ, a key of the kana layout
  const struct {
    const char* name;
    std::string stored;
    std::string box;
  } cases[] = {
      {"100 bytes", std::string(100, 'p'), tooLong},
      {"150 bytes", std::string(150, 'p'), tooLong},
      {"98 bytes and a double-byte character", std::string(98, 'p') + ka, tooLong},
      {"99 bytes and a double-byte character", std::string(99, 'p') + ka, tooLong},
      {"written as UTF-8", "パスワード", notCp932},
      {"a byte that is no code page 932", "pass\x80", notCp932},
      {"a control character no key gives", "pass\x1c", untypeable},
      {"a duplicate code", "pass\xED\x40", untypeable},
      {"hiragana, which only an input method types", "\x82\xA0\x82\xA2\x82\xA4", untypeable},
  };
  { MainWindow first(0); }  // the pattern file, so that later starts show no box
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ini = "[Windows-Korvel]\r\nDefaultPassword=" + c.stored + "\r\n";
    nkvl_test::WriteFile(IniPath(), ini);
    MainWindow w(0);
    EXPECT_STREQ(w.Password, "") << "nothing of it is taken";
    platform::headless::Instance().boxes.clear();
    RestoreFromIcon(w);
    EXPECT_TRUE(IsIconic(w.hWnd)) << "locked";
    EXPECT_EQ(LastBox(), c.box);
    Type(w, c.stored.substr(0, 99) + "\r");
    Type(w, "\r");
    EXPECT_TRUE(IsIconic(w.hWnd));
    // (The colour and sound slots add their keys after it.)
    EXPECT_EQ(nkvl_test::WinIni().substr(0, ini.size()), ini) << "neither cut nor written back";
    DestroyWindow(w.hWnd);
  }

  // Mended, and read again: the lock takes it.
  MainWindow w(0);
  const std::string good = std::string(97, 'p') + ka;  // 99 bytes
  WriteProfileString("Windows-Korvel", "DefaultPassword", good.c_str());
  ASSERT_TRUE(w.ReadPassword());
  Lock(w);
  Type(w, "\r");
  EXPECT_FALSE(IsIconic(w.hWnd));
  Type(w, good + "\r");
  EXPECT_TRUE(IsIconic(w.hWnd));
}

TEST_F(LockWindowTest, AProfileThatCannotBeReadNeverLocksAndIsNotWrittenBack) {
  ASSERT_EQ(mkdir(IniPath().c_str(), 0700), 0);
  MainWindow w(0);
  ASSERT_NE(w.hWnd, nullptr);
  RestoreFromIcon(w);
  EXPECT_TRUE(IsIconic(w.hWnd));
  EXPECT_EQ(LastBox(), "設定ファイル " + IniPath() +
                           " を読み込めません(通常のファイルではありません)。直してから起動し直すまで、画面はロックしません。");
  Type(w, "\r");
  EXPECT_TRUE(IsIconic(w.hWnd));
  EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
  EXPECT_TRUE(std::filesystem::is_empty(IniPath()));
}

// The start (-o) is refused like any lock, by the layer: the reason on stderr, and
// the program's message loop ends with exit code 1 (run in a child: it quits).
TEST_F(LockWindowTest, StartedLockedARefusedLockEndsTheStartWithItsReasonOnStderr) {
  { MainWindow first(0); }
  const std::string tooLong = "[Windows-Korvel]\nDefaultPassword=" + std::string(120, 'p') + "\n";
  nkvl_test::WriteFile(IniPath(), tooLong);
  setenv("LC_ALL", "ja_JP.UTF-8", 1);  // a Japanese terminal: the layer's reason in the program's text
  const auto start = [] {
    platform::headless::Instance().boxes.clear();
    MainWindow w(kStartLocked);
    const bool stayedIconic = IsIconic(w.hWnd) && platform::headless::Instance().boxes.empty();
    const int code = Main::MessageLoop();
    std::exit(stayedIconic ? code : 3);
  };
  EXPECT_EXIT(start(), ::testing::ExitedWithCode(1),
              "^win.ini の DefaultPassword が 99 バイトを超えています。パスワードを直すまで、画面はロックしません。\n$");
  std::filesystem::remove(IniPath());
  ASSERT_EQ(mkfifo(IniPath().c_str(), 0600), 0);
  EXPECT_EXIT(start(), ::testing::ExitedWithCode(1), "設定ファイル .*/win.ini を読み込めません");
  unsetenv("LC_ALL");
}

// The object's scope ends before its window would: the window goes with it, so a
// message sent afterwards reaches nothing (else a use after scope, reached through
// SendMessage, which AddressSanitizer reports).
TEST_F(LockWindowTest, AWindowNeverOutlivesItsObject) {
  HWND h = nullptr;
  {
    MainWindow w(0);
    h = w.hWnd;
    ASSERT_TRUE(IsWindow(h));
  }
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, WM_CHAR, 'a', 0), 0);
  EXPECT_STREQ(MainWindow::InputString, "");
}

TEST_F(LockWindowTest, AfterAnUnlockTheNextLockNeedsThePasswordAgain) {
  WriteProfileString(profile::kSection, profile::kPasswordKey, "abc");
  MainWindow w(0);
  Lock(w);
  Type(w, "abc\r");
  ASSERT_TRUE(IsIconic(w.hWnd));
  Lock(w);
  Type(w, "\r");
  EXPECT_FALSE(IsIconic(w.hWnd));
  Type(w, "abc\r");
  EXPECT_TRUE(IsIconic(w.hWnd));
}

// Every Return wipes all the typed text's bytes, not just its first: what was typed
// before a password's end stays nowhere in memory.
TEST_F(LockWindowTest, EveryReturnWipesTheWholeTypedText) {
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "the unlock" : "a wrong password");
    char typed[kTypedTextSize];
    std::memset(typed, 'j', sizeof typed);
    typed[40] = '\0';  // a text of 40 characters, stale bytes after it
    for (const char c : std::string(right ? "pw" : "px")) TypeCharacter(typed, c, "pw");
    EXPECT_EQ(TypeCharacter(typed, '\r', "pw"), right);
    EXPECT_EQ(std::count(typed, typed + sizeof typed, '\0'), static_cast<long>(sizeof typed));
  }
}

TEST_F(LockWindowTest, TheOldestCharactersFallAwayPastOneHundred) {
  MainWindow w(0);
  Lock(w);
  const std::string text = std::string(120, 'a') + "0123456789";
  Type(w, text);
  EXPECT_EQ(std::string(MainWindow::InputString), text.substr(text.size() - 100));
}

TEST_F(LockWindowTest, UnlockPlaysTheVanishSound) {
  MainWindow w(0);
  w.soundEffect->soundSet[4].SoundOnOff = 1;
  std::snprintf(w.soundEffect->soundSet[4].FileName, sizeof w.soundEffect->soundSet[4].FileName, "/x/vanish.wav");
  Lock(w);
  Type(w, "\r");
  EXPECT_EQ(sound.calls, Calls{"play /x/vanish.wav"});
}

TEST_F(LockWindowTest, CloseIsIgnoredWhileLockedAndEndsTheProgramFromTheIcon) {
  MainWindow w(0);
  Lock(w);
  SendMessage(w.hWnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(w.hWnd));
  // No system command releases a locked screen: only the password does.
  SendMessage(w.hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessage(w.hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(w.hWnd));
  EXPECT_FALSE(IsIconic(w.hWnd));
  Type(w, "\r");  // the empty password
  ASSERT_TRUE(IsIconic(w.hWnd));
  SendMessage(w.hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(w.hWnd));
  EXPECT_EQ(w.appPalette, nullptr);
  EXPECT_EQ(w.soundEffect, nullptr);
  EXPECT_EQ(Main::MessageLoop(), 0);  // the quit message of the destroyed window
}

TEST_F(LockWindowTest, StartOptions) {
  { MainWindow first(0); }  // writes the pattern file, so later starts show no box
  platform::headless::Instance().boxes.clear();

  MainWindow transparent(kTransparent);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(transparent.hWnd, GWL_EXSTYLE)), 0x0028u);
  EXPECT_TRUE(IsIconic(transparent.hWnd));

  MainWindow locked(kStartLocked);
  EXPECT_FALSE(IsIconic(locked.hWnd));
  EXPECT_TRUE(platform::headless::Instance().boxes.empty());
  EXPECT_EQ(sound.calls, Calls{});
}

// The icon's menu: the five commands, a separator, then what remains of the
// platform's menu, every text as a Japanese desktop shows it.
TEST_F(LockWindowTest, TheSystemMenuCarriesTheFiveCommandsAboveMoveAndClose) {
  MainWindow w(0);
  const HMENU menu = GetSystemMenu(w.hWnd, FALSE);
  std::vector<std::pair<UINT, std::string>> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = "";
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    items.emplace_back(GetMenuItemID(menu, i), text);
  }
  const std::vector<std::pair<UINT, std::string>> expected = {
      {0xE200, "\x89\xE6\x96\xCA\x82\xCC\x83\x8D\x83" "b\x83N"},                        // 画面のロック
      {0xE000, "\x83p\x83X\x83\x8F\x81[\x83h\x82\xCC\x95\xCF\x8DX"},                     // パスワードの変更
      {0xE400, "\x90" "F\x82\xCC\x90\xDD\x92\xE8"},                                      // 色の設定
      {0xE300, "\x8C\xF8\x89\xCA\x89\xB9\x82\xCC\x90\xDD\x92\xE8"},                     // 効果音の設定
      {0xE100, "Windows K.V.L. \x82\xC9\x82\xC2\x82\xA2\x82\xC4"},                      // Windows K.V.L. について
      {0, ""},
      {SC_MOVE, "\x88\xDA\x93\xAE(&M)"},                                                  // 移動(&M)
      {0, ""},
      {SC_CLOSE, "\x95\xC2\x82\xB6\x82\xE9(&C)"},                                       // 閉じる(&C)
  };
  EXPECT_EQ(items, expected);
  // What the back end shows, in UTF-8.
  const auto& shown = platform::headless::Instance().windows[w.hWnd].menu;
  ASSERT_EQ(shown.size(), expected.size());
  EXPECT_EQ(shown[0].text, "画面のロック");
  EXPECT_EQ(shown[4].text, "Windows K.V.L. について");
  EXPECT_TRUE(shown[5].separator);
}

// The lock command: the reminder with the password, then the lock, then the deploy
// sound — only when the lock was really taken.
TEST_F(LockWindowTest, LockShowsTheReminderThenLocksWithTheDeploySound) {
  auto& backend = platform::headless::Instance();
  { MainWindow first(0); }  // the pattern file, so that later starts show no box
  struct Case {
    const char* password;
    const char* reminder;
  } cases[] = {
      {"kvl", "パスワードは 'kvl' + Return-Key です"},
      {"%s%n", "パスワードは '%s%n' + Return-Key です"},  // the password is text, not a format
      {"", "パスワードが設定されていません。Return-Keyのみで解除できます"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    WriteProfileString(profile::kSection, profile::kPasswordKey, c.password);
    MainWindow w(0);
    w.soundEffect->soundSet[3].SoundOnOff = 1;
    std::snprintf(w.soundEffect->soundSet[3].FileName, sizeof w.soundEffect->soundSet[3].FileName, "/x/deploy.wav");
    backend.boxes.clear();
    sound.calls.clear();
    EXPECT_EQ(SendMessage(w.hWnd, WM_SYSCOMMAND, SM_Lock, 0), 0);
    ASSERT_EQ(backend.boxes.size(), 1u);
    EXPECT_EQ(backend.boxes[0].text, c.reminder);
    EXPECT_EQ(backend.boxes[0].caption, "Confirm Password");
    EXPECT_EQ(backend.boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_FALSE(IsIconic(w.hWnd));
    EXPECT_EQ(sound.calls, Calls{"play /x/deploy.wav"});
    Type(w, std::string(c.password) + "\r");
    EXPECT_TRUE(IsIconic(w.hWnd));
    DestroyWindow(w.hWnd);
  }

  // The longest password fits the reminder whole.
  const std::string longest(99, 'p');
  WriteProfileString(profile::kSection, profile::kPasswordKey, longest.c_str());
  MainWindow w(0);
  backend.boxes.clear();
  SendMessage(w.hWnd, WM_SYSCOMMAND, SM_Lock, 0);
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].text, "パスワードは '" + longest + "' + Return-Key です");
  Type(w, longest + "\r");

  // A refused lock keeps the icon and plays nothing; the command comes from the
  // menu, through the message loop, as a person gives it.
  w.soundEffect->soundSet[3].SoundOnOff = 1;
  backend.lockFailure = platform::LockFailure::KeyboardBusy;
  sound.calls.clear();
  backend.boxes.clear();
  PostMessage(w.hWnd, WM_SYSCOMMAND, SM_Lock, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  DispatchMessage(&m);
  EXPECT_TRUE(IsIconic(w.hWnd));
  EXPECT_EQ(sound.calls, Calls{});
  ASSERT_EQ(backend.boxes.size(), 2u);  // the reminder, then why the lock was refused
  EXPECT_EQ(backend.boxes[1].text, "画面をロックできません。ほかのプログラムがキーボードを使用中です。");
  backend.lockFailure = platform::LockFailure::None;
}

// While locked no command acts: a command queued just before the lock must not show
// the password over the locked screen. Move and close of the icon get the
// platform's handling.
TEST_F(LockWindowTest, CommandsActOnlyOnTheIcon) {
  auto& backend = platform::headless::Instance();
  WriteProfileString(profile::kSection, profile::kPasswordKey, "kvl");
  MainWindow w(0);
  Lock(w);
  backend.boxes.clear();
  for (UINT command : {SM_Lock, SM_ChangePass, SM_Color, SM_Sound, SM_AboutNKVL, unsigned{SC_MOVE}})
    EXPECT_EQ(SendMessage(w.hWnd, WM_SYSCOMMAND, command, 0), 0) << command;
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_EQ(backend.topDialog(), nullptr);
  EXPECT_TRUE(backend.iconMoves.empty());
  EXPECT_FALSE(IsIconic(w.hWnd));
  Type(w, "kvl\r");
  ASSERT_TRUE(IsIconic(w.hWnd));
  SendMessage(w.hWnd, WM_SYSCOMMAND, SC_MOVE, 0);
  EXPECT_EQ(backend.iconMoves, std::vector<HWND>{w.hWnd});
  SendMessage(w.hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(w.hWnd));
  EXPECT_EQ(Main::MessageLoop(), 0);
}

TEST_F(LockWindowTest, OwnPaletteChangeRealizesNothing) {
  MainWindow w(0);
  EXPECT_EQ(SendMessage(w.hWnd, WM_PALETTECHANGED, static_cast<WPARAM>(reinterpret_cast<std::uintptr_t>(w.hWnd)), 0),
            0);
  EXPECT_EQ(SendMessage(w.hWnd, WM_PALETTECHANGED, 0x7777, 0), 1);
  EXPECT_EQ(SendMessage(w.hWnd, WM_QUERYNEWPALETTE, 0, 0), 1);
}

}  // namespace

// The password command: set changes what unlocks, save also writes the profile at
// once; the lock window takes no input while the dialog is open. A password chosen
// there is one the lock takes, so a refusal of the stored one no longer stands.
TEST_F(LockWindowTest, ChangePasswordSetsOrSaves) {
  auto& backend = platform::headless::Instance();
  const auto typeAndPress = [&](HWND lock, const char* text, int button) {
    backend.then([&, lock, text, button] {
      const HWND dlg = backend.topDialog();
      EXPECT_FALSE(IsWindowEnabled(lock));
      backend.replaceText(GetDlgItem(dlg, 101), text);
      backend.then([&, dlg, button] { backend.click(GetDlgItem(dlg, button)); });
    });
  };
  struct Case {
    const char* name;
    const char* stored;
    int button;  // IDOK sets, 102 saves
    const char* inProfile;
  } cases[] = {
      {"set", "old", IDOK, "old"},
      {"save", "old", 102, "new"},
      {"set over a stored password the lock cannot take", "\x81", IDOK, "\x81"},
      {"save over a stored password the lock cannot take", "\x81", 102, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteProfileString(profile::kSection, profile::kPasswordKey, c.stored);
    MainWindow w(0);
    typeAndPress(w.hWnd, "new", c.button);
    SendMessage(w.hWnd, WM_SYSCOMMAND, SM_ChangePass, 0);
    EXPECT_TRUE(IsWindowEnabled(w.hWnd));
    EXPECT_STREQ(w.Password, "new");
    EXPECT_EQ(nkvl_test::ProfileValue(profile::kPasswordKey, "<none>"), c.inProfile);
    Lock(w);
    Type(w, "new\r");
    EXPECT_TRUE(IsIconic(w.hWnd));
    DestroyWindow(w.hWnd);
    MSG quit;
    while (GetMessage(&quit, nullptr, 0, 0)) {
    }  // the destroyed window's quit message, which would end the next case's dialog
  }
}

// A save the profile refuses is said, naming the file and the reason: the new
// password holds for this run only, and the file keeps the old one. A set writes
// nothing, so it has nothing to say.
TEST_F(LockWindowTest, ASaveTheProfileRefusesIsSaidAndThePasswordHoldsForTheRun) {
  auto& backend = platform::headless::Instance();
  for (const int button : {102, IDOK}) {
    SCOPED_TRACE(button == 102 ? "save" : "set");
    chmod(IniPath().c_str(), 0600);
    WriteProfileString(profile::kSection, profile::kPasswordKey, "old");
    MainWindow w(0);
    chmod(IniPath().c_str(), 0400);  // made read-only by its owner
    const std::string before = nkvl_test::ReadFile(IniPath());
    backend.boxes.clear();
    backend.then([&, button] {
      const HWND dlg = backend.topDialog();
      backend.replaceText(GetDlgItem(dlg, 101), "new");
      backend.then([&, dlg, button] { backend.click(GetDlgItem(dlg, button)); });
    });
    SendMessage(w.hWnd, WM_SYSCOMMAND, SM_ChangePass, 0);
    EXPECT_EQ(nkvl_test::ReadFile(IniPath()), before);
    if (button == IDOK) {
      EXPECT_TRUE(backend.boxes.empty());
    } else {
      ASSERT_EQ(backend.boxes.size(), 1u);
      const auto& box = backend.boxes.back();
      EXPECT_EQ(box.caption, "Korvel パスワード設定");
      EXPECT_EQ(box.type, UINT{MB_OK | MB_ICONEXCLAMATION});
      EXPECT_EQ(box.text, "設定ファイル " + IniPath() + " に保存できません(書き込みが許可されていません)。"
                          "新しいパスワードはこのプログラムを終了するまで有効ですが、保存されていないため、"
                          "次に起動したときは前のパスワードに戻ります。");
    }
    Lock(w);
    Type(w, "new\r");
    EXPECT_TRUE(IsIconic(w.hWnd)) << "the new password holds for the run";
    DestroyWindow(w.hWnd);
    MSG quit;
    while (GetMessage(&quit, nullptr, 0, 0)) {
    }
  }
}
