#include "platform/qt/key_input.h"

#include <QList>

#include "platform/core/kernel/codepage.h"

namespace platform::qt {

std::string TypedBytes(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Backspace: return "\b";
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return "\t";
    case Qt::Key_Escape: return "\x1b";
    default: break;
  }
  if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
    return std::string(1, static_cast<char>(key - Qt::Key_A + 1));

  std::string bytes;
  // One character at a time: a character without a code page 932 form must not
  // take its neighbours with it.
  for (const uint u : text.toUcs4()) {
    const char32_t c = u;
    if (c < 0x20 || c == 0x7F) continue;  // control text of keys handled above or typing nothing
    const std::optional<std::string> b = Utf8ToCp932(QString::fromUcs4(&c, 1).toStdString());
    if (b && !b->empty()) {
      bytes += *b;
    } else {
      bytes += static_cast<char>(kUnmappableByte);
    }
  }
  return bytes;
}

}  // namespace platform::qt
