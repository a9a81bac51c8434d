// The application palette: slot colours, their profile keys and the logical palette.
#include "palette/APPALDLG.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/dialog_support.h"
#include "resources/texts.h"
#include "common/profile_keys.h"
#include "common/profile_save.h"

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

BOOL AppPalette::SavePaletteSetting() {
  for (int i = 0; i < PalNum; ++i) {
    char value[16];
    std::snprintf(value, sizeof value, "%u,%u,%u", unsigned{NowUse[i].r}, unsigned{NowUse[i].g},
                  unsigned{NowUse[i].b});
    // The first refusal says why (GetLastError); the next would only say it again.
    if (!WriteProfileString(ininame, KeyOf(i).text, value)) return FALSE;
  }
  return TRUE;
}

// The colour settings dialog.

LONG_PTR APDLG_LONG = 0;

namespace {

constexpr int kSlotList = 100;
constexpr int kSwatch = 101;
constexpr int kDefaultButton = 102;
constexpr int kSetButton = 103;
constexpr int kRedBar = 201;  // green 202, blue 203; each number field is its bar's id + 100
constexpr int kRedField = 301;
constexpr int kChannels = 3;
constexpr UINT kChannelMax = 255;

// The shown slot's record; null when dlgnow names no slot.
PaletteSet* ShownSlot(AppPalette* apal) {
  return apal->dlgnow >= 0 && apal->dlgnow < apal->PalNum ? &apal->NowUse[apal->dlgnow] : nullptr;
}

// Channel k (0 red, 1 green, 2 blue) of a colour.
BYTE& ChannelOf(PaletteSet& set, int k) { return k == 0 ? set.r : k == 1 ? set.g : set.b; }

// The channel a control (scroll bar or number field) stands for, or -1.
int ChannelOfControl(int id, int first) { return id >= first && id < first + kChannels ? id - first : -1; }

// A number field's value: false when its text is no unsigned decimal number. A
// number above 255 counts as 255, the end of the channel and of its scroll bar.
bool ReadField(HWND hwnd, int id, UINT* value) {
  BOOL ok = FALSE;
  const UINT v = GetDlgItemInt(hwnd, id, &ok, FALSE);
  if (!ok) return false;
  *value = std::min(v, kChannelMax);
  return true;
}

// Every number field that holds a number goes into its channel of the shown slot.
void ReadFields(AppPalette* apal, HWND hwnd) {
  PaletteSet* slot = ShownSlot(apal);
  if (!slot) return;
  for (int k = 0; k < kChannels; ++k) {
    UINT v;
    if (ReadField(hwnd, kRedField + k, &v)) ChannelOf(*slot, k) = static_cast<BYTE>(v);
  }
}

// Fills a rectangle of a DC with the shown slot's palette-relative colour, the
// palette selected when there is one.
void FillShownColour(AppPalette* apal, HDC dc, const RECT& rect) {
  const HPALETTE old = apal->AppPal ? SelectPalette(dc, apal->AppPal, FALSE) : nullptr;
  const HBRUSH brush = CreateSolidBrush(apal->GetRGB(apal->dlgnow));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
  if (apal->AppPal) SelectPalette(dc, old, FALSE);
}

bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

BOOL Brush(HBRUSH brush) { return static_cast<BOOL>(reinterpret_cast<std::uintptr_t>(brush)); }

BOOL Command(AppPalette* apal, HWND hwnd, int id) {
  switch (id) {
    case IDCANCEL:
      apal->status = 0;
      EndDialog(hwnd, 0);
      return TRUE;
    case kSlotList: {
      const auto sel = static_cast<int>(SendDlgItemMessage(hwnd, kSlotList, CB_GETCURSEL, 0, 0));
      if (sel == CB_ERR) return TRUE;
      apal->dlgnow = static_cast<std::int16_t>(sel);
      AppPalette::DrawColorView(apal, GetDlgItem(hwnd, kSwatch));
      AppPalette::SetScroll(apal, hwnd);
      return TRUE;
    }
    case kDefaultButton:
      for (int i = 0; i < apal->PalNum; ++i) apal->NowUse[i] = apal->Default[i];
      apal->AllSet();
      AppPalette::SetScroll(apal, hwnd);
      // No palette animation shows the defaults on a true-colour screen: paint them.
      AppPalette::DrawColorView(apal, GetDlgItem(hwnd, kSwatch));
      return TRUE;
    case kSetButton:
      ReadFields(apal, hwnd);
      apal->status = 1;
      EndDialog(hwnd, 1);
      return TRUE;
    default: break;
  }
  const int k = ChannelOfControl(id, kRedField);
  if (k < 0) return FALSE;
  if (apal->setting) return FALSE;
  ReadFields(apal, hwnd);
  BOOL ok = FALSE;
  const UINT typed = GetDlgItemInt(hwnd, id, &ok, FALSE);
  if (!ok) return TRUE;  // no number: the channel and its bar stay as they are
  const UINT v = std::min(typed, kChannelMax);
  if (v != typed) {
    // The field shows what the channel and the bar take: its change is no input.
    apal->setting = 1;
    SetDlgItemInt(hwnd, id, v, FALSE);
    apal->setting = 0;
  }
  SetScrollPos(GetDlgItem(hwnd, kRedBar + k), SB_CTL, static_cast<int>(v), TRUE);
  apal->AllSet();
  AppPalette::DrawColorView(apal, GetDlgItem(hwnd, kSwatch));
  return TRUE;
}

BOOL Scroll(AppPalette* apal, HWND hwnd, unsigned code, long lParam) {
  if (apal->setting) return FALSE;
  const HWND bar = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(HIWORD(lParam)));
  const int k = ChannelOfControl(GetDlgCtrlID(bar), kRedBar);
  PaletteSet* slot = ShownSlot(apal);
  if (k < 0 || !slot) return FALSE;
  BYTE& v = ChannelOf(*slot, k);
  switch (code) {
    case SB_LINEUP:
      if (v > 0) --v;
      break;
    case SB_LINEDOWN:
      if (v < 255) ++v;
      break;
    case SB_PAGEUP:
      if (v >= 16) v = static_cast<BYTE>(v - 16);
      break;
    case SB_PAGEDOWN:
      if (v < 240) v = static_cast<BYTE>(v + 16);
      break;
    case SB_THUMBPOSITION: v = static_cast<BYTE>(LOWORD(lParam) & 0xFF); break;
    default: return TRUE;  // tracking and the rest: nothing until the thumb is released
  }
  SetScrollPos(bar, SB_CTL, v, TRUE);
  // Its change notification runs the number field's action: that repaints the swatch.
  SetDlgItemInt(hwnd, kRedField + k, v, FALSE);
  apal->AllSet();
  return TRUE;
}

}  // namespace

int AppPalette::ChangeDialog() {
  auto* Backup = new PaletteSet[PalNum];
  std::copy(NowUse, NowUse + PalNum, Backup);
  APDLG_LONG = reinterpret_cast<LONG_PTR>(this);
  hbr = CreateSolidBrush(RGB(255, 0, 0));
  hbg = CreateSolidBrush(RGB(0, 255, 0));
  hbb = CreateSolidBrush(RGB(0, 0, 255));
  const int result = RunDialog(hInstance, "AppPalette", hWnd, DLGProc);
  for (HBRUSH* brush : {&hbr, &hbg, &hbb}) {
    DeleteObject(*brush);
    *brush = nullptr;
  }
  if (result != 0) {
    AllSet();
    if (!SavePaletteSetting()) ShowSaveFailure(hWnd, texts::kCaptionColor, texts::kMsgColorsNotSaved);
  } else {
    std::copy(Backup, Backup + PalNum, NowUse);
    AllSet();
  }
  delete[] Backup;
  return result;
}

BOOL CALLBACK AppPalette::DLGProc(HWND hwnd, unsigned msg, unsigned wParam, long lParam) {
  auto* apal = DialogObject<AppPalette>(hwnd, msg, APDLG_LONG);
  if (msg == WM_INITDIALOG) {
    if (!apal) return FALSE;
    apal->ownrect = RECT{};  // this dialog's swatch has had no owner-draw request yet
    FillSlotList(hwnd, kSlotList, apal->PalNum, apal->dlgnow, [apal](int i) { return apal->NowUse[i].PaletteName; });
    SetScroll(apal, hwnd);
    return TRUE;
  }
  if (!apal) return FALSE;  // not bound yet
  switch (msg) {
    case WM_COMMAND: return Command(apal, hwnd, static_cast<int>(wParam & 0xFFFF));
    case WM_HSCROLL: return Scroll(apal, hwnd, wParam, lParam);
    case WM_DRAWITEM: {
      if (wParam != kSwatch) return FALSE;
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      FillShownColour(apal, dis->hDC, dis->rcItem);
      apal->ownrect = dis->rcItem;
      return FALSE;
    }
    case WM_CTLCOLOR: {
      if (HIWORD(lParam) != CTLCOLOR_SCROLLBAR) return 0;
      const HWND ctl = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(LOWORD(lParam)));
      switch (ChannelOfControl(GetDlgCtrlID(ctl), kRedBar)) {
        case 0: return Brush(apal->hbr);
        case 1: return Brush(apal->hbg);
        case 2: return Brush(apal->hbb);
        default: return 0;
      }
    }
    default: return FALSE;
  }
}

void AppPalette::SetScroll(AppPalette* apal, HWND wnd) {
  PaletteSet* slot = ShownSlot(apal);
  if (!slot) return;
  apal->setting = 1;
  for (int k = 0; k < kChannels; ++k) {
    const HWND bar = GetDlgItem(wnd, kRedBar + k);
    SetScrollRange(bar, SB_CTL, 0, 255, FALSE);
    SetScrollPos(bar, SB_CTL, ChannelOf(*slot, k), TRUE);
    SetDlgItemInt(wnd, kRedField + k, ChannelOf(*slot, k), FALSE);
  }
  apal->setting = 0;
}

// Before the swatch's first owner-draw request of this dialog, ownrect is empty:
// the swatch's whole client area is painted then.
void AppPalette::DrawColorView(AppPalette* apal, HWND hwndbx) {
  const HDC dc = GetDC(hwndbx);
  if (!dc) return;
  RECT rect = apal->ownrect;
  if (IsEmpty(rect)) GetClientRect(hwndbx, &rect);
  FillShownColour(apal, dc, rect);
  ReleaseDC(hwndbx, dc);
}
