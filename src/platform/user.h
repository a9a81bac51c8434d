// Window manager: classes, windows, the message queue, the system menu, cursors,
// icons and message boxes.
#pragma once
#include "platform/types.h"

using WNDPROC_T = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

namespace platform {
struct DialogResource;  // platform/resource.h
}

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_HSCROLL 0x0114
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
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_SYSMENU 0x00080000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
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

// Dialog styles and the dialog's window longs (DWL_USER holds a pointer here)
#define DS_MODALFRAME 0x80u
#define DWL_MSGRESULT 0
#define DWL_USER 8

// Button styles, messages and notifications
#define BS_PUSHBUTTON 0x00u
#define BS_DEFPUSHBUTTON 0x01u
#define BS_CHECKBOX 0x02u
#define BS_AUTOCHECKBOX 0x03u
#define BS_OWNERDRAW 0x0Bu
#define BM_GETCHECK 0x0400
#define BM_SETCHECK 0x0401
#define BN_CLICKED 0

// Static styles
#define SS_LEFT 0x00u
#define SS_CENTER 0x01u
#define SS_RIGHT 0x02u
#define SS_ICON 0x03u
#define SS_BLACKFRAME 0x07u

// Edit styles and notifications
#define ES_LEFT 0x0000u
#define ES_AUTOHSCROLL 0x0080u
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300

// Combo boxes (only the drop-down list): styles, messages, notifications
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_SORT 0x0100u
#define CB_ADDSTRING 0x0403
#define CB_GETCOUNT 0x0406
#define CB_GETCURSEL 0x0407
#define CB_RESETCONTENT 0x040B
#define CB_SETCURSEL 0x040E
#define CB_ERR (-1)
#define CBN_SELCHANGE 1
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8

// Scroll bars (horizontal scroll-bar controls)
#define SBS_HORZ 0x0000u
#define SB_CTL 2
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

// WM_CTLCOLOR control types (high word of lParam)
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Owner drawing
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_DISABLED 0x0004
#define ODS_FOCUS 0x0010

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

// A dialog procedure: TRUE for what it handles, FALSE otherwise; for WM_CTLCOLOR
// the brush handle (every handle value fits in 32 bits) or 0; for WM_INITDIALOG
// TRUE to have the focus put on the first tab stop.
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
// A procedure instance: on this platform the procedure itself.
using FARPROC = DLGPROC;

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  DWORD itemData;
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

// Windows that take no input while disabled (the owner of a modal dialog or box).
BOOL EnableWindow(HWND hWnd, BOOL enable);
BOOL IsWindowEnabled(HWND hWnd);
HWND GetParent(HWND hWnd);
// The keyboard focus among the controls of the active dialog.
HWND SetFocus(HWND hWnd);
HWND GetFocus();

// Dialogs: templates are the program's named resources (platform/resource.h),
// names compared without regard to case, sizes in dialog units of the system font.
// Runs the dialog modally: the owner is disabled and a nested message loop runs
// until EndDialog. Gives EndDialog's result, or -1 when the template is missing or
// the dialog cannot be made.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
// The same from a template in memory.
int DialogBoxIndirect(HINSTANCE instance, const platform::DialogResource* dialog, HWND owner, DLGPROC proc);
BOOL EndDialog(HWND hDlg, int result);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
HWND GetDlgItem(HWND hDlg, int id);
int GetDlgCtrlID(HWND hWnd);
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// The text as an unsigned (or, with isSigned, an optionally '-' signed) decimal
// number of digits only, spaces around it allowed; empty, other text or a value
// out of range give 0 and *translated FALSE.
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned);
// Sets the text; an edit control reports EN_CHANGE inside this call.
BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned);
BOOL SetDlgItemText(HWND hDlg, int id, LPCSTR text);
int GetDlgItemText(HWND hDlg, int id, LPSTR text, int max);
UINT IsDlgButtonChecked(HWND hDlg, int id);
// Dialog units of the dialog to pixels.
BOOL MapDialogRect(HWND hDlg, RECT* rect);
// WM_SETTEXT/WM_GETTEXT on any window: its title, or a control's text; the copy
// holds at most max - 1 bytes and never half a double-byte character. A character
// the user typed into an edit that code page 932 cannot hold reads as
// CHAR_UNMAPPABLE (extensions.h).
int GetWindowText(HWND hWnd, LPSTR text, int max);

// Scroll-bar controls (SB_CTL): the control never moves its own thumb except
// while the user drags it; the program sets the position.
int SetScrollPos(HWND hWnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hWnd, int bar);
void SetScrollRange(HWND hWnd, int bar, int min, int max, BOOL redraw);
void GetScrollRange(HWND hWnd, int bar, int* min, int* max);

// The input method of a window (an edit control): with FALSE, text reaches it only
// as typed keys, as at the lock.
BOOL WINNLSEnableIME(HWND hWnd, BOOL enable);

// A DC that draws on the window's pixels; what it draws is on the screen once
// ReleaseDC gives it back (gdi.h draws through it).
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC dc);

// Asks every window to repaint (hWnd null: the whole screen).
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
