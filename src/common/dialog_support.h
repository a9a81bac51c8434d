// What the program's dialogs share: running one modally, and the settings
// dialogs' binding to their object and their list of slots.
#pragma once
#include "platform/win.h"

// Runs the dialog of the named template modally over owner, with proc bound for the
// time of the dialog: what EndDialog gave, or -1 when it could not be shown.
int RunDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);

// The object a settings dialog edits: its owner names it in a global (APDLG_LONG,
// SEDLG_LONG) for each run, and WM_INITDIALOG copies that into the dialog's DWL_USER,
// where every later message finds it. Null before WM_INITDIALOG.
template <class Object>
Object* DialogObject(HWND dlg, UINT msg, LONG_PTR bound) {
  if (msg == WM_INITDIALOG) SetWindowLongPtr(dlg, DWL_USER, bound);
  return reinterpret_cast<Object*>(GetWindowLongPtr(dlg, DWL_USER));
}

// Fills a settings dialog's list with the names of count slots, name(i) for slot i,
// and selects slot shown. The list is unsorted: an item's position is its slot.
template <class NameOf>
void FillSlotList(HWND dlg, int list, int count, int shown, NameOf name) {
  for (int i = 0; i < count; ++i)
    SendDlgItemMessage(dlg, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(name(i))));
  SendDlgItemMessage(dlg, list, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
}
