// What keys type, as the program's bytes (one WM_CHAR per code page 932 byte): the
// one table that the desktop back end types with and that the typeable check reads
// the other way round.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The keys that type a control byte of their own.
enum class ControlKey { kReturn, kBackspace, kTab, kEscape };
char ControlKeyByte(ControlKey key);
// Ctrl with a letter (either case) types 1 to 26.
char ControlLetterByte(char letter);
// Whether a key types this control byte (below 0x20, or 0x7F): Return, Backspace,
// Tab, Escape or Ctrl with a letter; nothing types NUL, 28 to 31 or DEL.
bool KeyTypesControlByte(unsigned char b);

// Whether keys type this code page 932 character (one or two bytes) without an
// input method, on some keyboard layout, with its dead keys and compose sequences.
bool KeysTypeCharacter(std::string_view cp932);
// The bytes one typed character (UTF-8) gives the program: its code page 932 form,
// or kUnmappableByte when that code page lacks it or no key types it, so that it
// can never complete a password.
std::string TypedCharacterBytes(std::string_view utf8);

// What a lock can receive of a text: every character must be one that a key types
// there without an input method (one WM_CHAR per code page 932 byte), read from the
// table above.
enum class Typeability {
  kTypeable,
  kNotCp932,    // not code page 932 text, or text that reads as UTF-8 (an editor's)
  kUntypeable,  // a control character or a character no key types (hiragana, kanji, a duplicate code)
};
Typeability CheckTypeable(std::string_view cp932);

}  // namespace platform
