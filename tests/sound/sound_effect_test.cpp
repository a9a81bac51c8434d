// The sound slots: their profile keys, and which slot plays how.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/profile_keys.h"
#include "sound/SNDEFECT.h"
#include "support/profile.h"
#include "support/recording_sound_backend.h"
#include "support/temp_dir.h"

namespace {

using nkvl_test::WinIni;
using profile::kAllSoundDisableKey;
using profile::kSection;
// A slot's index here is also its number in the profile key and in PlaySound and LoopSound.
const char* const kNames[5] = {"impact 0", "impact 1", "impact 2", "deploy", "vanish"};

std::string SlotKey(int i) { return nkvl_test::SlotKey(profile::kSoundKeyFormat, i); }

// An absent key reads as "<missing>", so it can't be mistaken for one that holds "0" or "Off".
std::string Get(const std::string& key) { return nkvl_test::ProfileValue(key, "<missing>"); }
void Put(const std::string& key, const std::string& value) { WriteProfileString(kSection, key.c_str(), value.c_str()); }

// The constructor reads the profile, so a test must Put its values before it calls this.
std::unique_ptr<SoundEffect> Load() {
  return std::make_unique<SoundEffect>(nullptr, nullptr, kSection, kNames, 5);
}

// With no keys stored beforehand, the constructor itself has to write the defaults: "0" for each
// slot and "Off" for the master switch.
TEST(SoundSettings, FirstStartWritesEveryKeyInOrder) {
  const char* const section = kSection;
  const auto effect = std::make_unique<SoundEffect>(nullptr, nullptr, section, kNames, 5);
  EXPECT_EQ(effect->SoundNum, 5);
  EXPECT_EQ(effect->AllStop, 0);
  EXPECT_EQ(effect->dlgnow, 0);
  EXPECT_STREQ(effect->ininame, section);
  // EXPECT_NE on two char pointers compares addresses. Together with the line above it shows that
  // the object keeps its own copy of the text; the slot names below are checked the same way.
  EXPECT_NE(effect->ininame, section);
  for (int i = 0; i < 5; ++i) {
    const SoundFile& slot = effect->soundSet[i];
    EXPECT_STREQ(slot.SoundName, kNames[i]);
    EXPECT_NE(slot.SoundName, kNames[i]);
    EXPECT_STREQ(slot.FileName, "");
    EXPECT_EQ(slot.SoundOnOff, 0);
    EXPECT_EQ(Get(SlotKey(i)), "0");
  }
  EXPECT_EQ(Get(kAllSoundDisableKey), "Off");
  const std::string ini = WinIni();
  std::size_t at = 0;
  // Each search starts where the last key was found, so a key written ahead of its predecessor is
  // not found and the assertion stops the test.
  for (const std::string& key :
       {SlotKey(0), SlotKey(1), SlotKey(2), SlotKey(3), SlotKey(4), std::string(kAllSoundDisableKey)}) {
    const std::size_t next = ini.find(key, at);
    ASSERT_NE(next, std::string::npos) << key << " in order in\n" << ini;
    at = next;
  }
}

// One empty slot among four filled ones is enough to make loading write: slot 2 becomes "0", the
// filled slot 1 keeps its value, and the absent master switch is written as "Off".
TEST(SoundSettings, EmptySlotValueCountsAsMissing) {
  for (int i = 0; i < 5; ++i) Put(SlotKey(i), i == 2 ? "" : "1/snd/a.wav");
  const auto effect = Load();
  EXPECT_EQ(effect->soundSet[2].SoundOnOff, 0);
  EXPECT_STREQ(effect->soundSet[2].FileName, "");
  EXPECT_EQ(Get(SlotKey(2)), "0");
  EXPECT_EQ(Get(SlotKey(1)), "1/snd/a.wav");
  EXPECT_EQ(Get(kAllSoundDisableKey), "Off");
}

TEST(SoundSettings, CompleteSlotsWithoutMasterSwitchWriteNothing) {
  for (int i = 0; i < 5; ++i) Put(SlotKey(i), "1/snd/a.wav");
  // Comparing the whole file also catches a key added under a name this test doesn't ask for. The
  // master switch is absent here, yet it reads as off and stays unwritten because no slot was
  // missing.
  const std::string before = WinIni();
  const auto effect = Load();
  EXPECT_EQ(effect->AllStop, 0);
  EXPECT_EQ(WinIni(), before);
}

TEST(SoundSettings, FlagCharacterAndPathOfEachSlotAndHowTheyAreSaved) {
  struct Case {
    const char* stored;
    std::int16_t onOff;
    const char* fileName;
    const char* saved;
  };
  // The first character is the flag and is cut off whatever it is; only '1' means on. So
  // "C:\snd\d.wav" loses its drive letter, loads as off with ":\snd\d.wav", and is saved as
  // "0:\snd\d.wav".
  const Case cases[5] = {
      {"1/snd/a.wav", 1, "/snd/a.wav", "1/snd/a.wav"},
      {"1", 1, "", "1"},
      {"0/snd/b.wav", 0, "/snd/b.wav", "0/snd/b.wav"},
      {"Y/snd/c.wav", 0, "/snd/c.wav", "0/snd/c.wav"},
      {"C:\\snd\\d.wav", 0, ":\\snd\\d.wav", "0:\\snd\\d.wav"},
  };
  for (int i = 0; i < 5; ++i) Put(SlotKey(i), cases[i].stored);
  Put(kAllSoundDisableKey, "On");
  const auto effect = Load();
  // The stored switch is turned back after loading, so the "On" expected at the end can only come
  // from saving AllStop, not from the value put there earlier.
  Put(kAllSoundDisableKey, "Off");
  effect->SaveSoundSetting();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(cases[i].stored);
    EXPECT_EQ(effect->soundSet[i].SoundOnOff, cases[i].onOff);
    EXPECT_STREQ(effect->soundSet[i].FileName, cases[i].fileName);
    EXPECT_EQ(Get(SlotKey(i)), cases[i].saved);
  }
  EXPECT_EQ(effect->AllStop, 1);
  EXPECT_EQ(Get(kAllSoundDisableKey), "On");
}

TEST(SoundSettings, MasterSwitchIsOnOnlyForExactlyOn) {
  // The slots are all filled, so that loading finds complete settings and only the master switch
  // varies between the cases.
  for (int i = 0; i < 5; ++i) Put(SlotKey(i), "0");
  const std::pair<const char*, std::int16_t> cases[] = {{"On", 1}, {"on", 0}, {"ON", 0}, {"Off", 0}, {"1", 0}, {"", 0}};
  for (const auto& [value, allStop] : cases) {
    SCOPED_TRACE(value);
    Put(kAllSoundDisableKey, value);
    EXPECT_EQ(Load()->AllStop, allStop);
  }
}

TEST(SoundSettings, LongestPathIsSavedAndReadBackWhole) {
  const auto effect = Load();
  // The slash and 498 letters make 499 characters, the most a slot's path holds; with the flag in
  // front, the profile value is 500 long.
  const std::string path = "/" + std::string(498, 'p');
  std::snprintf(effect->soundSet[3].FileName, sizeof effect->soundSet[3].FileName, "%s", path.c_str());
  effect->soundSet[3].SoundOnOff = 1;
  effect->SaveSoundSetting();
  EXPECT_EQ(Get(SlotKey(3)), "1" + path);
  EXPECT_STREQ(Load()->soundSet[3].FileName, path.c_str());

  // A longer hand-written value is cut to what a slot holds.
  Put(SlotKey(3), "1" + std::string(700, 'q'));
  // Of the 701 stored characters the first is the flag, and 499 of the 700 letters that follow are
  // kept.
  EXPECT_EQ(std::string(Load()->soundSet[3].FileName), std::string(499, 'q'));
}

// What the settings dialog does: the slots copied into a backup, changed, and
// copied back on cancel. Each copy owns its name (the sanitizers catch a double
// release when the backup goes).
TEST(SoundSettings, SlotsCopyIntoABackupAndBackAsValues) {
  const auto effect = Load();
  std::snprintf(effect->soundSet[1].FileName, sizeof effect->soundSet[1].FileName, "/snd/kept.wav");
  effect->soundSet[1].SoundOnOff = 1;
  {
    auto backup = std::make_unique<SoundFile[]>(5);
    for (int i = 0; i < 5; ++i) backup[i] = effect->soundSet[i];
    EXPECT_STREQ(backup[1].SoundName, kNames[1]);
    EXPECT_NE(backup[1].SoundName, effect->soundSet[1].SoundName) << "the copy shares the name";
    std::snprintf(effect->soundSet[1].FileName, sizeof effect->soundSet[1].FileName, "/snd/typed.wav");
    effect->soundSet[1].SoundOnOff = 0;
    for (int i = 0; i < 5; ++i) effect->soundSet[i] = backup[i];
  }
  EXPECT_STREQ(effect->soundSet[1].FileName, "/snd/kept.wav");
  EXPECT_EQ(effect->soundSet[1].SoundOnOff, 1);
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(effect->soundSet[i].SoundName, kNames[i]);

  SoundFile copy(effect->soundSet[4]);
  const SoundFile& self = copy;  // a self-assignment the compiler cannot see as one
  copy = self;
  EXPECT_STREQ(copy.SoundName, kNames[4]);
  const SoundFile unnamed;
  copy = unnamed;
  EXPECT_EQ(copy.SoundName, nullptr);
  EXPECT_STREQ(copy.FileName, "");
}

// Loads five slots that differ in what playing them should do: 0 and 4 are on with a file, 1 is
// off, 2 is on without a file, and 3 is on with a file the recording back end reports as
// unplayable. The master switch is not stored, so it loads as off.
class SoundPlayback : public testing::Test {
 protected:
  void SetUp() override {
    const char* stored[5] = {"1a.wav", "0b.wav", "1", "1missing.wav", "1e.wav"};
    for (int i = 0; i < 5; ++i) Put(SlotKey(i), stored[i]);
    effect_ = Load();
  }
  std::unique_ptr<SoundEffect> effect_;
};

using Calls = std::vector<std::string>;

TEST_F(SoundPlayback, EachSlotPlaysInTheBackgroundWithoutDefaultSound) {
  enum Op { Play, Loop };
  struct Case {
    Op op;
    int num;
    Calls calls;
  };
  // The lists are compared whole, so a "wait" entry or an " or default" suffix would fail the
  // case. A file that can't be played is still handed to the back end, numbers past the last slot
  // do nothing, and -1 stops the sound.
  const Case cases[] = {
      {Play, 0, {"play a.wav"}},
      {Loop, 0, {"loop a.wav"}},
      {Play, 4, {"play e.wav"}},
      {Play, 1, {}},  // slot off
      {Loop, 1, {}},
      {Play, 2, {}},  // used, but no file
      {Play, 3, {"play missing.wav"}},
      {Loop, 3, {"loop missing.wav"}},
      {Play, 5, {}},
      {Loop, 5, {}},
      {Play, 1000, {}},
      {Play, -1, {"stop"}},
      {Loop, -1, {"stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.op == Play ? "PlaySound(" : "LoopSound(") << c.num << ")");
    // A new back end for each case registers itself and starts with an empty list; its destructor
    // unregisters it before the next one is made.
    nkvl_test::RecordingSoundBackend backend;
    c.op == Play ? effect_->PlaySound(c.num) : effect_->LoopSound(c.num);
    EXPECT_EQ(backend.calls, c.calls);
  }
}

TEST_F(SoundPlayback, MasterSwitchSilencesEverySlotButStillStops) {
  // The switch is set after loading, so it has to be looked at on each call. Negative numbers
  // still reach the back end, and -3 stops just as -1 does.
  effect_->AllStop = 1;
  nkvl_test::RecordingSoundBackend backend;
  for (int i = 0; i < 5; ++i) {
    effect_->PlaySound(i);
    effect_->LoopSound(i);
  }
  EXPECT_EQ(backend.calls, Calls{});
  effect_->PlaySound(-1);
  effect_->LoopSound(-3);
  EXPECT_EQ(backend.calls, (Calls{"stop", "stop"}));
}

}  // namespace
