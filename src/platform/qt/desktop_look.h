// How the program's dialogs, menus and boxes look and speak, set once for the
// whole application: one UI font (the dialogs' system font), Japanese like the
// program's own texts (the toolkit's dialogs and dates too), buttons that show
// their text only.
#pragma once

namespace platform::qt {

// Needs the QApplication; call before the first widget is made.
void SetUpDesktopLook();

}  // namespace platform::qt
