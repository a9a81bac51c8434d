// The lock window: construction, the unlock rules, close requests and the start
// options, on the headless back end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette/APPALDLG.h"
#include "platform/core/sound_backend.h"
#include "platform/headless/headless_backend.h"
#include "shell/NKVL.h"
#include "sound/SNDEFECT.h"
#include "support/temp_dir.h"

namespace {

class RecordingSound : public platform::SoundBackend {
 public:
  bool play(const std::string& path, bool) override {
    played.push_back(path);
    return true;
  }
  void playDefault() override { played.push_back("<default>"); }
  void stop() override { ++stops; }
  void waitUntilDone() override {}
  std::vector<std::string> played;
  int stops = 0;
};

class LockWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = WNDPROC;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = MainWindow::szClassName;
    RegisterClass(&wc);
    platform::SetSoundBackend(&sound);
  }
  void TearDown() override { platform::SetSoundBackend(nullptr); }

  static void Type(MainWindow& w, const std::string& keys) {
    for (unsigned char c : keys) SendMessage(w.hWnd, WM_CHAR, c, 0);
  }
  static void Lock(MainWindow& w) {
    ShowWindow(w.hWnd, SW_RESTORE);
    ASSERT_FALSE(IsIconic(w.hWnd));
  }
  static std::string Profile() { return nkvl_test::ReadFile(nkvl_test::TestWindowsDir() + "/win.ini"); }

  RecordingSound sound;
};

TEST_F(LockWindowTest, FirstStartBuildsEverythingAndWritesTheProfile) {
  MainWindow w(0);
  ASSERT_NE(w.hWnd, nullptr);
  EXPECT_TRUE(IsIconic(w.hWnd));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w.hWnd, GWL_EXSTYLE)), 0x0008u);
  EXPECT_EQ(w.BitmapCount, 13);
  ASSERT_EQ(platform::headless::Instance().boxes.size(), 1u);
  EXPECT_EQ(platform::headless::Instance().boxes[0].text, "パターン生成します");
  const std::string ini = Profile();
  for (const char* line : {"DefaultPassword=", "ApplicationColor(0)=255,136,0", "ApplicationColor(2)=255,136,0",
                           "ApplicationSound(0)=0", "ApplicationSound(4)=0", "AllSoundDisable=Off",
                           "FieldPatternFile="})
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteProfileString("Windows-Korvel", "DefaultPassword", c.password.c_str());
    MainWindow w(0);
    Lock(w);
    for (const auto& keys : c.attempts) Type(w, keys);
    EXPECT_EQ(IsIconic(w.hWnd) != 0, c.unlocked);
    EXPECT_STREQ(MainWindow::InputString, "");  // every Return empties the typed text
    DestroyWindow(w.hWnd);
  }
}

TEST_F(LockWindowTest, AfterAnUnlockTheNextLockNeedsThePasswordAgain) {
  WriteProfileString("Windows-Korvel", "DefaultPassword", "abc");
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
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0], "/x/vanish.wav");
}

TEST_F(LockWindowTest, CloseIsIgnoredWhileLockedAndEndsTheProgramFromTheIcon) {
  MainWindow w(0);
  Lock(w);
  SendMessage(w.hWnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(w.hWnd));
  SendMessage(w.hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessage(w.hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(w.hWnd));
  EXPECT_EQ(w.appPalette, nullptr);
  EXPECT_EQ(w.soundEffect, nullptr);
  EXPECT_EQ(Main::MessageLoop(), 0);  // the quit message of the destroyed window
}

TEST_F(LockWindowTest, StartOptions) {
  { MainWindow first(0); }  // writes the pattern file, so later starts show no box
  platform::headless::Instance().boxes.clear();

  MainWindow transparent(1);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(transparent.hWnd, GWL_EXSTYLE)), 0x0028u);
  EXPECT_TRUE(IsIconic(transparent.hWnd));

  MainWindow locked(2);
  EXPECT_FALSE(IsIconic(locked.hWnd));
  EXPECT_TRUE(platform::headless::Instance().boxes.empty());
  EXPECT_TRUE(sound.played.empty());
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
// once; the lock window takes no input while the dialog is open.
TEST_F(LockWindowTest, ChangePasswordSetsOrSaves) {
  WriteProfileString("Windows-Korvel", "DefaultPassword", "old");
  MainWindow w(0);
  auto& backend = platform::headless::Instance();
  const auto typeAndPress = [&](const char* text, int button) {
    backend.then([&, text, button] {
      const HWND dlg = backend.topDialog();
      EXPECT_FALSE(IsWindowEnabled(w.hWnd));
      backend.replaceText(GetDlgItem(dlg, 101), text);
      backend.then([&, dlg, button] { backend.click(GetDlgItem(dlg, button)); });
    });
  };
  typeAndPress("set", IDOK);
  SendMessage(w.hWnd, WM_SYSCOMMAND, SM_ChangePass, 0);
  EXPECT_STREQ(w.Password, "set");
  EXPECT_NE(Profile().find("DefaultPassword=old"), std::string::npos) << "a set wrote the profile";
  EXPECT_TRUE(IsWindowEnabled(w.hWnd));

  typeAndPress("saved", 102);
  SendMessage(w.hWnd, WM_SYSCOMMAND, SM_ChangePass, 0);
  EXPECT_STREQ(w.Password, "saved");
  EXPECT_NE(Profile().find("DefaultPassword=saved"), std::string::npos);
  Lock(w);
  Type(w, "saved\r");
  EXPECT_TRUE(IsIconic(w.hWnd));
  DestroyWindow(w.hWnd);
}
