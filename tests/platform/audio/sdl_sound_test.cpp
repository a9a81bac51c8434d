// The SDL back end's real output, captured with SDL's disk driver: it writes what
// the device plays, in the device format (16-bit stereo, 44100 Hz), at real-time
// pace, into a capture file started afresh whenever the device opens (here: for
// the first sound of each test).
#include "platform/audio/sdl_sound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/mmsystem.h"
#include "support/audio_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nkvl_test::Capture;
using nkvl_test::Frames;
using nkvl_test::WriteSquareWave;

// What may already sit between the device and the capture file when a call
// returns: the buffer being written, the next one and stdio's buffer (1024 frames
// each).
constexpr std::size_t kSlackFrames = 3 * 1024;
// A call that takes longer than this hangs: it is no speed goal.
constexpr auto kHang = 1s;

std::size_t ThreadCount() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}

class SdlSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    capturePath_ = nkvl_test::TestWorkDir() + "/capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capturePath_.c_str(), 1);
    install();
  }
  void TearDown() override {
    platform::SetSoundBackend(nullptr);
    backend_.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  void install(std::chrono::milliseconds idleClose = platform::audio::kIdleClose) {
    platform::SetSoundBackend(nullptr);
    backend_.reset();
    backend_.emplace(idleClose);
    platform::SetSoundBackend(&*backend_);
  }

  Capture capture() const { return nkvl_test::ReadCapture(capturePath_); }

  // Reads the capture until `done` holds, without touching the sound API or
  // sleeping: the thread is as busy as in a click's animation. Gives up after 5 s.
  Capture spinUntil(const std::function<bool(const Capture&)>& done) const {
    const auto deadline = Clock::now() + 5s;
    Capture c = capture();
    while (!done(c) && Clock::now() < deadline) c = capture();
    return c;
  }
  // Until a sound louder than `above` has begun after `from` and ended, and `ms` more.
  Capture spinPastSound(std::size_t from, int above = 0, int ms = 100) const {
    return spinUntil([=](const Capture& c) {
      const std::size_t end = c.endOfSound(from, above);
      return end > from && c.frames() >= end + Frames(ms);
    });
  }

  // The call, which must return at once.
  BOOL call(const char* name, UINT flags) {
    const auto start = Clock::now();
    const BOOL result = sndPlaySound(name, flags);
    EXPECT_LT(Clock::now() - start, kHang) << "sndPlaySound did not return";
    return result;
  }

  std::string capturePath_;
  std::optional<platform::audio::SdlSoundBackend> backend_;
};

TEST_F(SdlSoundTest, WaveFilePlaysWholeWhileCallerIsBusy) {
  // The program passes code page 932 bytes: "音.wav".
  WriteSquareWave(nkvl_test::TestWorkDir() + "/\xE9\x9F\xB3.wav", 300, 20000);
  ASSERT_EQ(call("\x89\xB9.wav", SND_ASYNC | SND_NODEFAULT), TRUE);
  const Capture c = spinPastSound(0);
  // The device opened for this sound: it starts with the capture. Louder than the
  // default sound, the whole length, tail included, and once.
  const std::size_t start = c.startOfSound(0);
  EXPECT_LT(start, kSlackFrames + Frames(50));
  EXPECT_GT(c.loudest(0), 15000);
  EXPECT_NEAR(double(c.endOfSound(0) - start), double(Frames(300)), double(Frames(5)));
}

TEST_F(SdlSoundTest, FileThatIsNoSoundGivesSilenceOrTheDefaultSoundAtOnce) {
  const std::string dir = nkvl_test::TestWorkDir();
  nkvl_test::WriteFile(dir + "/broken.wav", "RIFF but not a wave");
  ASSERT_EQ(mkfifo((dir + "/fifo.wav").c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/folder.wav");
  // Over the size cap: a valid header at the start of a sparse file.
  WriteSquareWave(dir + "/huge.wav", 100, 20000);
  std::filesystem::resize_file(dir + "/huge.wav", platform::audio::kMaxSoundFileBytes + 1);
  // A FIFO that has a writer, which a blocking read would wait on for ever.
  ASSERT_EQ(mkfifo((dir + "/held.wav").c_str(), 0600), 0);
  const int writer = open((dir + "/held.wav").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);

  // The device open (a sound ends each round), so that a silence is one the
  // capture went on through, not a capture that stopped.
  ASSERT_EQ(call("missing.wav", SND_ASYNC), TRUE);
  spinPastSound(0);
  for (const std::string& name : {dir + "/missing.wav", dir + "/broken.wav", dir + "/fifo.wav", dir + "/held.wav",
                                  dir + "/folder.wav", std::string("/dev/zero"), dir + "/huge.wav"}) {
    SCOPED_TRACE(name);
    std::size_t from = capture().frames();
    EXPECT_EQ(call(name.c_str(), SND_ASYNC | SND_NODEFAULT), TRUE);
    EXPECT_EQ(call(name.c_str(), SND_SYNC | SND_NODEFAULT), FALSE);
    const Capture quiet = spinUntil([&](const Capture& c) { return c.frames() >= from + kSlackFrames + Frames(200); });
    ASSERT_GE(quiet.frames(), from + kSlackFrames + Frames(200)) << "the capture stopped: no silence shown";
    EXPECT_EQ(quiet.loudest(from), 0);

    from = capture().frames();
    EXPECT_EQ(call(name.c_str(), SND_ASYNC), TRUE);
    const Capture c = spinPastSound(from);
    // The default sound: 150 ms at under a third of full scale.
    EXPECT_NEAR(double(c.endOfSound(from) - c.startOfSound(from)), double(Frames(150)), double(Frames(5)));
    EXPECT_GT(c.loudest(from), 5000);
    EXPECT_LT(c.loudest(from), 11000);
  }
  close(writer);
}

TEST_F(SdlSoundTest, HeaderDeclaringMoreThanTheFileHoldsPlaysWhatIsThere) {
  std::string bytes = nkvl_test::WaveBytes(nkvl_test::SquareWave(200, 20000), 22050, 1);
  bytes.replace(40, 4, "\x00\x00\x00\x80", 4);  // the data chunk declares 2 GB
  nkvl_test::WriteFile("liar.wav", bytes);
  const auto start = Clock::now();
  EXPECT_EQ(sndPlaySound("liar.wav", SND_SYNC | SND_NODEFAULT), TRUE);
  EXPECT_LT(Clock::now() - start, 200ms + kHang);
  const Capture c = spinPastSound(0);
  EXPECT_NEAR(double(c.endOfSound(0) - c.startOfSound(0)), double(Frames(200)), double(Frames(5)));
}

// A file played a moment ago is kept, but only while it is the same file unchanged.
TEST_F(SdlSoundTest, FileChangedOnDiskPlaysWhatItHoldsNow) {
  WriteSquareWave("a.wav", 150, 20000);
  ASSERT_EQ(sndPlaySound("a.wav", SND_SYNC | SND_NODEFAULT), TRUE);
  // Rewritten in place at the same size, later (the file's time tells it apart).
  std::this_thread::sleep_for(50ms);
  WriteSquareWave("a.wav", 150, 8000);
  std::size_t from = capture().frames();
  ASSERT_EQ(sndPlaySound("a.wav", SND_SYNC | SND_NODEFAULT), TRUE);
  Capture c = spinPastSound(from);
  // (Resampled, a square wave overshoots its level by a fifth at the edges.)
  EXPECT_GT(c.loudFrames(from, 5000), Frames(100));
  EXPECT_EQ(c.loudFrames(from, 15000), 0u) << "the old content played";
  // Replaced by another file under the same name.
  WriteSquareWave("b.wav", 150, 14000);
  std::filesystem::rename("b.wav", "a.wav");
  from = c.frames();
  ASSERT_EQ(sndPlaySound("a.wav", SND_SYNC | SND_NODEFAULT), TRUE);
  c = spinPastSound(from);
  EXPECT_GT(c.loudFrames(from, 10000), Frames(100));
  EXPECT_EQ(c.loudFrames(from, 19000), 0u) << "the old file played";
  // Gone: nothing plays, although the sound was kept.
  std::filesystem::remove("a.wav");
  EXPECT_EQ(sndPlaySound("a.wav", SND_SYNC | SND_NODEFAULT), FALSE);
}

TEST_F(SdlSoundTest, StopEndsLoopingSound) {
  WriteSquareWave("loop.wav", 100, 8000);
  ASSERT_EQ(call("loop.wav", SND_ASYNC | SND_NODEFAULT | SND_LOOP), TRUE);
  // Three times the file's length: it repeats.
  Capture c = spinUntil([](const Capture& c) { return c.loudFrames(0) >= Frames(300); });
  ASSERT_GE(c.loudFrames(0), Frames(300));
  ASSERT_EQ(call(nullptr, SND_ASYNC), TRUE);
  const std::size_t stoppedAt = capture().frames() + kSlackFrames;
  c = spinUntil([&](const Capture& c) { return c.frames() >= stoppedAt + Frames(300); });
  EXPECT_GE(c.frames(), stoppedAt + Frames(300)) << "the device stays open for a while";
  EXPECT_EQ(c.loudest(stoppedAt), 0);
}

TEST_F(SdlSoundTest, NewSoundReplacesLoopingSound) {
  WriteSquareWave("quiet.wav", 100, 6000);
  WriteSquareWave("loud.wav", 200, 20000);
  ASSERT_EQ(call("quiet.wav", SND_ASYNC | SND_NODEFAULT | SND_LOOP), TRUE);
  spinUntil([](const Capture& c) { return c.loudFrames(0) >= Frames(150); });
  ASSERT_EQ(call("loud.wav", SND_ASYNC | SND_NODEFAULT), TRUE);
  const std::size_t replacedAt = capture().frames();
  const Capture c = spinPastSound(replacedAt, 15000, 300);
  const std::size_t end = c.endOfSound(replacedAt, 15000);
  EXPECT_NEAR(double(end - c.startOfSound(replacedAt, 15000)), double(Frames(200)), double(Frames(5)));
  // The quiet loop does not come back after the new sound.
  EXPECT_EQ(c.loudest(end + Frames(5)), 0);
}

TEST_F(SdlSoundTest, SyncPlayReturnsAfterTheSound) {
  WriteSquareWave("short.wav", 200, 8000);
  const auto started = Clock::now();
  ASSERT_EQ(sndPlaySound("short.wav", SND_SYNC | SND_NODEFAULT), TRUE);
  EXPECT_GE(Clock::now() - started, 200ms);
  // The default sound stands in for a file that cannot be played, and is waited for.
  const auto again = Clock::now();
  ASSERT_EQ(sndPlaySound("missing.wav", SND_SYNC), FALSE);
  EXPECT_GE(Clock::now() - again, 150ms);
}

TEST_F(SdlSoundTest, DeviceClosesWhenIdleAndOpensForTheNextSound) {
  install(300ms);
  const std::size_t threadsBefore = ThreadCount();
  WriteSquareWave("a.wav", 100, 20000);
  ASSERT_EQ(call("a.wav", SND_ASYNC | SND_NODEFAULT), TRUE);
  spinPastSound(0);
  EXPECT_GT(ThreadCount(), threadsBefore) << "the device's audio thread";

  // Idle: the device closes and every thread of the sound side ends.
  const auto deadline = Clock::now() + 3s;
  while (ThreadCount() > threadsBefore && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ThreadCount(), threadsBefore);
  const std::size_t closedAt = capture().frames();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(capture().frames(), closedAt) << "the device still plays";

  // The next sound opens it again, and with it a new capture file.
  std::filesystem::remove(capturePath_);
  WriteSquareWave("b.wav", 150, 20000);
  ASSERT_EQ(call("b.wav", SND_ASYNC | SND_NODEFAULT), TRUE);
  const Capture c = spinPastSound(0);
  EXPECT_NEAR(double(c.endOfSound(0) - c.startOfSound(0)), double(Frames(150)), double(Frames(5)));
}

// Run with the machine's own audio (none on a test machine): whatever is found,
// nothing reaches stderr, and without a device every call returns.
TEST(SdlSoundWithoutDevice, SilentQuietAndNeverHangs) {
  WriteSquareWave("a.wav", 100, 0);  // silence, should a real device play it
  const char* drivers[] = {"no-such-driver", nullptr};
  for (const char* driver : drivers) {
    SCOPED_TRACE(driver ? driver : "the machine's own");
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    driver ? setenv("SDL_AUDIODRIVER", driver, 1) : unsetenv("SDL_AUDIODRIVER");
    const std::string errors = nkvl_test::TestWorkDir() + "/stderr.txt";
    fflush(stderr);
    const int savedErr = dup(2);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    {
      platform::audio::SdlSoundBackend backend;
      platform::SetSoundBackend(&backend);
      const auto start = Clock::now();
      const BOOL sync = sndPlaySound("a.wav", SND_SYNC | SND_NODEFAULT);
      EXPECT_EQ(sndPlaySound("a.wav", SND_ASYNC), TRUE);
      EXPECT_EQ(sndPlaySound("a.wav", SND_ASYNC | SND_LOOP), TRUE);
      EXPECT_EQ(sndPlaySound(nullptr, SND_ASYNC), TRUE);
      EXPECT_LT(Clock::now() - start, kHang);
      if (driver) {
        EXPECT_EQ(sync, FALSE);
      }
      platform::SetSoundBackend(nullptr);
    }
    fflush(stderr);
    dup2(savedErr, 2);
    close(savedErr);
    close(file);
    saved ? setenv("SDL_AUDIODRIVER", saved->c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(nkvl_test::ReadFile(errors), "");
  }
}

}  // namespace
