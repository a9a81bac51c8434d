// The whole program on a real X server with a FIFO named in every sound slot: a
// sound start must never wait on it, so the locked screen still draws its waves
// and still opens for the password.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "child_process.h"
#include "desktop.h"
#include "platform/kernel.h"
#include "support/audio_capture.h"
#include "support/requires.h"
#include "support/temp_dir.h"
#include "x_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::Eventually;

constexpr std::uint32_t kDesktop = 0x203040;
constexpr std::uint32_t kField = 0xFF8800;  // the default field colour
constexpr char kSection[] = "Windows-Korvel";
constexpr int kPatternFileSize = 109237;

class FifoSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NKVL_REQUIRE_DISPLAY();
    ASSERT_TRUE(x_.connected());
    x_.mapWindow(0, 0, x_.screenWidth(), x_.screenHeight(), kDesktop, false);
    capture_ = nkvl_test::TestWorkDir() + "/capture.raw";
  }

  std::unique_ptr<e2e::ChildProcess> start(const std::vector<std::string>& args,
                                           const std::map<std::string, std::string>& more = {}) {
    std::map<std::string, std::string> env{
        {"QT_QPA_PLATFORM", "xcb"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture_}};
    env.insert(more.begin(), more.end());
    return std::make_unique<e2e::ChildProcess>(NKVL_PROGRAM, env, args);
  }
  // A first start answers the pattern message and is ended once the pattern file
  // (wherever the profile names it) is whole.
  void makePatternFile() {
    const auto first = start({});
    // Return only once the box has the keyboard focus: before, it would be lost.
    ASSERT_TRUE(Eventually([&] { return boxes_.box() && x_.focusWindow() == boxes_.box()->id; }, 15s))
        << "no pattern message with the keyboard focus";
    x_.key(XK_Return);
    ASSERT_TRUE(Eventually(
        [&] {
          char path[500] = "";
          GetProfileString(kSection, "FieldPatternFile", "", path, sizeof path);
          struct stat st {};
          return path[0] && stat(path, &st) == 0 && st.st_size == kPatternFileSize;
        },
        15s))
        << "no pattern file";
  }

  // A press sets off a wave that is drawn and then cleared.
  bool waveAfterPress(int cx, int cy) {
    x_.click(cx, cy);
    auto lit = [&] {
      const auto box = x_.image(cx - 150, cy - 150, 300, 300);
      return std::count(box.begin(), box.end(), kField) > 0;
    };
    return Eventually(lit, 3s) && Eventually([&] { return !lit(); }, 3s);
  }

  e2e::XClient x_;
  e2e::ProgramWindows windows_{x_, "Windows K.V.L"};
  e2e::ProgramWindows boxes_{x_, "Windows Korvel"};
  std::string capture_;
};

TEST_F(FifoSoundTest, LockedProgramDrawsWavesAndUnlocks) {
  makePatternFile();
  const std::string fifo = nkvl_test::TestWorkDir() + "/slot.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (int slot = 0; slot < 5; ++slot)
    WriteProfileString(kSection, ("ApplicationSound(" + std::to_string(slot) + ")").c_str(), ("1" + fifo).c_str());
  WriteProfileString(kSection, "AllSoundDisable", "Off");
  WriteProfileString(kSection, "DefaultPassword", "kvl");

  const auto app = start({"-o"});
  ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s)) << "not locked";
  for (const auto& [x, y] : {std::pair{400, 400}, {900, 600}, {640, 300}}) {
    SCOPED_TRACE(testing::Message() << "press at " << x << "," << y);
    EXPECT_TRUE(waveAfterPress(x, y)) << "no wave, or it stayed";
  }
  x_.type(U"kvl");
  x_.key(XK_Return);
  EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "the password did not unlock";
  EXPECT_FALSE(app->waitForExit(0ms)) << "the program ended";
  // The program asks for no default sound: the slots stay silent.
  EXPECT_EQ(nkvl_test::ReadCapture(capture_).loudest(0), 0);
}

// The package only recommends the sound library: with sounds set in every slot
// (the ones the package ships) and the library missing, the lock works as ever,
// silent. With the library the same presses are heard.
TEST_F(FifoSoundTest, WithoutTheSoundLibraryTheLockWorksSilently) {
  makePatternFile();
  const std::string sounds = NKVL_SOUND_DIR;
  const char* files[5] = {"hexagon-impact.wav", "octagon-impact.wav", "swarm-impact.wav", "deploy.wav", "vanish.wav"};
  for (int slot = 0; slot < 5; ++slot)
    WriteProfileString(kSection, ("ApplicationSound(" + std::to_string(slot) + ")").c_str(),
                       ("1" + sounds + "/" + files[slot]).c_str());
  WriteProfileString(kSection, "AllSoundDisable", "Off");
  // A file of the library's name that is no library, found before the real one.
  const std::string noLibrary = nkvl_test::TestWorkDir() + "/no-sdl";
  ASSERT_EQ(mkdir(noLibrary.c_str(), 0700), 0);
  nkvl_test::WriteFile(noLibrary + "/libSDL2-2.0.so.0", "");

  for (const bool library : {false, true}) {
    SCOPED_TRACE(library ? "with the sound library" : "without the sound library");
    std::remove(capture_.c_str());
    const auto app = start({"-o"}, library ? std::map<std::string, std::string>{}
                                           : std::map<std::string, std::string>{{"LD_LIBRARY_PATH", noLibrary}});
    ASSERT_TRUE(Eventually([&] { return windows_.lockWindow().has_value(); }, 15s)) << "not locked";
    EXPECT_TRUE(waveAfterPress(500, 400)) << "no wave, or it stayed";
    const auto heard = [&] { return nkvl_test::ReadCapture(capture_).loudest(0) > 0; };
    if (library) {
      EXPECT_TRUE(Eventually(heard, 3s)) << "the impact was not heard";
    }
    x_.key(XK_Return);  // no password set: Return alone unlocks
    EXPECT_TRUE(Eventually([&] { return windows_.icon() && !windows_.lockWindow(); })) << "Return did not unlock";
    EXPECT_FALSE(app->waitForExit(0ms)) << "the program ended";
    if (!library) {
      EXPECT_FALSE(heard()) << "a sound played without the library";
    }
  }
}

}  // namespace
