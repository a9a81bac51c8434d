// The application shell: program entry, the window framework and the lock window.
#pragma once
#include <cstddef>
#include <cstdio>

#include "patterns/sequences.h"
#include "platform/win.h"

class AboutDialog;
class AppPalette;
class PasswordDialog;
class SoundEffect;

// The program instance given to WinMain.
class Main {
 public:
  static HINSTANCE hInstance;
  static HINSTANCE hPrevInstance;
  static int nCmdShow;
  static int MessageLoop();
};

// A window object: receives every message of its window from WM_CREATE on.
class Window {
 public:
  virtual long WndProc(unsigned iMessage, unsigned wParam, long lParam) = 0;
  HWND GetHandle() { return hWnd; }
  BOOL Show(int nCmdShow) { return ShowWindow(hWnd, nCmdShow); }
  void Update() { UpdateWindow(hWnd); }

  HWND hWnd = nullptr;

 protected:
  ~Window() = default;  // never deleted through the base
};

// The window procedure of the lock window's class.
LRESULT CALLBACK WNDPROC(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam);

// Start option bits, as ScanOptions gives them and StartOption holds them.
inline constexpr int kTransparent = 1;  // -t: the covering window shows the desktop through it
inline constexpr int kStartLocked = 2;  // -o: the screen is locked at once

// Reads the start options -o and -t.
int ScanOptions(const char* cmdLine);

// A stored password as the lock can take it: at most 99 bytes of code page 932
// text whose every character a key types at the lock.
enum class PasswordProblem { kNone, kTooLong, kNotCp932, kUntypeable };
PasswordProblem CheckPassword(const char* stored);

// The typed text at the lock: at most 100 characters and a NUL.
inline constexpr std::size_t kTypedTextSize = 101;

// CharInput's rule on its own: appends the character c to the typed text typed
// (at most 100 characters, the oldest dropped; room for kTypedTextSize bytes). True
// when c is Return and password stands in the typed text; every Return empties it
// and wipes all its bytes.
bool TypeCharacter(char* typed, int c, const char* password);

// System-menu commands of the lock window.
inline constexpr unsigned SM_ChangePass = 0xE000;
inline constexpr unsigned SM_AboutNKVL = 0xE100;
inline constexpr unsigned SM_Lock = 0xE200;
inline constexpr unsigned SM_Sound = 0xE300;
inline constexpr unsigned SM_Color = 0xE400;

// The lock window.
class MainWindow : public Window {
 public:
  explicit MainWindow(int option);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  long WndProc(unsigned iMessage, unsigned wParam, long lParam) override;
  void CharInput(int c);
  // The lock command: the reminder of the password, then the lock and its sound.
  void Lock();
  // Reads "DefaultPassword" into Password when the lock can take it; otherwise
  // Password is empty and the layer refuses locks with the problem's message until
  // a password that can be taken is read. Called again after every change.
  bool ReadPassword();

  static const char szClassName[];
  static char InputString[kTypedTextSize];

  // The frames and their tables, from the pattern file or computed into a new one.
  void BuildPatterns();
  // Frees the frames, the palette and the sounds: at WM_DESTROY, or at the end of
  // the object's scope when its window was never destroyed.
  void FreeOwned();

  // Pattern canvas
  BITMAPINFO* CreateDIB();
  void ClearDIB(BYTE* bitmap);
  void PutPixel(BYTE* bitmap, int x, int y);
  void DIBToBitmap(BITMAPINFO* dibinfo, BYTE* dib, HDC dc, HBITMAP bitmap, int w, int h);

  // Field drawing primitives
  int Rands(BYTE* bitmap, double sx, double sy, double ex, double ey, double _ratio);
  void DrawKVL1Element(BYTE* bitmap, int width, int height, int rst, int ren);
  void DrawKVL2Element(BYTE* bitmap, int width, int height, int rx, int ry);

  // Field pattern sequences
  void CreateKVL1();
  void CreateKVL2();
  void CreateKVL3();
  void RegisterBitmap(HBITMAP bit);
  void DeleteBitmap();

  // Pattern cache file
  void InitializeFile();
  HBITMAP LoadBitmap();
  void SaveBitmap(HBITMAP bitmap);
  void TerminateFile();
  void CloseSave();

  // Field animation
  void PlayBitmapAnimation(int x, int y, int anipattern, int wait, int delay);

  AboutDialog* aboutDialog = nullptr;
  PasswordDialog* passwordDialog = nullptr;
  AppPalette* appPalette = nullptr;
  SoundEffect* soundEffect = nullptr;
  char Password[100] = {};
  BitmapAnimation pattern1[30] = {};
  BitmapAnimation pattern2[30] = {};
  BitmapAnimation pattern3[75] = {};
  int BitmapCount = 0;
  HBITMAP BitmapInUse[30] = {};
  FILE* LoadFP = nullptr;
  FILE* SaveFP = nullptr;
  // The name of the file SaveFP writes, and whether a write to it failed (a full
  // disk): a file cut short is removed when the frames are done, and said.
  char SaveName[1024] = {};
  bool SaveFailed = false;
  int StartOption = 0;

 protected:
  // A bare object with no window, for exercising the members on their own.
  MainWindow() = default;
};
