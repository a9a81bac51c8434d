// The whole program on a real X server as a person uses it: the fixture of the
// program's end-to-end tests. It starts the program with a fresh Windows
// directory, locks it from its icon, watches the wave of a press and opens the
// dialogs.
#pragma once
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "desktop.h"
#include "first_start_cache.h"
#include "platform/kernel.h"
#include "common/profile_keys.h"
#include "support/field.h"
#include "support/profile.h"
#include "support/requires.h"
#include "support/temp_dir.h"
#include "x_client.h"

namespace e2e {

using namespace std::chrono_literals;
using nkvl_test::kFieldPixel;
using nkvl_test::kWaveBox;
using profile::kSection;

constexpr std::uint32_t kDesktop = 0x203040;  // the colour of the desktop under the lock

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NKVL_REQUIRE_DISPLAY();
    ASSERT_TRUE(x_.connected());
    desktop_ = x_.mapWindow(0, 0, x_.screenWidth(), x_.screenHeight(), kDesktop, false);
    capture_ = nkvl_test::TestWorkDir() + "/capture.raw";
    // Qt keeps its own settings (the file dialog's) under $XDG_CONFIG_HOME: the test's, not the user's.
    env_ = {{"QT_QPA_PLATFORM", "xcb"},
            {"SDL_AUDIODRIVER", "disk"},
            {"SDL_DISKAUDIOFILE", capture_},
            {"XDG_CONFIG_HOME", nkvl_test::TestWorkDir() + "/config"}};
  }

  // Starts the program in the test's Windows directory and working directory. On
  // a first start the pattern message comes and is answered with Return. A shell
  // script, when given, runs the program ("$0") with the arguments ("$@").
  void start(const std::vector<std::string>& args = {}, bool firstStart = false,
             const e2e::ChildProcess::Output& output = {}, const std::string& shell = "") {
    app_.reset();
    std::vector<std::string> words = args;
    if (!shell.empty()) words.insert(words.begin(), {"-c", shell, NKVL_PROGRAM});
    app_ = std::make_unique<e2e::ChildProcess>(shell.empty() ? NKVL_PROGRAM : "/bin/sh", env_, words, output);
    ASSERT_TRUE(app_->started());
    if (firstStart) {
      ASSERT_TRUE(Eventually([&] { return boxes_.box() && x_.focusWindow() == boxes_.box()->id; }, 15s))
          << "no pattern message with the keyboard focus";
      x_.key(XK_Return);
      // The box is modal: until it has gone, a click on the icon would be lost.
      ASSERT_TRUE(Eventually([&] { return !boxes_.box(); })) << "the pattern message stays";
    }
  }
  // What a first start leaves, ended again, so that later starts find the pattern
  // file: made once for the program's build (first_start_cache.h).
  void prepare() {
    if (e2e::CopyFirstStart("closed-from-the-menu", nkvl_test::TestWindowsDir())) return;
    start({}, true);
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s));
    closeFromIconMenu();
    ASSERT_EQ(app_->waitForExit(5s), 0);
    e2e::KeepFirstStart("closed-from-the-menu", nkvl_test::TestWindowsDir());
  }
  void lock() {
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s)) << "no icon";
    const auto i = windows_.icon();
    x_.doubleClick(i->x + i->width / 2, i->y + i->height / 2);
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); })) << "the double click did not lock";
  }
  // Picks the item at this place of the icon's menu.
  void pickFromIconMenu(int item) {
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s)) << "no icon";
    const auto i = windows_.icon();
    x_.click(i->x + i->width / 2, i->y + i->height / 2);
    ASSERT_TRUE(e2e::PopupTakesKeys(x_)) << "no menu opened";
    for (int n = 0; n <= item; ++n) x_.key(XK_Down);
    x_.key(XK_Return);
  }
  void closeFromIconMenu() {
    const auto i = windows_.icon();
    ASSERT_TRUE(i);
    x_.click(i->x + i->width / 2, i->y + i->height / 2);
    ASSERT_TRUE(e2e::PopupTakesKeys(x_)) << "no menu opened";
    x_.key(XK_Up);  // the last item: close
    x_.key(XK_Return);
  }
  void setSound(int slot, const std::string& value) {
    WriteProfileString(kSection, nkvl_test::SlotKey(profile::kSoundKeyFormat, slot).c_str(), value.c_str());
  }
  void unlockWith(const std::u32string& password) {
    x_.type(password);
    x_.key(XK_Return);
  }
  bool screenFree() {
    const bool free = x_.grabKeyboard() == kGrabSuccess;
    if (free) x_.ungrabKeyboard();
    return free;
  }
  bool pointerFree() {
    const bool free = x_.grabPointer() == kGrabSuccess;
    if (free) x_.ungrabPointer();
    return free;
  }
  // Proof that the lock has handled all the input sent before, for a check that
  // something did not happen: the program takes its input in order, so a press
  // sent now sets off a wave only after it. The wave is watched to its end.
  bool lockHandledInput() {
    const Wave wave = pressAndWatch(640, 512, 1);
    return wave.pictures > 0 && wave.cleanAfter;
  }

  // What a press at (cx, cy) shows, box by box, until the screen is clean again
  // (all `ground` again: the desktop under the lock, or black).
  struct Wave {
    int pictures = 0;     // screenshots that showed part of the wave
    int strayPixels = 0;  // pixels neither desktop nor the wave's colour
    bool cleanAfter = false;
    std::map<std::uint32_t, int> colours;  // every pixel that is not the ground, by colour
  };
  Wave pressAndWatch(int cx, int cy, int button, std::uint32_t colour = kFieldPixel, std::uint32_t ground = kDesktop) {
    const int bx = std::max(cx - kWaveBox / 2, 0), by = std::max(cy - kWaveBox / 2, 0);
    const int bw = std::min(kWaveBox, x_.screenWidth() - bx), bh = std::min(kWaveBox, x_.screenHeight() - by);
    Wave wave;
    x_.click(cx, cy, button);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
      int lit = 0;
      for (std::uint32_t p : x_.image(bx, by, bw, bh)) {
        if (p == ground) continue;
        ++wave.colours[p];
        ++lit;
        wave.strayPixels += p != colour;
      }
      if (lit) ++wave.pictures;
      if (!lit && wave.pictures) {
        wave.cleanAfter = true;
        break;
      }
    }
    return wave;
  }

  e2e::XClient x_;
  e2e::ProgramWindows windows_{x_, "Windows K.V.L"};
  e2e::ProgramWindows boxes_{x_, "Windows Korvel"};
  unsigned long desktop_ = 0;
  std::string capture_;
  std::map<std::string, std::string> env_;  // for the program, beside the test's own
  std::unique_ptr<e2e::ChildProcess> app_;
};

// The dialogs as a person uses them, from the icon's menu: lock, password, colours,
// sounds, About, then the platform's own items.
class DialogsTest : public ProgramTest {
 protected:
  static constexpr int kLockItem = 0;
  static constexpr int kPasswordItem = 1;
  static constexpr int kColourItem = 2;
  static constexpr int kSoundItem = 3;
  static constexpr int kAboutItem = 4;

  // Opens a dialog from the icon's menu and waits until it has the keyboard focus
  // for good: the menu's end hands the focus back once more, so the menu must have
  // gone with its grab too.
  e2e::WindowInfo open(int item, e2e::ProgramWindows& dialog) {
    pickFromIconMenu(item);
    const auto settled = [&] {
      return dialog.box() && x_.focusWindow() == dialog.box()->id && x_.viewableOverrideRedirectWindows().empty() &&
             pointerFree();
    };
    return settledDialog(dialog, settled, "the dialog did not open with the keyboard focus, or the menu stays");
  }
  // The dialog once `settled` holds, and holds still after the program has handled
  // what it had yet to handle by then (the focus handed back): it has once the
  // dialog answers a ping.
  e2e::WindowInfo settledDialog(e2e::ProgramWindows& dialog, const std::function<bool()>& settled, const char* what) {
    EXPECT_TRUE(Eventually(settled)) << what;
    if (const auto box = dialog.box()) {
      EXPECT_TRUE(x_.ping(box->id)) << "the dialog does not answer a ping";
    }
    EXPECT_TRUE(Eventually(settled)) << "the dialog lost the keyboard focus";
    return dialog.box().value_or(e2e::WindowInfo{});
  }
  // Opens the password dialog, types the text and presses 保存 (two tab stops on).
  e2e::WindowInfo savePassword(const std::u32string& text) {
    const e2e::WindowInfo dialog = open(kPasswordItem, password_);
    x_.type(text);
    x_.key(XK_Tab);  // 設定
    x_.key(XK_Tab);  // 保存
    x_.key(XK_Return);
    return dialog;
  }
  bool closes(e2e::ProgramWindows& dialog) {
    return Eventually([&] { return !dialog.box(); }, 2s);
  }
  std::string profilePassword() {
    char value[100];
    GetProfileString(kSection, "DefaultPassword", "<none>", value, sizeof value);
    return value;
  }
  // Where a person looking at the screen would find the screenshots.
  void screenshot(const e2e::WindowInfo& w, const std::string& name) {
    EXPECT_TRUE(e2e::Screenshot(x_, w, name)) << name;
  }

  e2e::ProgramWindows password_{x_, "Korvel パスワード設定"};
  e2e::ProgramWindows about_{x_, "Windows K.V.L について"};
};

}  // namespace e2e
