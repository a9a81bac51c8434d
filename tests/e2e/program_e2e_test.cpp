// The whole program on a real X server, used as a person would: started with a
// fresh Windows directory, locked from its icon, clicked, typed at and closed.
#include <cstdio>

#include "program_fixture.h"
#include "support/audio_capture.h"

using namespace e2e;

namespace {

TEST_F(ProgramTest, FirstStartAsksThenSitsAsAnIconWithAWholeProfile) {
  start({}, true);
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }, 15s)) << "no icon after the message";
  const auto icon = windows_.icon();
  const auto iconPixels = x_.image(icon->x, icon->y, icon->width, icon->height);
  EXPECT_NE(std::count(iconPixels.begin(), iconPixels.end(), kField), 0) << "the program's own icon is not shown";
  EXPECT_FALSE(windows_.lockWindow());
  EXPECT_TRUE(screenFree());

  // The frames are computed after the message and written as they come.
  const std::string pattern = nkvl_test::TestWorkDir() + "/nkvlbmp.dat";
  EXPECT_TRUE(Eventually([&] { return nkvl_test::ReadFile(pattern).size() == 109237u; }));
  const std::string ini = nkvl_test::ReadFile(nkvl_test::TestWindowsDir() + "/win.ini");
  for (const std::string& line :
       {std::string("[Windows-Korvel]"), std::string("DefaultPassword=\n"), "FieldPatternFile=" + pattern,
        std::string("ApplicationColor(0)=255,136,0"), std::string("ApplicationColor(1)=255,136,0"),
        std::string("ApplicationColor(2)=255,136,0"), std::string("ApplicationSound(0)=0\n"),
        std::string("ApplicationSound(4)=0\n"), std::string("AllSoundDisable=Off")})
    EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
}

TEST_F(ProgramTest, EveryButtonSetsOffAWaveInTheFieldColourThatLeavesNoTrace) {
  prepare();
  start();
  lock();
  ASSERT_TRUE(Eventually([&] { return x_.pixel(640, 512) == kDesktop; })) << "the lock hides the desktop";
  const struct {
    int x, y, button;
  } presses[] = {{400, 400, 1}, {800, 600, 3}, {640, 300, 2}, {30, 20, 1}};
  for (const auto& p : presses) {
    SCOPED_TRACE(testing::Message() << "button " << p.button << " at " << p.x << "," << p.y);
    const Wave wave = pressAndWatch(p.x, p.y, p.button);
    EXPECT_GE(wave.pictures, 2) << "the wave was not seen step by step";
    EXPECT_EQ(wave.strayPixels, 0) << "a lit pixel in another colour, or the desktop changed";
    EXPECT_TRUE(wave.cleanAfter) << "the wave left a trace";
  }
  EXPECT_FALSE(screenFree());
}

TEST_F(ProgramTest, PressesInARowPlayOneAfterTheOther) {
  prepare();
  start();
  lock();
  const auto t0 = std::chrono::steady_clock::now();
  x_.click(300, 300);
  x_.click(900, 700);
  // The second wave only starts once the first one has ended.
  bool secondSeen = false;
  std::chrono::milliseconds secondAt{};
  EXPECT_TRUE(Eventually(
      [&] {
        for (std::uint32_t p : x_.image(700, 500, 400, 400))
          if (p == kField) {
            secondSeen = true;
            secondAt = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
            return true;
          }
        return false;
      },
      4s));
  ASSERT_TRUE(secondSeen);
  EXPECT_GE(secondAt.count(), 300) << "the second wave began before the first had played";
  EXPECT_TRUE(Eventually([&] {
    const auto a = x_.image(100, 100, 400, 400), b = x_.image(700, 500, 400, 400);
    return std::all_of(a.begin(), a.end(), [](std::uint32_t p) { return p == kDesktop; }) &&
           std::all_of(b.begin(), b.end(), [](std::uint32_t p) { return p == kDesktop; });
  }));
}

TEST_F(ProgramTest, OnlyThePasswordFollowedByReturnUnlocks) {
  prepare();
  WriteProfileString(kSection, "DefaultPassword", "kvl");
  start();
  lock();
  x_.type(U"kv");
  x_.key(XK_BackSpace);
  x_.type(U"vl");
  x_.key(XK_Return);  // "kv\bvl": the Backspace stays in the typed text
  x_.key(XK_Return);  // Return alone
  x_.type(U"abc");
  x_.key(XK_Return);
  x_.sync();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(windows_.lockWindow()) << "a wrong text unlocked";
  EXPECT_FALSE(screenFree());

  x_.type(U"xyzkvl");
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the password did not unlock";
  EXPECT_TRUE(Eventually([&] { return screenFree(); })) << "the grabs stay after the unlock";

  lock();  // the next lock needs the whole password again
  x_.key(XK_Return);
  x_.sync();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(windows_.lockWindow());
}

TEST_F(ProgramTest, StartLockedShowsNoMessageAndPlaysNoSound) {
  prepare();
  nkvl_test::WriteSquareWave(nkvl_test::TestWorkDir() + "/deploy.wav", 300, 20000);
  setSound(3, "1" + nkvl_test::TestWorkDir() + "/deploy.wav");
  start({"-o"});
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s));
  EXPECT_FALSE(boxes_.box());
  EXPECT_FALSE(windows_.icon());
  EXPECT_FALSE(screenFree());
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(nkvl_test::ReadCapture(capture_).loudest(0), 0) << "a sound played at a locked start";
}

TEST_F(ProgramTest, ImpactSoundPlaysDuringTheWaveAndTheVanishSoundAtTheUnlock) {
  prepare();
  const std::string impact = nkvl_test::TestWorkDir() + "/impact.wav";
  const std::string vanish = nkvl_test::TestWorkDir() + "/vanish.wav";
  nkvl_test::WriteSquareWave(impact, 1000, 20000);
  nkvl_test::WriteSquareWave(vanish, 300, 6000);
  for (int slot = 0; slot < 3; ++slot) setSound(slot, "1" + impact);
  setSound(4, "1" + vanish);
  start();
  lock();

  ASSERT_TRUE(Eventually([&] { return nkvl_test::ReadCapture(capture_).frames() > 0; })) << "no audio device";
  const std::size_t pressedAt = nkvl_test::ReadCapture(capture_).frames();
  const Wave wave = pressAndWatch(640, 512, 1);
  ASSERT_GE(wave.pictures, 1);
  nkvl_test::Capture c = nkvl_test::ReadCapture(capture_);
  const std::size_t soundAt = c.startOfSound(pressedAt, 15000);
  ASSERT_LT(soundAt, c.frames()) << "no impact sound";
  // It starts while the wave (19 steps of 20 ms at the least) is still on the screen.
  EXPECT_LT(soundAt - pressedAt, nkvl_test::Frames(380));

  x_.key(XK_Return);  // empty password
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }));
  const std::size_t unlockedAt = nkvl_test::ReadCapture(capture_).frames();
  // The quieter vanish sound replaces the impact sound: most of its 300 ms at its level.
  EXPECT_TRUE(Eventually([&] {
    const nkvl_test::Capture after = nkvl_test::ReadCapture(capture_);
    std::size_t atVanishLevel = 0;
    for (std::size_t i = unlockedAt - std::min(unlockedAt, nkvl_test::Frames(200)); i < after.frames(); ++i)
      atVanishLevel += after.peak[i] > 4000 && after.peak[i] < 8000;
    return atVanishLevel > nkvl_test::Frames(200);
  })) << "no vanish sound at the unlock";
}

TEST_F(ProgramTest, SoundsStaySilentWhenDisabledOrMissing) {
  prepare();
  const std::string impact = nkvl_test::TestWorkDir() + "/impact.wav";
  nkvl_test::WriteSquareWave(impact, 300, 20000);
  const struct {
    const char* name;
    std::string slotValue;
    const char* allDisable;
  } cases[] = {{"all sounds disabled", "1" + impact, "On"},
               {"missing file", "1" + nkvl_test::TestWorkDir() + "/missing.wav", "Off"},
               {"slot not used", "0" + impact, "Off"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int slot = 0; slot < 3; ++slot) setSound(slot, c.slotValue);
    WriteProfileString(kSection, "AllSoundDisable", c.allDisable);
    std::remove(capture_.c_str());
    start();
    lock();
    const Wave wave = pressAndWatch(640, 512, 1);
    EXPECT_GE(wave.pictures, 1);
    EXPECT_EQ(nkvl_test::ReadCapture(capture_).loudest(0), 0);
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }));
    closeFromIconMenu();
    ASSERT_EQ(app_->waitForExit(5s), 0);
  }
}

TEST_F(ProgramTest, CloseIsIgnoredWhileLockedAndTheIconMenuEndsTheProgram) {
  prepare();
  start();
  lock();
  x_.requestClose(windows_.lockWindow()->id);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(windows_.lockWindow());
  EXPECT_FALSE(app_->waitForExit(0ms));
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon().has_value(); }));
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

}  // namespace

// The password dialog and the About box as a person uses them.
TEST_F(DialogsTest, ThePasswordDialogSetsSavesOrChangesNothing) {
  prepare();
  WriteProfileString(kSection, "DefaultPassword", "kvl");
  start();

  // It opens with the current password: a save without typing keeps it.
  screenshot(open(kPasswordItem, password_), "password");
  x_.key(XK_Tab);  // 設定
  x_.key(XK_Tab);  // 保存
  x_.key(XK_space);
  ASSERT_TRUE(closes(password_));
  EXPECT_EQ(profilePassword(), "kvl");

  // Set: kana and ASCII typed over the selected text; the profile stays.
  open(kPasswordItem, password_);
  x_.key(XK_kana_A);
  x_.type(U"カz1");
  x_.key(XK_Return);  // no push button has the focus: IDOK, set
  ASSERT_TRUE(closes(password_));
  EXPECT_EQ(profilePassword(), "kvl") << "a set wrote the profile";
  lock();
  x_.type(U"kvl");
  x_.key(XK_Return);
  x_.sync();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(windows_.lockWindow()) << "the old password still unlocks";
  x_.key(XK_kana_A);
  x_.type(U"カz1");
  x_.key(XK_Return);
  ASSERT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the new password did not unlock";

  // Escape after editing changes nothing.
  open(kPasswordItem, password_);
  x_.type(U"other");
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(password_));
  EXPECT_EQ(profilePassword(), "kvl");

  // Save writes the profile at once.
  open(kPasswordItem, password_);
  x_.type(U"saved");
  x_.key(XK_Tab);
  x_.key(XK_Tab);
  x_.key(XK_Return);  // on the focused 保存
  ASSERT_TRUE(closes(password_));
  EXPECT_TRUE(Eventually([&] { return profilePassword() == "saved"; }));
  closeFromIconMenu();
  EXPECT_EQ(app_->waitForExit(5s), 0);
}

TEST_F(DialogsTest, TheAboutBoxClosesWithOkOrReturnAndTheIconIsInertMeanwhile) {
  prepare();
  start();
  const e2e::WindowInfo box = open(kAboutItem, about_);
  screenshot(box, "about");

  // While it is open the icon does nothing: its menu's commands and its double click.
  pickFromIconMenu(kPasswordItem);
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(password_.box()) << "the icon's menu opened a second dialog";
  const auto icon = windows_.icon();
  ASSERT_TRUE(icon);
  x_.doubleClick(icon->x + icon->width / 2, icon->y + icon->height / 2);
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(windows_.lockWindow()) << "the icon locked under an open dialog";
  EXPECT_TRUE(screenFree());

  // Escape and the frame's close give IDCANCEL, which the About box does not take.
  x_.key(XK_Escape);
  x_.requestClose(box.id);
  x_.sync();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(about_.box()) << "Escape or the close ended the About box";
  x_.click(box.x + 4, box.y + box.height - 4);  // back to the box, which the icon's click had left
  ASSERT_TRUE(Eventually([&] { return x_.focusWindow() == box.id; }));
  x_.key(XK_Return);
  ASSERT_TRUE(closes(about_)) << "Return did not close the About box";

  // Both dialogs are their templates' sizes in one set of dialog units: 129 x 84
  // for the About box, 159 x 36 for the password dialog.
  const e2e::WindowInfo pw = open(kPasswordItem, password_);
  EXPECT_NEAR(box.width * 159.0 / 129.0, pw.width, 3.0);
  EXPECT_NEAR(box.height * 36.0 / 84.0, pw.height, 3.0);
  x_.key(XK_Escape);
  ASSERT_TRUE(closes(password_));

  const e2e::WindowInfo again = open(kAboutItem, about_);
  // OK: 42, 64, 50 x 14 dialog units of the 129 x 84 box.
  x_.click(again.x + again.width * 67 / 129, again.y + again.height * 71 / 84);
  ASSERT_TRUE(closes(about_)) << "OK did not close the About box";
  lock();  // the icon works again
  x_.key(XK_Return);
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); }));
}
