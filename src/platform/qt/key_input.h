// Typed keys as the program's WM_CHAR bytes (code page 932).
#pragma once
#include <QString>
#include <Qt>

#include <string>

namespace platform::qt {

// The bytes that one key press types, in order; empty for keys that type nothing
// (modifiers, arrows, function keys). Return 13, Backspace 8, Tab 9, Escape 27,
// Ctrl+letter 1-26; other text in code page 932, where a character that code page
// cannot hold becomes kUnmappableByte.
std::string TypedBytes(int key, Qt::KeyboardModifiers modifiers, const QString& text);

}  // namespace platform::qt
