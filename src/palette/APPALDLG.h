// The application palette: the named field colours, their profile keys and the
// logical palette that shows them.
#pragma once
#include "platform/win.h"

// Default field colour, of every colour slot.
inline constexpr BYTE KVLCR = 255;
inline constexpr BYTE KVLCG = 136;
inline constexpr BYTE KVLCB = 0;

// One named colour.
struct PaletteSet {
  const char* PaletteName;  // not owned
  BYTE r;
  BYTE g;
  BYTE b;
};

class AppPalette {
 public:
  AppPalette(HINSTANCE hinst, HWND hwnd, const char* ININame, PaletteSet* palset, int numpal);
  ~AppPalette();
  AppPalette(const AppPalette&) = delete;
  AppPalette& operator=(const AppPalette&) = delete;

  HPALETTE Palette() { return AppPal; }
  COLORREF GetRGB(int n);
  int Realize();
  int Realize(HDC hdc);
  void Animate(int p, int n);
  void Animate(int p, unsigned char r, unsigned char g, unsigned char b);
  void AllSet();
  void LoadPaletteSetting();
  void SavePaletteSetting();

  HINSTANCE hInstance = nullptr;
  HWND hWnd = nullptr;
  HPALETTE AppPal = nullptr;
  std::int16_t HavePalette = 0;
  std::int16_t PalNum = 0;
  PaletteSet* Default = nullptr;
  PaletteSet* NowUse = nullptr;
  std::int32_t* Bind = nullptr;
  char* ininame = nullptr;
  std::int16_t dlgnow = 0;
  std::int16_t status = 0;
  std::int16_t setting = 0;
  RECT ownrect{};
};
