// Basic types of the window-system layer: integers, handles, geometry and the
// message record, as the program uses them.
#pragma once
#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned;
using BOOL = int;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;
using WPARAM = unsigned;
using LPARAM = long;
using LRESULT = long;
using COLORREF = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using ATOM = WORD;

static_assert(sizeof(LPARAM) == sizeof(void*), "lParam carries pointers (CREATESTRUCT)");

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define PASCAL
#define CALLBACK
#define WINAPI

// Handles are opaque pointers whose values are small table indices, never 0 or 1:
// the program uses 0 and 1 as markers in its frame tables.
#define NKVL_DECLARE_HANDLE(name) \
  struct name##__;                \
  using name = name##__*
using HANDLE = void*;
using HGDIOBJ = void*;
NKVL_DECLARE_HANDLE(HINSTANCE);
NKVL_DECLARE_HANDLE(HWND);
NKVL_DECLARE_HANDLE(HMENU);
NKVL_DECLARE_HANDLE(HICON);
NKVL_DECLARE_HANDLE(HCURSOR);
NKVL_DECLARE_HANDLE(HDC);
NKVL_DECLARE_HANDLE(HBITMAP);
NKVL_DECLARE_HANDLE(HBRUSH);
NKVL_DECLARE_HANDLE(HPALETTE);
using HGLOBAL = HANDLE;

struct POINT {
  LONG x;
  LONG y;
};

struct SIZE {
  LONG cx;
  LONG cy;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

#define LOWORD(l) (static_cast<WORD>(static_cast<std::uintptr_t>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<std::uintptr_t>(l) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) \
  static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16))
#define MAKELPARAM(lo, hi) static_cast<LPARAM>(MAKELONG(lo, hi))
#define MAKEINTRESOURCE(i) reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i)))
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)
