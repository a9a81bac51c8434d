// Sound effects: the named sound slots, their profile keys and playback.
#pragma once
#include "platform/win.h"

// A slot value in the profile: the flag character, a path of up to 499 characters
// and the NUL.
inline constexpr int kSoundValueSize = 1 + 499 + 1;

// One sound slot, a plain value: a copy has its own copy of the name, so the
// settings dialog can copy the slots into a backup and back.
struct SoundFile {
  SoundFile() = default;
  SoundFile(const SoundFile& other);
  SoundFile& operator=(const SoundFile& other);
  ~SoundFile();
  char* SoundName = nullptr;  // owned; null until the owner sets it
  char FileName[500] = "";
  std::int16_t SoundOnOff = 0;
};

class SoundEffect {
 public:
  SoundEffect(HINSTANCE hinst, HWND hwnd, const char* ININame, const char* const* SoundNames, int numsound);
  ~SoundEffect();
  SoundEffect(const SoundEffect&) = delete;
  SoundEffect& operator=(const SoundEffect&) = delete;

  void LoadSoundSetting();
  void SaveSoundSetting();
  void PlaySound(int num);
  void LoopSound(int num);

  HINSTANCE hInstance = nullptr;
  HWND hWnd = nullptr;
  std::int16_t SoundNum = 0;
  std::int16_t AllStop = 0;
  SoundFile* soundSet = nullptr;
  char* ininame = nullptr;
  std::int16_t dlgnow = 0;
  std::int16_t status = 0;
  std::int16_t setting = 0;
};
