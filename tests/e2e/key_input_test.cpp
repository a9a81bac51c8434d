// Typed keys become the WM_CHAR bytes of code page 932; no display needed.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <optional>
#include <vector>

#include "platform/qt/key_input.h"

namespace {

// One key press as Qt reports it, with the bytes it must give. A key of 0 names no key, so in
// those rows the text alone has to decide.
struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  // Not enough to go by on its own: Ctrl+C with no text must still give 0x03, and Delete's 0x7F
  // must give nothing.
  QString text;
  // Empty when the press types nothing. 0xFF takes the place of each refused character, so "aéア"
  // becomes four bytes: a, FF, 83 41.
  std::string bytes;
};

// Having a code page 932 form is not enough to be accepted: hiragana, kanji and half-width
// katakana have one and still expect 0xFF, just as é does, which has none. Ctrl with a letter
// gives its place in the alphabet, with or without Shift: Z, the 26th, gives 0x1A.
TEST(TypedBytes, KeysBecomeCodePage932Bytes) {
  const KeyCase cases[] = {
      {"letter", Qt::Key_A, Qt::NoModifier, "a", "a"},
      {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", "A"},
      {"Return", Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", "\r"},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", "\b"},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", "\t"},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"},
      {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", "\x01"},
      {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a", "\x1a"},
      {"Ctrl+C without text", Qt::Key_C, Qt::ControlModifier, "", "\x03"},
      {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", ""},
      {"Control alone", Qt::Key_Control, Qt::ControlModifier, "", ""},
      {"arrow", Qt::Key_Left, Qt::NoModifier, "", ""},
      {"Delete's control text", Qt::Key_Delete, Qt::NoModifier, "\x7f", ""},
      {"katakana", 0, Qt::NoModifier, QString::fromUtf8("ア"), "\x83\x41"},
      {"Greek", 0, Qt::NoModifier, QString::fromUtf8("Ω"), "\x83\xB6"},
      {"a symbol of a compose sequence", 0, Qt::NoModifier, QString::fromUtf8("°"), "\x81\x8B"},
      {"hiragana, which only an input method gives", 0, Qt::NoModifier, QString::fromUtf8("あ"), "\xFF"},
      {"kanji", 0, Qt::NoModifier, QString::fromUtf8("漢"), "\xFF"},
      {"half-width katakana, which no layout gives", 0, Qt::NoModifier, QString::fromUtf8("ｱ"), "\xFF"},
      {"backslash stays 0x5C", Qt::Key_Backslash, Qt::NoModifier, "\\", "\\"},
      {"no code page 932 form", 0, Qt::NoModifier, QString::fromUtf8("é"), "\xFF"},
      {"only the unmappable character is lost", 0, Qt::NoModifier, QString::fromUtf8("aéア"), "a\xFF\x83\x41"},
  };
  // A failed EXPECT does not stop the loop, so one run names every row that is wrong.
  for (const KeyCase& c : cases) EXPECT_EQ(platform::qt::TypedBytes(c.key, c.modifiers, c.text), c.bytes) << c.name;
}

// Each press of a sequence and what the composer makes of it: nullopt for a key
// that acts as itself, "" inside a sequence, else the composed text. The compose
// table is the locale's; every UTF-8 locale here and the C locale read the same one.
TEST(KeyComposer, DeadKeysAndComposeSequencesAsTheLocaleComposesThem) {
  struct Press {
    unsigned keysym;
    std::optional<QString> result;
  };
  const struct {
    const char* name;
    // The order counts, because the composer carries its state from press to press. After the dead
    // circumflex, q breaks the sequence and acts as itself; the a that follows must do so too,
    // which shows that the sequence is over.
    std::vector<Press> presses;
  } cases[] = {
      {"a plain key", {{XKB_KEY_a, std::nullopt}}},
      {"dead circumflex, space", {{XKB_KEY_dead_circumflex, ""}, {XKB_KEY_space, "^"}}},
      {"Shift inside a sequence", {{XKB_KEY_dead_diaeresis, ""}, {XKB_KEY_Shift_L, ""}, {XKB_KEY_space, "\""}}},
      {"compose key, o, o", {{XKB_KEY_Multi_key, ""}, {XKB_KEY_o, ""}, {XKB_KEY_o, QString::fromUtf8("°")}}},
      {"a key that ends no sequence acts as itself",
       {{XKB_KEY_dead_circumflex, ""}, {XKB_KEY_q, std::nullopt}, {XKB_KEY_a, std::nullopt}}},
      {"a key without a keysym", {{XKB_KEY_NoSymbol, std::nullopt}}},
  };
  for (const auto& c : cases) {
    // A new composer for each row, so that no row can start inside a sequence an earlier one left
    // open.
    platform::qt::KeyComposer composer;
    for (const Press& p : c.presses) {
      EXPECT_EQ(composer.compose(p.keysym), p.result) << c.name << ", keysym " << std::hex << p.keysym;
    }
  }
}

}  // namespace
