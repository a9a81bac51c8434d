// The whole program on a real X server and its sounds: a FIFO named in every sound
// slot never holds the lock up, the lock works silently without the sound library,
// and a run that ends at the unlock lets the unlock's sound play first.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "program_fixture.h"
#include "support/audio_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

using FifoSoundTest = e2e::ProgramTest;

TEST_F(FifoSoundTest, LockedProgramDrawsWavesAndUnlocks) {
  prepare();
  const std::string fifo = nkvl_test::TestWorkDir() + "/slot.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (int slot = 0; slot < 5; ++slot) setSound(slot, "1" + fifo);
  WriteProfileString(e2e::kSection, profile::kAllSoundDisableKey, "Off");
  WriteProfileString(e2e::kSection, profile::kPasswordKey, "kvl");

  start({"-o"});
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s)) << "not locked";
  for (const auto& [x, y] : {std::pair{400, 400}, {900, 600}, {640, 300}}) {
    SCOPED_TRACE(testing::Message() << "press at " << x << "," << y);
    const Wave wave = pressAndWatch(x, y, 1);
    EXPECT_GE(wave.pictures, 1) << "no wave";
    EXPECT_TRUE(wave.cleanAfter) << "the wave stayed";
  }
  unlockWith(U"kvl");
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the password did not unlock";
  EXPECT_FALSE(app_->waitForExit(0ms)) << "the program ended";
  // The program asks for no default sound: the slots stay silent.
  EXPECT_EQ(nkvl_test::ReadCapture(capture_).loudest(0), 0);
}

// The package only recommends the sound library: with sounds set in every slot
// (the ones the package ships) and the library missing, the lock works as ever,
// silent. With the library the same presses are heard.
TEST_F(FifoSoundTest, WithoutTheSoundLibraryTheLockWorksSilently) {
  prepare();
  const std::string sounds = NKVL_SOUND_DIR;
  const char* files[5] = {"hexagon-impact.wav", "octagon-impact.wav", "swarm-impact.wav", "deploy.wav", "vanish.wav"};
  for (int slot = 0; slot < 5; ++slot) setSound(slot, "1" + sounds + "/" + files[slot]);
  WriteProfileString(e2e::kSection, profile::kAllSoundDisableKey, "Off");
  // A file of the library's name that is no library, found before the real one.
  const std::string noLibrary = nkvl_test::TestWorkDir() + "/no-sdl";
  ASSERT_EQ(mkdir(noLibrary.c_str(), 0700), 0);
  nkvl_test::WriteFile(noLibrary + "/libSDL2-2.0.so.0", "");

  for (const bool library : {false, true}) {
    SCOPED_TRACE(library ? "with the sound library" : "without the sound library");
    std::remove(capture_.c_str());
    if (library) {
      env_.erase("LD_LIBRARY_PATH");
    } else {
      env_["LD_LIBRARY_PATH"] = noLibrary;
    }
    start({"-o"});
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s)) << "not locked";
    const Wave wave = pressAndWatch(500, 400, 1);
    EXPECT_GE(wave.pictures, 1) << "no wave";
    EXPECT_TRUE(wave.cleanAfter) << "the wave stayed";
    const auto heard = [&] { return nkvl_test::ReadCapture(capture_).loudest(0) > 0; };
    if (library) {
      EXPECT_TRUE(Eventually(heard, 3s)) << "the impact was not heard";
    }
    x_.key(XK_Return);  // no password set: Return alone unlocks
    EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "Return did not unlock";
    EXPECT_FALSE(app_->waitForExit(0ms)) << "the program ended";
    if (!library) {
      EXPECT_FALSE(heard()) << "a sound played without the library";
    }
  }
}

// An auto-lock run ends at the unlock: the vanish sound is heard whole every time,
// and without one the program ends at once (a press's long sound is cut).
using UnlockSoundTest = e2e::ProgramTest;

TEST_F(UnlockSoundTest, WithExitAfterUnlockTheVanishSoundPlaysWholeBeforeTheEnd) {
  prepare();
  const std::string vanish = nkvl_test::TestWorkDir() + "/vanish.wav";
  constexpr int kVanishMs = 300;
  nkvl_test::WriteSquareWave(vanish, kVanishMs, 6000);
  setSound(4, "1" + vanish);
  WriteProfileString(e2e::kSection, profile::kAllSoundDisableKey, "Off");
  constexpr int kUnlocks = 20;
  int whole = 0;
  for (int run = 0; run < kUnlocks; ++run) {
    SCOPED_TRACE(testing::Message() << "unlock " << run + 1);
    std::remove(capture_.c_str());
    start({"-o", "--exit-after-unlock"});
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s)) << "not locked";
    x_.key(XK_Return);  // no password set: Return alone unlocks
    ASSERT_EQ(app_->waitForExit(10s), 0);
    const nkvl_test::Capture c = nkvl_test::ReadCapture(capture_);
    // From its first sample to its last (the resampled square wave crosses zero
    // between), within a millisecond or two of the resampler's edges.
    const std::size_t from = c.startOfSound(0, 1000);
    const std::size_t heard = c.endOfSound(from, 1000) - from;
    EXPECT_GE(heard + nkvl_test::Frames(2), nkvl_test::Frames(kVanishMs)) << heard << " frames of the sound heard";
    whole += heard + nkvl_test::Frames(2) >= nkvl_test::Frames(kVanishMs);
  }
  EXPECT_EQ(whole, kUnlocks);

  // No vanish sound: the end waits for no other sound.
  const std::string impact = nkvl_test::TestWorkDir() + "/impact.wav";
  nkvl_test::WriteSquareWave(impact, 20000, 20000);
  for (int slot = 0; slot < 3; ++slot) setSound(slot, "1" + impact);
  setSound(4, "0" + vanish);
  std::remove(capture_.c_str());
  start({"-o", "--exit-after-unlock"});
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s)) << "not locked";
  ASSERT_TRUE(lockHandledInput());
  ASSERT_TRUE(Eventually([&] { return nkvl_test::ReadCapture(capture_).loudest(0) > 15000; })) << "no impact sound";
  x_.key(XK_Return);
  EXPECT_EQ(app_->waitForExit(10s), 0) << "the end waited for the impact sound";
}

}  // namespace
