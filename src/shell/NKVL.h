// The application shell: program entry, the window framework and the lock window.
#pragma once
#include <cstdio>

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

// Reads the start options -o (bit 2, start locked) and -t (bit 1, transparent).
int ScanOptions(const char* cmdLine);

// One step of a field sequence.
struct BitmapAnimation {
  HBITMAP bitmap;     // frame, or a marker: see EndOfSequence and EmptyStep
  std::int16_t x;     // left edge relative to the click point
  std::int16_t y;     // top edge relative to the click point
  std::int16_t width;
  std::int16_t height;
};

// Frame-table markers: handles are never 0 or 1.
inline HBITMAP const EndOfSequence = nullptr;
inline HBITMAP const EmptyStep = reinterpret_cast<HBITMAP>(std::uintptr_t{1});

// Pattern canvas geometry.
inline constexpr int DIBW = 416;
inline constexpr int DIBH = 400;

// Default field colour.
inline constexpr BYTE KVLCR = 255;
inline constexpr BYTE KVLCG = 136;
inline constexpr BYTE KVLCB = 0;

extern const unsigned char DIBOrder[8];
extern const char* const KVLID;

// Opens an existing pattern file; leaves in file the path of the last candidate tried.
FILE* GetKVLFile(char* file);

// Waits msec milliseconds of the tick count; handles no message.
void Delay(unsigned msec);

// System-menu commands of the lock window.
inline constexpr unsigned SM_ChangePass = 0xE000;
inline constexpr unsigned SM_AboutNKVL = 0xE100;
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

  static const char szClassName[];
  static char InputString[101];

  // The frames and their tables, from the pattern file or computed into a new one.
  void BuildPatterns();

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
  int StartOption = 0;

 protected:
  // A bare object with no window, for exercising the members on their own.
  MainWindow() = default;
};
