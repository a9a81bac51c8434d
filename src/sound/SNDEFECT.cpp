#include "sound/SNDEFECT.h"

#include <cstdio>
#include <cstring>

#include "shell/profile_keys.h"

namespace {

char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

void SlotKey(char (&key)[100], int slot) { std::snprintf(key, sizeof key, profile::kSoundKeyFormat, slot); }

}  // namespace

SoundFile::SoundFile(const SoundFile& other) : SoundName(CopyText(other.SoundName)), SoundOnOff(other.SoundOnOff) {
  std::memcpy(FileName, other.FileName, sizeof FileName);
}

SoundFile& SoundFile::operator=(const SoundFile& other) {
  if (this == &other) return *this;
  char* name = CopyText(other.SoundName);
  delete[] SoundName;
  SoundName = name;
  std::memcpy(FileName, other.FileName, sizeof FileName);
  SoundOnOff = other.SoundOnOff;
  return *this;
}

SoundFile::~SoundFile() { delete[] SoundName; }

SoundEffect::SoundEffect(HINSTANCE hinst, HWND hwnd, const char* ININame, const char* const* SoundNames,
                         int numsound)
    : hInstance(hinst), hWnd(hwnd), ininame(CopyText(ININame)) {
  soundSet = new SoundFile[numsound];
  SoundNum = static_cast<std::int16_t>(numsound);
  for (int i = 0; i < numsound; ++i) soundSet[i].SoundName = CopyText(SoundNames[i]);
  LoadSoundSetting();
  dlgnow = 0;
}

SoundEffect::~SoundEffect() {
  delete[] soundSet;
  delete[] ininame;
}

void SoundEffect::LoadSoundSetting() {
  bool writeBack = false;
  for (int i = 0; i < SoundNum; ++i) {
    char key[100];
    SlotKey(key, i);
    // Room for the longest value SaveSoundSetting writes, so it reads back whole.
    char value[kSoundValueSize] = "";
    GetProfileString(ininame, key, "", value, sizeof value);
    SoundFile& slot = soundSet[i];
    if (value[0] == '\0') {
      slot.FileName[0] = '\0';
      slot.SoundOnOff = 0;
      writeBack = true;
    } else {
      std::snprintf(slot.FileName, sizeof slot.FileName, "%s", value + 1);
      slot.SoundOnOff = value[0] == '1' ? 1 : 0;
    }
  }
  char allStop[500] = "";
  GetProfileString(ininame, profile::kAllSoundDisableKey, "Off", allStop, sizeof allStop);
  AllStop = std::strcmp(allStop, "On") == 0 ? 1 : 0;
  if (writeBack) SaveSoundSetting();
}

void SoundEffect::SaveSoundSetting() {
  for (int i = 0; i < SoundNum; ++i) {
    char key[100];
    SlotKey(key, i);
    const SoundFile& slot = soundSet[i];
    // "%c%s", with the path read no further than its buffer.
    char value[kSoundValueSize];
    std::snprintf(value, sizeof value, "%c%.*s", slot.SoundOnOff ? '1' : '0', int(sizeof slot.FileName - 1),
                  slot.FileName);
    WriteProfileString(ininame, key, value);
  }
  WriteProfileString(ininame, profile::kAllSoundDisableKey, AllStop ? "On" : "Off");
}

namespace {

// The steps PlaySound and LoopSound share; extra is SND_LOOP or 0.
void Play(const SoundEffect& effect, int num, UINT extra) {
  if (num >= effect.SoundNum) return;
  if (num < 0) {
    sndPlaySound(nullptr, SND_ASYNC | extra);
    return;
  }
  if (effect.AllStop) return;
  const SoundFile& slot = effect.soundSet[num];
  if (slot.SoundOnOff == 0 || slot.FileName[0] == '\0') return;
  sndPlaySound(slot.FileName, SND_ASYNC | SND_NODEFAULT | extra);
}

}  // namespace

void SoundEffect::PlaySound(int num) { Play(*this, num, 0); }
void SoundEffect::LoopSound(int num) { Play(*this, num, SND_LOOP); }
