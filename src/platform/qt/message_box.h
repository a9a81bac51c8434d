// Message boxes as Qt message boxes: the type's button and icon bits mapped, the
// answer given back as the IDOK/IDCANCEL/IDYES/IDNO of the pressed button.
#pragma once
#include <functional>
#include <string>

#include "platform/types.h"

class QWidget;

namespace platform::qt {

// Runs the box modally. prepare readies the box (made, not shown yet): its owner,
// its place above a lock window that covers the screen.
int RunMessageBox(const std::string& text, const std::string& caption, UINT type,
                  const std::function<void(QWidget&)>& prepare);

}  // namespace platform::qt
