// Message boxes as Qt message boxes: the type's button and icon bits mapped, the
// answer given back as the IDOK/IDCANCEL/IDYES/IDNO of the pressed button.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform::qt {

// Runs the box modally above everything else when aboveAll is set (a lock window
// covers the screen).
int RunMessageBox(const std::string& text, const std::string& caption, UINT type, bool aboveAll);

}  // namespace platform::qt
