#include "platform/qt/key_input.h"

#include <QList>

#include <xkbcommon/xkbcommon-compose.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/core/kernel/typed_text.h"

namespace platform::qt {

std::string TypedBytes(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return std::string(1, ControlKeyByte(ControlKey::kReturn));
    case Qt::Key_Backspace: return std::string(1, ControlKeyByte(ControlKey::kBackspace));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return std::string(1, ControlKeyByte(ControlKey::kTab));
    case Qt::Key_Escape: return std::string(1, ControlKeyByte(ControlKey::kEscape));
    default: break;
  }
  if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
    return std::string(1, ControlLetterByte(static_cast<char>('a' + (key - Qt::Key_A))));

  std::string bytes;
  // One character at a time: a character no key types must not take its
  // neighbours with it.
  for (const uint u : text.toUcs4()) {
    const char32_t c = u;
    if (c < 0x20 || c == 0x7F) continue;  // control text of keys handled above or typing nothing
    bytes += TypedCharacterBytes(QString::fromUcs4(&c, 1).toStdString());
  }
  return bytes;
}

namespace {

// The locale's compose table, read once for the program's life; null when there is
// none (then keys type as themselves).
xkb_compose_table* ComposeTable() {
  struct Table {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       &xkb_context_unref};
    std::unique_ptr<xkb_compose_table, decltype(&xkb_compose_table_unref)> table{nullptr, &xkb_compose_table_unref};
    Table() {
      if (!context) return;
      // The same order as the toolkit's compose input, so both read one table.
      const char* locale = nullptr;
      for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        locale = std::getenv(name);
        if (locale && *locale) break;
      }
      if (!locale || !*locale) locale = "C";
      table.reset(xkb_compose_table_new_from_locale(context.get(), locale, XKB_COMPOSE_COMPILE_NO_FLAGS));
    }
  };
  static const Table table;
  return table.table.get();
}

}  // namespace

KeyComposer::~KeyComposer() { xkb_compose_state_unref(state_); }

std::optional<QString> KeyComposer::compose(unsigned keysym) {
  if (keysym == XKB_KEY_NoSymbol) return std::nullopt;  // not from the keyboard
  if (!state_) {
    xkb_compose_table* table = ComposeTable();
    if (!table) return std::nullopt;
    state_ = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
    if (!state_) return std::nullopt;
  }
  // The table ignores modifier keys: Shift for a dead key's second level leaves the sequence as it is.
  xkb_compose_state_feed(state_, keysym);
  switch (xkb_compose_state_get_status(state_)) {
    case XKB_COMPOSE_COMPOSING: return QString();
    case XKB_COMPOSE_COMPOSED: {
      std::string text(static_cast<std::size_t>(std::max(xkb_compose_state_get_utf8(state_, nullptr, 0), 0)), '\0');
      xkb_compose_state_get_utf8(state_, text.data(), text.size() + 1);
      xkb_compose_state_reset(state_);
      return QString::fromStdString(text);
    }
    case XKB_COMPOSE_CANCELLED: xkb_compose_state_reset(state_); return std::nullopt;
    case XKB_COMPOSE_NOTHING: break;
  }
  return std::nullopt;
}

}  // namespace platform::qt
