// The application palette: slot colours, their profile keys and the logical palette.
#include "palette/APPALDLG.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/profile_keys.h"

namespace {

constexpr int kMaxEntries = 256;
constexpr int kValueSize = 100;  // room for a profile value, NUL included

// Layout of LOGPALETTE with room for every entry the palette can have.
struct LogPalette256 {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[kMaxEntries];
};
static_assert(offsetof(LogPalette256, palPalEntry) == offsetof(LOGPALETTE, palPalEntry));

struct Key {
  char text[32];
};

Key KeyOf(int slot) {
  Key k{};
  std::snprintf(k.text, sizeof k.text, profile::kColorKeyFormat, slot);
  return k;
}

// One "%d" conversion: optional white space, an optional sign and decimal digits.
// strtol reads the same subject sequence and, unlike sscanf, has a defined result for
// a number too large for its type.
bool ReadNumber(const char*& p, long& out) {
  char* end = nullptr;
  out = std::strtol(p, &end, 10);
  if (end == p) return false;
  p = end;
  return true;
}

// Reads "%d,%d,%d": three numbers, each comma right after the number before it;
// whatever follows the third number is ignored.
bool ParseColour(const char* text, long rgb[3]) {
  const char* p = text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*p != ',') return false;
      ++p;
    }
    if (!ReadNumber(p, rgb[i])) return false;
  }
  return true;
}

// A number outside 0 to 255 can only come from editing the profile by hand; like
// the 8-bit channel it is stored in, it keeps its low eight bits (256 gives 0, -1
// gives 255).
BYTE Channel(long v) { return static_cast<BYTE>(static_cast<unsigned long>(v) & 0xFF); }

PALETTEENTRY Entry(BYTE r, BYTE g, BYTE b) { return PALETTEENTRY{r, g, b, PC_RESERVED}; }

}  // namespace

AppPalette::AppPalette(HINSTANCE hinst, HWND hwnd, const char* ININame, PaletteSet* palset, int numpal) {
  hInstance = hinst;
  hWnd = hwnd;
  if (ININame) {
    const std::size_t n = std::strlen(ININame) + 1;
    ininame = new char[n];
    std::memcpy(ininame, ININame, n);
  }
  Default = palset;
  const int count = std::max(numpal, 0);
  PalNum = static_cast<std::int16_t>(std::min(count, kMaxEntries));
  NowUse = new PaletteSet[count];
  Bind = new std::int32_t[count];
  for (int i = 0; i < count; ++i) {
    NowUse[i] = Default[i];
    Bind[i] = i;
  }
  LoadPaletteSetting();
  dlgnow = 0;

  HDC dc = GetDC(hWnd);
  HavePalette = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? 1 : 0;
  ReleaseDC(hWnd, dc);
  if (!HavePalette) {
    AppPal = nullptr;
    return;
  }
  LogPalette256 lp{};
  lp.palVersion = 0x300;
  lp.palNumEntries = static_cast<WORD>(PalNum);
  for (int i = 0; i < PalNum; ++i) lp.palPalEntry[i] = Entry(NowUse[i].r, NowUse[i].g, NowUse[i].b);
  AppPal = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&lp));
}

AppPalette::~AppPalette() {
  delete[] Default;
  delete[] NowUse;
  delete[] Bind;
  delete[] ininame;
  if (AppPal) DeleteObject(AppPal);
}

COLORREF AppPalette::GetRGB(int n) {
  if (n < 0 || n >= PalNum) return PALETTERGB(0, 0, 0);  // no such slot: nothing to read
  return PALETTERGB(NowUse[n].r, NowUse[n].g, NowUse[n].b);
}

int AppPalette::Realize() {
  if (!AppPal) return 0;
  HDC dc = GetDC(hWnd);
  const int mapped = Realize(dc);
  ReleaseDC(hWnd, dc);
  return mapped;
}

int AppPalette::Realize(HDC hdc) {
  if (!AppPal) return 0;
  HPALETTE old = SelectPalette(hdc, AppPal, FALSE);
  const int mapped = static_cast<int>(RealizePalette(hdc));
  SelectPalette(hdc, old, FALSE);
  return mapped;
}

// Entries and slots beyond PalNum do not exist: such a call changes nothing rather
// than writing outside the tables.
void AppPalette::Animate(int p, int n) {
  if (p < 0 || p >= PalNum || n < 0 || n >= PalNum) return;
  Bind[p] = n;
  if (!AppPal) return;
  const PALETTEENTRY e = Entry(NowUse[n].r, NowUse[n].g, NowUse[n].b);
  AnimatePalette(AppPal, static_cast<UINT>(p), 1, &e);
}

void AppPalette::Animate(int p, unsigned char r, unsigned char g, unsigned char b) {
  if (p < 0 || p >= PalNum) return;
  Bind[p] = static_cast<std::int32_t>(r | g << 8 | b << 16 | 0xFF000000u);
  if (!AppPal) return;
  const PALETTEENTRY e = Entry(r, g, b);
  AnimatePalette(AppPal, static_cast<UINT>(p), 1, &e);
}

void AppPalette::AllSet() {
  if (!AppPal) return;
  HDC dc = GetDC(hWnd);
  HPALETTE old = SelectPalette(dc, AppPal, FALSE);
  for (int i = 0; i < PalNum; ++i) {
    const auto v = static_cast<std::uint32_t>(Bind[i]);
    PALETTEENTRY e;
    if (v >> 24) {
      e = Entry(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    } else if (v < static_cast<std::uint32_t>(PalNum)) {
      e = Entry(NowUse[v].r, NowUse[v].g, NowUse[v].b);
    } else {
      continue;  // a binding written from outside to no slot: leave the entry
    }
    AnimatePalette(AppPal, static_cast<UINT>(i), 1, &e);
  }
  SelectPalette(dc, old, FALSE);
  ReleaseDC(hWnd, dc);
}

void AppPalette::LoadPaletteSetting() {
  bool failed = false;
  for (int i = 0; i < PalNum; ++i) {
    char value[kValueSize] = {};
    GetProfileString(ininame, KeyOf(i).text, "", value, sizeof value);
    long rgb[3];
    if (ParseColour(value, rgb)) {
      NowUse[i].r = Channel(rgb[0]);
      NowUse[i].g = Channel(rgb[1]);
      NowUse[i].b = Channel(rgb[2]);
    } else {
      failed = true;
    }
  }
  if (failed) SavePaletteSetting();
}

void AppPalette::SavePaletteSetting() {
  for (int i = 0; i < PalNum; ++i) {
    char value[16];
    std::snprintf(value, sizeof value, "%u,%u,%u", unsigned{NowUse[i].r}, unsigned{NowUse[i].g},
                  unsigned{NowUse[i].b});
    WriteProfileString(ininame, KeyOf(i).text, value);
  }
}
