// A small program on the desktop back end for the end-to-end tests: one lock
// window as the real program makes it (topmost popup over the desktop, first
// minimised, system menu edited), whose window procedure reports what arrives.
// Lines go to the file named by $NKVL_FIXTURE_LOG:
//   ready                      the window exists and is minimised
//   char XX                    WM_CHAR, the byte in hex
//   sys XXXX                   WM_SYSCOMMAND, the command in hex
//   button XXXX X Y            a button-down message and its point
//   close                      WM_CLOSE
//   box N                      the answer of the message box that 'm' or 'w' opens
// 'w' opens an OK box whose caption is much wider than its text:
//   "NKVL Fixture: a caption that is much wider than the text of its box"
// Escape (27) minimises the window again, as the program does on an unlock. With
// $NKVL_FIXTURE_TRANSPARENT set the window is transparent (WS_EX_TRANSPARENT).
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "fixture_log.h"
#include "platform/resource.h"
#include "platform/win.h"

namespace {

using e2e::FixtureLog;


constexpr char kWideCaption[] = "NKVL Fixture: a caption that is much wider than the text of its box";
constexpr UINT kLockCommand = 0xE200;
constexpr UINT kPasswordCommand = 0xE000;

LRESULT CALLBACK FixtureProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      FixtureLog("char %02X", wParam & 0xFF);
      if (wParam == 27) ShowWindow(hWnd, SW_SHOWMINIMIZED);
      if (wParam == 'w') FixtureLog("box %d", MessageBox(hWnd, "OK", kWideCaption, MB_OK));
      if (wParam == 'm') {
        // "確認" (confirm): a Japanese text must show.
        FixtureLog("box %d", MessageBox(hWnd, "\x8A\x6D\x94\x46", "NKVL Fixture", MB_OKCANCEL));
      }
      return 0;
    case WM_SYSCOMMAND:
      FixtureLog("sys %04X", wParam);
      if (wParam == kLockCommand || wParam == kPasswordCommand) return 0;
      return DefWindowProc(hWnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      FixtureLog("button %04X %u %u", message, unsigned{LOWORD(lParam)}, unsigned{HIWORD(lParam)});
      return 0;
    case WM_CLOSE:
      FixtureLog("close");
      if (IsIconic(hWnd)) DestroyWindow(hWnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

constexpr std::uint32_t _ = 0x00000000u, O = 0xFFFF8800u;
const std::uint32_t kIcon[] = {
    _, _, _, _, _, _, _, _,  //
    _, O, O, O, O, O, O, _,  //
    _, O, _, _, _, _, O, _,  //
    _, O, _, O, O, _, O, _,  //
    _, O, _, O, O, _, O, _,  //
    _, O, _, _, _, _, O, _,  //
    _, O, O, O, O, O, O, _,  //
    _, _, _, _, _, _, _, _,  //
};

}  // namespace

extern "C" const platform::IconResource nkvl_icon_resources[] = {
    {"fixture", 8, 8, kIcon},
    {nullptr, 0, 0, nullptr},
};

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {

  WNDCLASS wc{};
  wc.lpfnWndProc = FixtureProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIcon(hInstance, "FIXTURE");
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "NKVL Fixture";
  if (!RegisterClass(&wc)) return 2;

  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  const DWORD exStyle = WS_EX_TOPMOST | (std::getenv("NKVL_FIXTURE_TRANSPARENT") ? WS_EX_TRANSPARENT : 0);
  HWND hWnd = CreateWindowEx(exStyle, "NKVL Fixture", "NKVL Fixture", 0xB0080000u, 0, 0,
                             desktop.right - desktop.left, desktop.bottom - desktop.top, nullptr, nullptr,
                             hInstance, nullptr);
  if (!hWnd) return 3;

  HMENU menu = GetSystemMenu(hWnd, FALSE);
  for (UINT id : {SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE, SC_SIZE}) DeleteMenu(menu, id, MF_BYCOMMAND);
  InsertMenu(menu, 0, MF_BYPOSITION, kLockCommand, "\x89\xE6\x96\xCA\x82\xCC\x83\x8D\x83\x62\x83\x4E");
  InsertMenu(menu, 1, MF_BYPOSITION, kPasswordCommand,
             "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68\x82\xCC\x95\xCF\x8D\x58");
  InsertMenu(menu, 2, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  DrawMenuBar(hWnd);

  ShowWindow(hWnd, SW_SHOWMINIMIZED);
  FixtureLog("ready");

  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}
