// sndPlaySound's flags, as they reach the installed sound back end.
#include <gtest/gtest.h>

#include "platform/mmsystem.h"
#include "support/recording_sound_backend.h"

namespace {

using Calls = std::vector<std::string>;

struct Case {
  const char* name;
  UINT flags;
  BOOL result;
  Calls calls;
};

TEST(SndPlaySound, FlagsDecidePlaybackDefaultAndWaiting) {
  const Case cases[] = {
      {"a.wav", SND_ASYNC, TRUE, {"play a.wav or default"}},
      {"a.wav", SND_ASYNC | SND_NODEFAULT, TRUE, {"play a.wav"}},
      {"a.wav", SND_ASYNC | SND_LOOP, TRUE, {"loop a.wav or default"}},
      {"a.wav", SND_SYNC, TRUE, {"play a.wav or default", "wait"}},
      // A looping sound never ends, so waiting for it would never return.
      {"a.wav", SND_SYNC | SND_LOOP, TRUE, {"loop a.wav or default"}},
      // An asynchronous start cannot know yet whether the file plays.
      {"missing.wav", SND_ASYNC, TRUE, {"play missing.wav or default"}},
      {"missing.wav", SND_ASYNC | SND_NODEFAULT, TRUE, {"play missing.wav"}},
      {"missing.wav", SND_SYNC, FALSE, {"play missing.wav or default", "wait"}},
      {"missing.wav", SND_SYNC | SND_NODEFAULT, FALSE, {"play missing.wav", "wait"}},
      {nullptr, SND_ASYNC, TRUE, {"stop"}},
      {nullptr, SND_ASYNC | SND_LOOP, TRUE, {"stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.name ? c.name : "null") << " flags " << c.flags);
    nkvl_test::RecordingSoundBackend backend;
    EXPECT_EQ(sndPlaySound(c.name, c.flags), c.result);
    EXPECT_EQ(backend.calls, c.calls);
  }
}

TEST(SndPlaySound, WithoutBackendIsSilent) {
  ASSERT_EQ(platform::CurrentSoundBackend(), nullptr);
  EXPECT_EQ(sndPlaySound("a.wav", SND_ASYNC), FALSE);
  EXPECT_EQ(sndPlaySound("a.wav", SND_SYNC), FALSE);
  EXPECT_EQ(sndPlaySound(nullptr, SND_ASYNC), TRUE);
}

}  // namespace
