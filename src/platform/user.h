// Window manager: classes, windows, the message queue, the system menu, cursors,
// icons and message boxes.
#pragma once
#include "platform/types.h"

using WNDPROC_T = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_GETMINMAXINFO 0x0024
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
#define WM_USER 0x0400

// Window styles
#define WS_POPUP 0x80000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_SYSMENU 0x00080000u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TRANSPARENT 0x00000020u

// GetWindowLong indices
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_BYTEALIGNWINDOW 0x2000

// Show commands
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// System commands
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Menus
#define MF_BYCOMMAND 0x0000
#define MF_STRING 0x0000
#define MF_SEPARATOR 0x0800
#define MF_BYPOSITION 0x0400

// Message boxes
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_YESNO 0x0004
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Cursors
#define IDC_ARROW MAKEINTRESOURCE(0x7F00)
#define IDC_WAIT MAKEINTRESOURCE(0x7F02)

struct WNDCLASS {
  UINT style;
  WNDPROC_T lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// The program's entry point, called by the layer's start-up code.
int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

ATOM RegisterClass(const WNDCLASS* wc);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsIconic(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCSTR text);
void UpdateWindow(HWND hWnd);
HWND GetDesktopWindow();
void GetWindowRect(HWND hWnd, RECT* rect);
void GetClientRect(HWND hWnd, RECT* rect);
// The object slot of a window is pointer-sized (cbWndExtra counts bytes).
LONG_PTR GetWindowLongPtr(HWND hWnd, int index);
LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value);
LONG GetWindowLong(HWND hWnd, int index);
LONG SetWindowLong(HWND hWnd, int index, LONG value);

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL GetMessage(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

HMENU GetSystemMenu(HWND hWnd, BOOL revert);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idNewItem, LPCSTR text);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT item, LPSTR text, int max, UINT flags);
void DrawMenuBar(HWND hWnd);

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// Copies the text of the string table's entry into buffer (at most max - 1 bytes,
// never half a double-byte character, and a NUL); gives the bytes copied, 0 when
// there is no such entry.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int max);

// Asks every window to repaint (hWnd null: the whole screen).
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
