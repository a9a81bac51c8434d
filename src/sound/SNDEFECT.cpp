#include "sound/SNDEFECT.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/dialog_support.h"
#include "resources/texts.h"
#include "common/profile_keys.h"
#include "common/profile_save.h"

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

BOOL SoundEffect::SaveSoundSetting() {
  for (int i = 0; i < SoundNum; ++i) {
    char key[100];
    SlotKey(key, i);
    const SoundFile& slot = soundSet[i];
    // "%c%s", with the path read no further than its buffer.
    char value[kSoundValueSize];
    std::snprintf(value, sizeof value, "%c%.*s", slot.SoundOnOff ? '1' : '0', int(sizeof slot.FileName - 1),
                  slot.FileName);
    // The first refusal says why (GetLastError); the next would only say it again.
    if (!WriteProfileString(ininame, key, value)) return FALSE;
  }
  return WriteProfileString(ininame, profile::kAllSoundDisableKey, AllStop ? "On" : "Off");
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

// The settings dialog.

LONG_PTR SEDLG_LONG = 0;

namespace {

// The controls of the template "SoundEffect".
constexpr int kSlotList = 100;
constexpr int kDisableAllCheck = 101;
constexpr int kSetButton = 103;
constexpr int kFileField = 200;
constexpr int kUseCheck = 201;
constexpr int kBrowseButton = 202;
constexpr int kPlayButton = 203;
constexpr int kStopButton = 204;

// A path as a slot holds it: 499 bytes and the NUL.
constexpr int kPathSize = sizeof SoundFile::FileName;

// The part of a slot the dialog changes. The backup holds no name: releasing it
// releases nothing the slots own, and making it allocates nothing more.
void CopySetting(SoundFile& to, const SoundFile& from) {
  std::memcpy(to.FileName, from.FileName, sizeof to.FileName);
  to.SoundOnOff = from.SoundOnOff;
}

bool Checked(HWND hwnd, int id) { return SendDlgItemMessage(hwnd, id, BM_GETCHECK, 0, 0) == 1; }

// Why a path cannot be a slot's, or null when it can: a line break could not be
// written to the profile, and a character that code page 932 cannot hold (typed
// into the field, it reads as CHAR_UNMAPPABLE) names no file.
const char* PathProblem(const char* path) {
  if (std::strpbrk(path, "\r\n")) return texts::kMsgPathLineBreak;
  if (std::strchr(path, static_cast<char>(CHAR_UNMAPPABLE))) return texts::kMsgPathNotCp932;
  return nullptr;
}

// Reads the file field into path; why its text cannot be a slot's path, or null.
// A text longer than a slot holds is refused rather than cut.
const char* ReadField(HWND hwnd, char (&path)[kPathSize]) {
  path[0] = '\0';
  if (SendDlgItemMessage(hwnd, kFileField, WM_GETTEXTLENGTH, 0, 0) > kPathSize - 1) return texts::kMsgPathTooLong;
  SendDlgItemMessage(hwnd, kFileField, WM_GETTEXT, kPathSize, reinterpret_cast<LPARAM>(path));
  return PathProblem(path);
}

// Tells the user why the path is refused and puts the focus on the field to mend it.
void Refuse(HWND hwnd, const char* why) {
  MessageBox(hwnd, why, texts::kCaptionSound, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(hwnd, kFileField));
}

}  // namespace

int SoundEffect::ChangeDialog() {
  SoundFile* backup = new (std::nothrow) SoundFile[SoundNum];
  if (!backup) return 0;
  SEDLG_LONG = reinterpret_cast<LONG_PTR>(this);
  for (int i = 0; i < SoundNum; ++i) CopySetting(backup[i], soundSet[i]);
  const int result = RunDialog(hInstance, "SoundEffect", hWnd, DLGProc);
  if (result != 0) {
    const BOOL saved = SaveSoundSetting();
    if (AllStop) PlaySound(-1);  // a test sound that still plays
    if (!saved) ShowSaveFailure(hWnd, texts::kCaptionSound, texts::kMsgSoundsNotSaved);
  } else {
    for (int i = 0; i < SoundNum; ++i) CopySetting(soundSet[i], backup[i]);
  }
  delete[] backup;
  return result;
}

void SoundEffect::ChangeCombo(HWND hwnd, SoundEffect* snd, int newn) {
  if (snd->dlgnow >= 0 && snd->dlgnow < snd->SoundNum) {
    SoundFile& slot = snd->soundSet[snd->dlgnow];
    SendDlgItemMessage(hwnd, kFileField, WM_GETTEXT, sizeof slot.FileName, reinterpret_cast<LPARAM>(slot.FileName));
    slot.SoundOnOff = Checked(hwnd, kUseCheck) ? 1 : 0;
  }
  snd->dlgnow = static_cast<std::int16_t>(newn);
  if (newn < 0 || newn >= snd->SoundNum) return;
  const SoundFile& shown = snd->soundSet[newn];
  // Not when the field holds it already (the same slot stored and shown again, at
  // every notification of the list): the set would show the old text over what the
  // user has typed meanwhile and the dialog has not taken yet.
  char field[kPathSize] = "";
  SendDlgItemMessage(hwnd, kFileField, WM_GETTEXT, sizeof field, reinterpret_cast<LPARAM>(field));
  if (std::strcmp(field, shown.FileName) != 0)
    SendDlgItemMessage(hwnd, kFileField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.FileName));
  SendDlgItemMessage(hwnd, kUseCheck, BM_SETCHECK, shown.SoundOnOff ? 1 : 0, 0);
}

BOOL CALLBACK SoundEffect::DLGProc(HWND hwnd, unsigned msg, unsigned wParam, long) {
  auto* snd = DialogObject<SoundEffect>(hwnd, msg, SEDLG_LONG);
  if (msg == WM_INITDIALOG) {
    FillSlotList(hwnd, kSlotList, snd->SoundNum, snd->dlgnow, [snd](int i) {
      const char* name = snd->soundSet[i].SoundName;
      return name ? name : "";
    });
    SendDlgItemMessage(hwnd, kDisableAllCheck, BM_SETCHECK, snd->AllStop ? 1 : 0, 0);
    // Nothing is stored from the still empty fields.
    const int shown = snd->dlgnow;
    snd->dlgnow = -1;
    snd->ChangeCombo(hwnd, snd, shown);
    return TRUE;  // the focus goes to the list
  }
  if (msg != WM_COMMAND || !snd) return FALSE;
  char path[kPathSize];
  switch (wParam) {
    case IDCANCEL:  // "Cancel", Escape, the close
      snd->status = 0;
      EndDialog(hwnd, 0);
      return TRUE;
    case kSlotList: {
      // Every notification of the list stores the fields; the notification code
      // does not matter.
      const int selection = static_cast<int>(SendDlgItemMessage(hwnd, kSlotList, CB_GETCURSEL, 0, 0));
      if (selection == -1) return TRUE;
      if (const char* why = ReadField(hwnd, path)) {
        // The slot keeps its path; another slot is shown once the field is mended.
        if (selection != snd->dlgnow) {
          SendDlgItemMessage(hwnd, kSlotList, CB_SETCURSEL, static_cast<WPARAM>(snd->dlgnow), 0);
          Refuse(hwnd, why);
        }
        return TRUE;
      }
      snd->ChangeCombo(hwnd, snd, selection);
      return TRUE;
    }
    case kSetButton:
      if (const char* why = ReadField(hwnd, path)) {
        Refuse(hwnd, why);
        return TRUE;
      }
      snd->ChangeCombo(hwnd, snd, snd->dlgnow);
      snd->AllStop = Checked(hwnd, kDisableAllCheck) ? 1 : 0;
      snd->status = 1;
      EndDialog(hwnd, 1);
      return TRUE;
    case kBrowseButton:
      path[0] = '\0';
      if (GetSoundFilename(hwnd, path)) {
        if (const char* why = PathProblem(path)) {
          Refuse(hwnd, why);
        } else {
          SendDlgItemMessage(hwnd, kFileField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
        }
      } else if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
        Refuse(hwnd, texts::kMsgPathTooLong);
      } else if (CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
        Refuse(hwnd, texts::kMsgPathNotCp932);
      }
      return TRUE;
    case kPlayButton:
      // Whatever the field names, used or not, all sounds disabled or not; the
      // default sound when it names nothing that plays.
      if (const char* why = ReadField(hwnd, path)) {
        Refuse(hwnd, why);
        return TRUE;
      }
      sndPlaySound(path, SND_ASYNC);
      return TRUE;
    case kStopButton:
      sndPlaySound(nullptr, SND_ASYNC);
      return TRUE;
    default:  // the field's and the check boxes' own notifications, and IDOK (Return)
      return FALSE;
  }
}

int GetSoundFilename(HWND hwnd, char* file) {
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  ofn.lpstrFilter = texts::kFilterSoundFile;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kPathSize;
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  return GetOpenFileName(&ofn);
}
