// The file-open dialog on Qt's own file dialog, opened without a modal loop of its
// own: its answer goes up through events::FileDialogClosed.
#pragma once
#include "platform/core/backend.h"

class QWidget;

namespace platform::qt {

// Opens the dialog over parent (may be null) and returns at once; the dialog goes
// away by itself once it has answered.
void OpenFileDialog(QWidget* parent, const FileDialogRequest& request);

}  // namespace platform::qt
