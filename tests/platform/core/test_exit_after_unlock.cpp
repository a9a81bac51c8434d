// --exit-after-unlock: a close request for a lock window minimised after it was
// restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/lock/exit_after_unlock.h"
#include "platform/headless/headless_backend.h"
#include "platform/mmsystem.h"
#include "platform/win.h"
#include "support/recording_sound_backend.h"
#include "support/test_window.h"

namespace {

// The messages posted so far, for any window, in order.
std::vector<MSG> Posted() {
  // GetMessage waits when the queue is empty. The quit message makes it return FALSE once the
  // posted messages are out, which ends the loop. Messages are taken but not dispatched, so a
  // WM_CLOSE is only counted, and the next case starts with an empty queue.
  PostQuitMessage(0);
  std::vector<MSG> out;
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) out.push_back(m);
  return out;
}

TEST(ExitAfterUnlock, OnlyAMinimiseAfterARestoreAsksTheWindowToClose) {
  const struct {
    const char* name;
    bool option;
    bool lockWindow;
    bool refuseLock;
    // The ShowWindow calls in order. Only a restore followed by a minimise may ask for the close.
    std::vector<int> shows;
    bool closes;
  } cases[] = {
      {"locked, then unlocked", true, true, false, {SW_SHOWMINIMIZED, SW_RESTORE, SW_SHOWMINIMIZED}, true},
      {"started locked, then unlocked", true, true, false, {SW_RESTORE, SW_SHOWMINIMIZED}, true},
      {"only ever an icon", true, true, false, {SW_SHOWMINIMIZED, SW_MINIMIZE}, false},
      {"the lock could not be had", true, true, true, {SW_SHOWMINIMIZED, SW_RESTORE, SW_SHOWMINIMIZED}, false},
      {"locked, then hidden", true, true, false, {SW_RESTORE, SW_HIDE}, false},
      {"a window that is no lock", true, false, false, {SW_SHOWMINIMIZED, SW_RESTORE, SW_SHOWMINIMIZED}, false},
      {"without the option", false, true, false, {SW_SHOWMINIMIZED, SW_RESTORE, SW_SHOWMINIMIZED}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetExitAfterUnlock(c.option);
    // Set for each case, before its window is made and shown, so that a refusal does not carry
    // over.
    platform::headless::Instance().lockFailure =
        c.refuseLock ? platform::LockFailure::KeyboardBusy : platform::LockFailure::None;
    // A topmost popup as large as the desktop is a lock.
    HWND h = c.lockWindow ? nkvl_test::MakeTestWindow(1024, 768, WS_EX_TOPMOST) : nkvl_test::MakeTestWindow(64, 64);
    ASSERT_NE(h, nullptr);
    for (int show : c.shows) ShowWindow(h, show);
    int closes = 0;
    // Adds 1 for each WM_CLOSE to this window, so a second request would fail the test too.
    for (const MSG& m : Posted()) closes += m.hwnd == h && m.message == WM_CLOSE;
    EXPECT_EQ(closes, c.closes ? 1 : 0);
    DestroyWindow(h);
  }
  // The option belongs to no window and would stay on for later tests.
  platform::SetExitAfterUnlock(false);
}

// The end of the run waits for the unlock's sound, and for no other.
TEST(ExitAfterUnlock, TheEndWaitsOnlyForASoundAskedForAfterTheUnlock) {
  const struct {
    const char* name;
    bool option;
    std::vector<int> shows;  // a sound is asked for after each of these
    std::vector<bool> sounds;
    bool waits;
  } cases[] = {
      {"the unlock's sound", true, {SW_RESTORE, SW_SHOWMINIMIZED}, {false, true}, true},
      {"a press's sound, none at the unlock", true, {SW_RESTORE, SW_SHOWMINIMIZED}, {true, false}, false},
      {"no sound at all", true, {SW_RESTORE, SW_SHOWMINIMIZED}, {false, false}, false},
      {"never unlocked", true, {SW_SHOWMINIMIZED, SW_MINIMIZE}, {true, true}, false},
      {"without the option", false, {SW_RESTORE, SW_SHOWMINIMIZED}, {false, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nkvl_test::RecordingSoundBackend sound;
    platform::SetExitAfterUnlock(c.option);
    platform::headless::Instance().lockFailure = platform::LockFailure::None;
    HWND h = nkvl_test::MakeTestWindow(1024, 768, WS_EX_TOPMOST);
    ASSERT_NE(h, nullptr);
    for (std::size_t i = 0; i < c.shows.size(); ++i) {
      ShowWindow(h, c.shows[i]);
      if (c.sounds[i]) sndPlaySound("a.wav", SND_ASYNC);
    }
    Posted();
    DestroyWindow(h);
    platform::LetUnlockSoundEnd();
    EXPECT_EQ(std::count(sound.calls.begin(), sound.calls.end(), "wait"), c.waits ? 1 : 0);
  }
  platform::SetExitAfterUnlock(false);
}

}  // namespace
