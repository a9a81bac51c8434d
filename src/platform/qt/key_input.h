// Typed keys as the program's WM_CHAR bytes (code page 932).
#pragma once
#include <QString>
#include <Qt>

#include <optional>
#include <string>

struct xkb_compose_state;

namespace platform::qt {

// The bytes that one key press types, in order; empty for keys that type nothing
// (modifiers, arrows, function keys). Return 13, Backspace 8, Tab 9, Escape 27,
// Ctrl+letter 1-26; other text in code page 932, where a character that no key
// types, or that code page cannot hold, becomes kUnmappableByte.
std::string TypedBytes(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// Dead keys and compose sequences for text typed with keys alone: the lock, and an
// edit whose input method is off. The rules are the compose table of the user's
// locale (LC_ALL, else LC_CTYPE, else LANG, and the user's own compose file), the
// table the toolkit's edits compose with, so that what a dialog takes the lock
// takes too. Each view has its own; the table is read once, at the first key.
class KeyComposer {
 public:
  KeyComposer() = default;
  ~KeyComposer();
  KeyComposer(const KeyComposer&) = delete;
  KeyComposer& operator=(const KeyComposer&) = delete;

  // What a key press (its keysym, a key event's native virtual key) types through
  // the sequences: nothing (nullopt) when the key acts as itself, outside a
  // sequence or as the key that broke one off; else the text it completes, empty
  // while a sequence goes on.
  std::optional<QString> compose(unsigned keysym);

 private:
  xkb_compose_state* state_ = nullptr;
};

}  // namespace platform::qt
