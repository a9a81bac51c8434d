/*
 * Turns keystrokes into the code page 932 bytes the program receives and, the other way round,
 * tells whether keys could type a given text. Both directions end in the C functions of
 * typeable.h, so typing and checking agree on one table. Nothing here keeps state, so the calls
 * need no order.
 */
#include "platform/core/kernel/typed_text.h"

#include <optional>

#include "platform/core/kernel/codepage.h"
#include "platform/core/kernel/typeable.h"
#include "platform/extensions.h"
#include "platform/kernel.h"

namespace platform {
namespace {

constexpr struct {
  ControlKey key;
  char byte;
} kControlKeys[] = {
    {ControlKey::kReturn, '\r'},
    {ControlKey::kBackspace, '\b'},
    {ControlKey::kTab, '\t'},
    {ControlKey::kEscape, '\x1b'},
};

}  // namespace

char ControlKeyByte(ControlKey key) {
  for (const auto& k : kControlKeys)
    if (k.key == key) return k.byte;
  return 0;
}

// Bit 0x20 folds upper case onto lower: 'C' (0x43) becomes 'c' (0x63), and 0x63 - 0x61 + 1 gives
// 3. The argument must be a letter, as '[' would give 27.
char ControlLetterByte(char letter) { return static_cast<char>((letter | 0x20) - 'a' + 1); }

// The rule and its table are typeable.c's, which the keeper reads too.
bool KeyTypesControlByte(unsigned char b) { return nkvl_key_types_control_byte(b); }

bool KeysTypeCharacter(std::string_view cp932) { return nkvl_keys_type_character(cp932.data(), cp932.size()); }

std::string TypedCharacterBytes(std::string_view utf8) {
  const std::optional<std::string> b = Utf8ToCp932(utf8);
  // A character can convert and still have no key, as hiragana does, so both tests count.
  if (b && KeysTypeCharacter(*b)) return *b;
  return std::string(1, static_cast<char>(kUnmappableByte));
}

Typeability CheckTypeable(std::string_view cp932) {
  switch (nkvl_check_typeable(cp932.data(), cp932.size())) {
    case NKVL_TYPEABLE: return Typeability::kTypeable;
    case NKVL_NOT_CP932: return Typeability::kNotCp932;
    case NKVL_UNTYPEABLE: break;
  }
  return Typeability::kUntypeable;
}

}  // namespace platform

UINT CheckTypeableText(LPCSTR text) {
  // A null text is checked as an empty one.
  switch (platform::CheckTypeable(text ? text : "")) {
    case platform::Typeability::kTypeable: return TEXT_TYPEABLE;
    case platform::Typeability::kNotCp932: return TEXT_NOT_CP932;
    case platform::Typeability::kUntypeable: break;
  }
  return TEXT_UNTYPEABLE;
}
