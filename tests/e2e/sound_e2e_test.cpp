// The whole program on a real X server with a FIFO named in every sound slot: a
// sound start must never wait on it, so the locked screen still draws its waves
// and still opens for the password.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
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

}  // namespace
