// The application palette: the named field colours, their profile keys, the
// logical palette that shows them and the colour settings dialog.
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
  // Writes the three colours; FALSE as soon as the profile refuses one.
  BOOL SavePaletteSetting();

  // The colour settings dialog: 1 after set (the colours are applied and saved; a
  // save the profile refuses is said, and the colours hold for the run), 0 after
  // cancel (the colours of the opening are back), -1 when it could not be shown
  // (the colours, unchanged, are applied and saved as after set).
  int ChangeDialog();
  static BOOL CALLBACK DLGProc(HWND hwnd, unsigned msg, unsigned wParam, long lParam);
  // Fills the dialog's scroll bars and number fields from the shown slot.
  static void SetScroll(AppPalette* apal, HWND wnd);
  // Repaints the swatch control in the shown slot's colour.
  static void DrawColorView(AppPalette* apal, HWND hwndbx);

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
  HBRUSH hbr = nullptr;
  HBRUSH hbg = nullptr;
  HBRUSH hbb = nullptr;
};

// The object of the colour dialog that runs: ChangeDialog sets it for each run,
// the dialog procedure copies it into the dialog's DWL_USER. Pointer-sized here.
extern LONG_PTR APDLG_LONG;
