// The SDL back end's real output, captured with SDL's disk driver: it writes what
// the device plays, in the device format (16-bit stereo, 44100 Hz), at real-time
// pace.
#include "platform/audio/sdl_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/mmsystem.h"
#include "support/audio_capture.h"
#include "support/temp_dir.h"

namespace {

using nkvl_test::Capture;
using nkvl_test::Frames;
using nkvl_test::ReadCapture;
using nkvl_test::WriteSquareWave;

// What may already sit between the device and the capture file when a call
// returns: the buffer being written, the next one and stdio's buffer (1024 frames
// each).
constexpr std::size_t kSlackFrames = 3 * 1024;

class SdlSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    capturePath_ = nkvl_test::TestWorkDir() + "/capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capturePath_.c_str(), 1);
    backend_.emplace();
    ASSERT_TRUE(backend_->hasDevice());
    platform::SetSoundBackend(&*backend_);
  }
  void TearDown() override {
    platform::SetSoundBackend(nullptr);
    backend_.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }

  Capture capture() const { return ReadCapture(capturePath_); }

  // Reads the capture until `done` holds, without touching the sound API or
  // sleeping: the thread is as busy as in a click's animation. Gives up after 5 s.
  Capture spinUntil(const std::function<bool(const Capture&)>& done) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Capture c = capture();
    while (!done(c) && std::chrono::steady_clock::now() < deadline) c = capture();
    return c;
  }

  // Frames until `done`, then `ms` more.
  Capture spinFor(std::size_t from, int ms) const {
    return spinUntil([&](const Capture& c) { return c.frames() >= from + Frames(ms); });
  }

  std::string capturePath_;
  std::optional<platform::audio::SdlSoundBackend> backend_;
};

TEST_F(SdlSoundTest, WaveFilePlaysWholeWhileCallerIsBusy) {
  // The program passes code page 932 bytes: "音.wav".
  WriteSquareWave(nkvl_test::TestWorkDir() + "/\xE9\x9F\xB3.wav", 300, 20000);
  const std::size_t calledAt = capture().frames();
  ASSERT_EQ(sndPlaySound("\x89\xB9.wav", SND_ASYNC | SND_NODEFAULT), TRUE);
  const Capture c = spinUntil([](const Capture& c) {
    const std::size_t end = c.endOfSound(0);
    return end > 0 && c.frames() >= end + Frames(100);
  });
  const std::size_t start = c.startOfSound(0);
  EXPECT_LT(start, calledAt + kSlackFrames + Frames(50)) << "starts at once";
  // Louder than the default sound, the whole length, tail included, and once.
  EXPECT_GT(c.loudest(0), 15000);
  EXPECT_NEAR(double(c.endOfSound(0) - start), double(Frames(300)), double(Frames(5)));
}

TEST_F(SdlSoundTest, UnplayableFileIsSilentOnlyWithNoDefault) {
  nkvl_test::WriteFile("broken.wav", "RIFF but not a wave");
  for (const char* name : {"missing.wav", "broken.wav"}) {
    ASSERT_EQ(sndPlaySound(name, SND_ASYNC | SND_NODEFAULT), FALSE) << name;
  }
  Capture c = spinFor(0, 300);
  EXPECT_EQ(c.loudest(0), 0);

  const std::size_t from = c.frames();
  ASSERT_EQ(sndPlaySound("missing.wav", SND_ASYNC), FALSE);
  c = spinUntil([from](const Capture& c) {
    const std::size_t end = c.endOfSound(from);
    return end > from && c.frames() >= end + Frames(100);
  });
  // The default sound: 150 ms at under a third of full scale.
  EXPECT_NEAR(double(c.endOfSound(from) - c.startOfSound(from)), double(Frames(150)), double(Frames(5)));
  EXPECT_GT(c.loudest(from), 5000);
  EXPECT_LT(c.loudest(from), 11000);
}

TEST_F(SdlSoundTest, StopEndsLoopingSound) {
  WriteSquareWave("loop.wav", 100, 8000);
  ASSERT_EQ(sndPlaySound("loop.wav", SND_ASYNC | SND_NODEFAULT | SND_LOOP), TRUE);
  // Three times the file's length: it repeats.
  Capture c = spinUntil([](const Capture& c) { return c.loudFrames(0) >= Frames(300); });
  ASSERT_GE(c.loudFrames(0), Frames(300));
  ASSERT_EQ(sndPlaySound(nullptr, SND_ASYNC), TRUE);
  const std::size_t stoppedAt = capture().frames();
  c = spinFor(stoppedAt + kSlackFrames, 300);
  EXPECT_EQ(c.loudest(stoppedAt + kSlackFrames), 0);
}

TEST_F(SdlSoundTest, NewSoundReplacesLoopingSound) {
  WriteSquareWave("quiet.wav", 100, 6000);
  WriteSquareWave("loud.wav", 200, 20000);
  ASSERT_EQ(sndPlaySound("quiet.wav", SND_ASYNC | SND_NODEFAULT | SND_LOOP), TRUE);
  spinUntil([](const Capture& c) { return c.loudFrames(0) >= Frames(150); });
  ASSERT_EQ(sndPlaySound("loud.wav", SND_ASYNC | SND_NODEFAULT), TRUE);
  const std::size_t replacedAt = capture().frames();
  const Capture c = spinUntil([replacedAt](const Capture& c) {
    const std::size_t end = c.endOfSound(replacedAt, 15000);
    return end > replacedAt && c.frames() >= end + Frames(300);
  });
  const std::size_t end = c.endOfSound(replacedAt, 15000);
  EXPECT_NEAR(double(end - c.startOfSound(replacedAt, 15000)), double(Frames(200)), double(Frames(5)));
  // The quiet loop does not come back after the new sound.
  EXPECT_EQ(c.loudest(end + Frames(5)), 0);
}

TEST_F(SdlSoundTest, SyncPlayReturnsAfterTheSound) {
  WriteSquareWave("short.wav", 200, 8000);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(sndPlaySound("short.wav", SND_SYNC | SND_NODEFAULT), TRUE);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
}

TEST(SdlSoundWithoutDevice, EverythingIsSilentAndReturns) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  platform::audio::SdlSoundBackend backend;
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(backend.hasDevice());
  platform::SetSoundBackend(&backend);
  WriteSquareWave("a.wav", 100, 8000);
  EXPECT_EQ(sndPlaySound("a.wav", SND_ASYNC | SND_NODEFAULT), FALSE);
  EXPECT_EQ(sndPlaySound("a.wav", SND_SYNC), FALSE);
  EXPECT_EQ(sndPlaySound("a.wav", SND_ASYNC | SND_LOOP), FALSE);
  EXPECT_EQ(sndPlaySound(nullptr, SND_ASYNC), TRUE);
  platform::SetSoundBackend(nullptr);
}

}  // namespace
