// Common dialogs: choosing a file to open.
#pragma once
#include "platform/types.h"

#define OFN_READONLY 0x00000001u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u

// CommDlgExtendedError
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of description and pattern, each NUL-ended, then a NUL
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1 for the first pair
  LPSTR lpstrFile;     // in: a name to start with (or ""); out: the chosen full path
  DWORD nMaxFile;      // bytes of lpstrFile, the NUL included
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;  // null: the current directory
  LPCSTR lpstrTitle;       // null: the platform's own title
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};

// Runs the file-open dialog modally (the owner disabled, the program's messages
// still handled). TRUE with the full path in lpstrFile when the user chose a file;
// FALSE when cancelled or refused. A path that does not fit nMaxFile, or holds a
// character code page 932 cannot hold, is refused and lpstrFile left untouched.
BOOL GetOpenFileName(OPENFILENAME* ofn);
// Why the last GetOpenFileName gave FALSE: 0 when the user cancelled.
DWORD CommDlgExtendedError();
