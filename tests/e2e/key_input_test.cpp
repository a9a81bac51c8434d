// Typed keys become the WM_CHAR bytes of code page 932; no display needed.
#include <gtest/gtest.h>

#include "platform/qt/key_input.h"

namespace {

struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  QString text;
  std::string bytes;
};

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
      {"half-width katakana", 0, Qt::NoModifier, QString::fromUtf8("ｱ"), "\xB1"},
      {"backslash stays 0x5C", Qt::Key_Backslash, Qt::NoModifier, "\\", "\\"},
      {"no code page 932 form", 0, Qt::NoModifier, QString::fromUtf8("é"), "\xFF"},
      {"only the unmappable character is lost", 0, Qt::NoModifier, QString::fromUtf8("aéア"), "a\xFF\x83\x41"},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(platform::qt::TypedBytes(c.key, c.modifiers, c.text), c.bytes) << c.name;
}

}  // namespace
