#include "platform/core/kernel/typed_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "platform/core/kernel/codepage.h"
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

// The code page 932 characters beyond ASCII that keys type without an input method:
// what a key of some X keyboard layout gives, or a compose sequence of such keys
// (Greek, Cyrillic, the kana layout's katakana and signs, symbols, circled digits,
// the yen and yuan signs of a currency dead key), as the code the conversion gives
// it. No key types hiragana, a voiced katakana, half-width kana or other kanji:
// those need an input method.
constexpr std::uint16_t kTypedCodes[] = {
#include "platform/core/kernel/typed_codes.inc"
};
static_assert(std::is_sorted(std::begin(kTypedCodes), std::end(kTypedCodes)));

}  // namespace

char ControlKeyByte(ControlKey key) {
  for (const auto& k : kControlKeys)
    if (k.key == key) return k.byte;
  return 0;
}

char ControlLetterByte(char letter) { return static_cast<char>((letter | 0x20) - 'a' + 1); }

bool KeyTypesControlByte(unsigned char b) {
  if (b >= 1 && b <= 26) return true;
  return std::any_of(std::begin(kControlKeys), std::end(kControlKeys),
                     [b](const auto& k) { return static_cast<unsigned char>(k.byte) == b; });
}

bool KeysTypeCharacter(std::string_view cp932) {
  if (cp932.size() == 1) return static_cast<unsigned char>(cp932[0]) >= 0x20 && static_cast<unsigned char>(cp932[0]) < 0x7F;
  if (cp932.size() != 2) return false;
  const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(cp932[0]) << 8 |
                                               static_cast<unsigned char>(cp932[1]));
  return std::binary_search(std::begin(kTypedCodes), std::end(kTypedCodes), code);
}

std::string TypedCharacterBytes(std::string_view utf8) {
  const std::optional<std::string> b = Utf8ToCp932(utf8);
  if (b && KeysTypeCharacter(*b)) return *b;
  return std::string(1, static_cast<char>(kUnmappableByte));
}

Typeability CheckTypeable(std::string_view cp932) {
  if (!IsCp932Text(cp932)) return Typeability::kNotCp932;
  for (std::string_view s = cp932; !s.empty();) {
    const auto b = static_cast<unsigned char>(s[0]);
    const std::size_t n = Cp932CharWidth(s);
    if (b < 0x20 || b == 0x7F) {
      // Return ends the typed text, so it can only be the password's last character.
      if (!KeyTypesControlByte(b) || (b == '\r' && s.size() > 1)) return Typeability::kUntypeable;
    } else if (!KeysTypeCharacter(s.substr(0, n))) {
      return Typeability::kUntypeable;
    }
    s.remove_prefix(n);
  }
  return Typeability::kTypeable;
}

}  // namespace platform

UINT CheckTypeableText(LPCSTR text) {
  switch (platform::CheckTypeable(text ? text : "")) {
    case platform::Typeability::kTypeable: return TEXT_TYPEABLE;
    case platform::Typeability::kNotCp932: return TEXT_NOT_CP932;
    case platform::Typeability::kUntypeable: break;
  }
  return TEXT_UNTYPEABLE;
}
