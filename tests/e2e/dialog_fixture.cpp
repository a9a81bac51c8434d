// A small program on the desktop back end for the end-to-end tests: one dialog
// with a control of every kind, whose procedure reports what arrives. Lines go to
// the file named by $NKVL_FIXTURE_LOG:
//   units BX BY           the dialog's base units (pixels of 4 x 8 dialog units)
//   cmd ID CODE           WM_COMMAND
//   check N               the check box's BM_GETCHECK at its BN_CLICKED
//   hscroll ID CODE POS   WM_HSCROLL; at SB_THUMBPOSITION the procedure sets the
//                         position, at every other code it leaves the thumb alone
//   file 1 PATH           "Browse" (300) chose a file through GetOpenFileName (64 bytes)
//   file 0 ERROR          it gave FALSE, with CommDlgExtendedError
//   end N                 what DialogBox gave
// The owner-drawn button is painted green, the scroll bar's brush is red.
#include <initializer_list>

#include "fixture_log.h"
#include "platform/resource.h"
#include "platform/win.h"

namespace {

using e2e::FixtureLog;

HBRUSH g_red = nullptr;

using platform::DialogItemResource;

// Template order, which is also the tab order.
const DialogItemResource kControls[] = {
    {"COMBOBOX", 100, "", 10, 10, 100, 60, 0x50010003u},
    {"EDIT", 200, "", 10, 30, 60, 12, 0x50810000u},
    {"BUTTON", 201, "check", 10, 48, 60, 12, 0x50010003u},
    {"BUTTON", 202, "", 120, 10, 30, 30, 0x5001000Bu},
    {"SCROLLBAR", 203, "", 10, 66, 140, 10, 0x50000000u},
    {"BUTTON", 1, "OK", 10, 84, 40, 14, 0x50010001u},
    {"BUTTON", 2, "Cancel", 60, 84, 40, 14, 0x50010000u},
    {"BUTTON", 300, "Browse", 110, 84, 40, 14, 0x50010000u},
};
const platform::DialogResource kDialog{"fixture", 0x90C80080u, 20, 20, 160, 104, "Fixture Dialog", kControls, 8};

void Browse(HWND dlg) {
  char file[64] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = "Sound\0*.wav\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (GetOpenFileName(&ofn)) {
    FixtureLog("file 1 %s", file);
  } else {
    FixtureLog("file 0 %lu", static_cast<unsigned long>(CommDlgExtendedError()));
  }
}

BOOL CALLBACK FixtureDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      RECT r{0, 0, 4, 8};
      MapDialogRect(dlg, &r);
      FixtureLog("units %ld %ld", static_cast<long>(r.right), static_cast<long>(r.bottom));
      for (const char* item : {"zero", "one", "\x93\xF1"})  // 二
        SendDlgItemMessage(dlg, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      SendDlgItemMessage(dlg, 100, CB_SETCURSEL, 0, 0);
      SetScrollRange(GetDlgItem(dlg, 203), SB_CTL, 0, 255, FALSE);
      SetScrollPos(GetDlgItem(dlg, 203), SB_CTL, 128, TRUE);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = static_cast<std::int16_t>(wParam);
      FixtureLog("cmd %d %u", id, unsigned{HIWORD(lParam)});
      if (id == 201) FixtureLog("check %ld", static_cast<long>(SendDlgItemMessage(dlg, 201, BM_GETCHECK, 0, 0)));
      if (id == IDOK || id == IDCANCEL) EndDialog(dlg, id);
      if (id == 300) Browse(dlg);
      return TRUE;
    }
    case WM_HSCROLL: {
      const HWND bar = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(HIWORD(lParam)));
      FixtureLog("hscroll %d %u %u", GetDlgCtrlID(bar), wParam, unsigned{LOWORD(lParam)});
      if (wParam == SB_THUMBPOSITION) SetScrollPos(bar, SB_CTL, LOWORD(lParam), TRUE);
      return TRUE;
    }
    case WM_CTLCOLOR:
      if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR) return static_cast<BOOL>(reinterpret_cast<std::uintptr_t>(g_red));
      return FALSE;
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
      FillRect(dis->hDC, &dis->rcItem, green);
      DeleteObject(green);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  g_red = CreateSolidBrush(RGB(255, 0, 0));
  FixtureLog("end %d", DialogBoxIndirect(hInstance, &kDialog, nullptr, FixtureDialogProc));
  DeleteObject(g_red);
  return 0;
}
