#include "common/dialog_support.h"

int RunDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
  const FARPROC bound = MakeProcInstance(proc, instance);
  const int result = DialogBox(instance, templateName, owner, bound);
  FreeProcInstance(bound);
  return result;
}
