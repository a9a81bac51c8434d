// The About box and the password dialog.
#include "dialogs/NKVLDLG.h"

#include <cstring>

#include "common/dialog_support.h"
#include "resources/texts.h"

namespace {

constexpr int kPasswordEdit = 101;
constexpr int kSaveButton = 102;
constexpr std::size_t kPasswordSize = sizeof(PasswordInfo::password);

// Copies at most 99 bytes of src (a buffer of 100) into the 100 bytes of dst,
// ending on a character boundary: a double-byte character is never split.
void CopyPassword(char* dst, const char* src) {
  const std::size_t limit = kPasswordSize - 1;
  std::size_t n = 0;
  while (n < limit && src[n]) {
    const std::size_t width = IsDBCSLeadByte(static_cast<BYTE>(src[n])) && src[n + 1] ? 2 : 1;
    if (n + width > limit) break;
    n += width;
  }
  std::memmove(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

PasswordInfo pwinfo;

AboutDialog::AboutDialog(HINSTANCE hinst, HWND hwnd) : hInstance(hinst), hWnd(hwnd) {}

void AboutDialog::Execute() { RunDialog(hInstance, "AppAbout", hWnd, DLGProc); }

BOOL CALLBACK AboutDialog::DLGProc(HWND hwnd, unsigned msg, unsigned wParam, long) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;  // the platform puts the focus on OK
    case WM_COMMAND:
      // Only OK (or Return) closes the box: Escape and close arrive as IDCANCEL.
      if (wParam == IDOK) EndDialog(hwnd, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

PasswordDialog::PasswordDialog(HINSTANCE hinst, HWND hwnd) : hInstance(hinst), hWnd(hwnd) {}

int PasswordDialog::Execute(char* pass) {
  CopyPassword(pwinfo.password, pass);
  pwinfo.save = 0;
  const int r = RunDialog(hInstance, "AppPassword", hWnd, DLGProc);
  if (r != 0) CopyPassword(pass, pwinfo.password);  // a failed dialog (-1) gives back the copy
  SecureZeroMemory(pwinfo.password, sizeof pwinfo.password);  // nothing reads it before the next run fills it
  return pwinfo.save;
}

BOOL CALLBACK PasswordDialog::DLGProc(HWND hwnd, unsigned msg, unsigned wParam, long) {
  switch (msg) {
    case WM_INITDIALOG:
      // The lock takes typed keys only: a password composed with an input method
      // could never be typed there.
      WINNLSEnableIME(GetDlgItem(hwnd, kPasswordEdit), FALSE);
      // Shown in clear, but to the person at the screen only: no other program may
      // take it from a selection, as any may while the screen is locked.
      SetEditSecret(GetDlgItem(hwnd, kPasswordEdit), TRUE);
      SendDlgItemMessage(hwnd, kPasswordEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pwinfo.password));
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == kSaveButton) {
        char text[kPasswordSize];
        SendDlgItemMessage(hwnd, kPasswordEdit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        // A character code page 932 cannot hold (it reads as CHAR_UNMAPPABLE), or
        // one no key types there, could never be typed at the lock: refuse the text
        // and keep the old password.
        const bool typeable = CheckTypeableText(text) == TEXT_TYPEABLE;
        if (typeable) CopyPassword(pwinfo.password, text);
        SecureZeroMemory(text, sizeof text);
        if (!typeable) {
          MessageBox(hwnd, texts::kMsgPasswordRefused, texts::kCaptionPassword, MB_OK | MB_ICONEXCLAMATION);
          return FALSE;
        }
        if (wParam == kSaveButton) pwinfo.save = 1;
        EndDialog(hwnd, 1);
      } else if (wParam == IDCANCEL) {
        EndDialog(hwnd, 0);
      }
      return FALSE;
    default:
      return FALSE;
  }
}
