// Sound effects: the named sound slots, their profile keys, playback and the sound
// settings dialog.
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
  // Writes every slot and the master switch; FALSE as soon as the profile refuses one.
  BOOL SaveSoundSetting();
  void PlaySound(int num);
  void LoopSound(int num);

  // The settings dialog, modal over hWnd: the user edits the slots in place and
  // the master switch. 1 for "set" (the slots are saved; a save the profile refuses
  // is said, and the slots hold for the run), 0 for cancel (the slots
  // as they were) or when no memory is left for the backup, -1 when the dialog
  // cannot be made (the unchanged slots are saved, as after a set).
  int ChangeDialog();
  static BOOL CALLBACK DLGProc(HWND hwnd, unsigned msg, unsigned wParam, long lParam);
  // Stores the dialog's file field and check box into slot dlgnow (unless it is
  // -1), then shows slot newn in them. snd is the object itself.
  void ChangeCombo(HWND hwnd, SoundEffect* snd, int newn);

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

// The object whose settings dialog runs: ChangeDialog sets it for each opening, the
// dialog procedure keeps it in the dialog's DWL_USER from WM_INITDIALOG on.
extern LONG_PTR SEDLG_LONG;

// Runs the file-open dialog for one existing WAVE file, starting in the current
// directory. file: a buffer of 500 bytes whose first byte is NUL. Non-zero with the
// full path in file when the user chose one; zero when cancelled or refused.
int GetSoundFilename(HWND hwnd, char* file);
